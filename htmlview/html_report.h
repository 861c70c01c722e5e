// OstrelHTML's module: the HTML page that describes every block of each
// stream of a ".sup" file or a VobSub (and, with "-bitmap", shows its
// picture).
#pragma once

#include <cstdint>
#include <string>

#include "frontend/command_line.h"

namespace ostrel {

// FileHandler of OstrelHTML: writes the ".html" page beside `fullPath`.
// Never Failed, so that the other files are processed; a file that cannot be
// read, bytes of it that are not blocks, or a page or bitmap that cannot be
// written is a Problem.
FileOutcome WriteHtmlReport(const OptionList& options, const char* fullPath, const char* fileName);

// "hh:mm:ss:ff" of a frame number, counted at the whole frame rate of `rate`.
std::string FormatTimeCode(std::uint32_t frame, double rate);

}  // namespace ostrel
