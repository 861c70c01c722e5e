// Text files that the programs write (reports, decoded text, logs): every
// line end is written as carriage return and line feed. Text gathers in
// memory and reaches the file in one write at each flush, so that a program
// that flushes after every block makes one write per block.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_io.h"

namespace ostrel {

// An output text file; flushed and closed when destroyed.
struct TextOutputFile {
    platform::FileHandle handle = platform::InvalidFile;
    std::int64_t size = 0;  // bytes in the file so far
    std::string pending;    // text since the last flush, line ends expanded
    bool failed = false;    // a write was lost since creating

    TextOutputFile() = default;
    TextOutputFile(const TextOutputFile&) = delete;
    TextOutputFile& operator=(const TextOutputFile&) = delete;
    ~TextOutputFile();
};

// Creates (or replaces) the file, which must be a regular file. Returns
// false when it cannot be created.
bool CreateTextOutput(TextOutputFile* file, const char* path);

// Adds formatted text, "\n" becoming "\r\n".
void TextPrintf(TextOutputFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Adds text as it stands but for "\n" becoming "\r\n".
void TextWrite(TextOutputFile* file, const std::string& text);

// Writes the text added since the last flush.
void FlushTextOutput(TextOutputFile* file);

// Flushes and closes. Returns false when anything written was lost.
bool CloseTextOutput(TextOutputFile* file);

}  // namespace ostrel
