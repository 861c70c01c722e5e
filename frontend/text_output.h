// SPDX-License-Identifier: GPL-3.0-or-later
// Text files that the programs write (reports, decoded text, logs): every
// line end is written as carriage return and line feed. Text gathers in
// memory and reaches the file in one write at each flush, so that a program
// that flushes after every block makes one write per block. The text is
// written under a temporary name and takes its own name when it is closed
// whole: a failed run leaves the older file (or none), never a part.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/command_line.h"
#include "platform/file_io.h"

namespace ostrel {

// An output text file; flushed and closed when destroyed.
struct TextOutputFile {
    platform::FileHandle handle = platform::InvalidFile;
    std::string path;       // the name the text takes when closed whole
    std::string temporary;  // the name it is written under until then
    std::int64_t size = 0;  // bytes in the file so far
    std::string pending;    // text since the last flush, line ends expanded
    bool failed = false;    // a write was lost since creating
    std::string reason;     // the system's reason for the first loss (empty when none is known)

    TextOutputFile() = default;
    TextOutputFile(const TextOutputFile&) = delete;
    TextOutputFile& operator=(const TextOutputFile&) = delete;
    ~TextOutputFile();
};

// Starts the file `path` (which, when it exists, must be a regular file;
// CloseTextOutput replaces it). Returns false, with the reason in
// `file->reason`, when it cannot be created.
bool CreateTextOutput(TextOutputFile* file, const char* path);

// Adds formatted text, "\n" becoming "\r\n".
void TextPrintf(TextOutputFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Adds text as it stands but for "\n" becoming "\r\n".
void TextWrite(TextOutputFile* file, const std::string& text);

// Writes the text added since the last flush.
void FlushTextOutput(TextOutputFile* file);

// Flushes, closes and puts the file in place under its name. Returns false
// when anything written was lost: then nothing is put in place, and the
// reason is in `file->reason`.
bool CloseTextOutput(TextOutputFile* file);

// Notes `<what> "<path>": <reason>` (the reason when one is known) in `outcome`.
void NoteWriteProblem(FileOutcome* outcome, const char* what, const TextOutputFile& file);

// Closes without putting anything in place: the text written is dropped.
void DiscardTextOutput(TextOutputFile* file);

}  // namespace ostrel
