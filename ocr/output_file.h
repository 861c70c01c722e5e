// Output files of OstrelOCR: written whole under a temporary name and then
// put in place, so that an older output is replaced completely and a failed
// write leaves no half file.
#pragma once

#include <string>

namespace ostrel::ocr {

// Writes `bytes` as the file `path`. False when it cannot be written.
bool ReplaceFileWith(const std::string& path, const std::string& bytes);

// True when both paths name the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

// "\n" as "\r\n" (a "\r\n" already there stays as it is).
std::string WithCrLf(const std::string& text);

}  // namespace ostrel::ocr
