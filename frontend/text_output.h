// SPDX-License-Identifier: GPL-3.0-or-later
// Text files that the programs write (reports, decoded text, logs): every
// line end is written as carriage return and line feed. Text gathers in
// memory and reaches the file in one write at each flush, so that a program
// that flushes after every block makes one write per block. The file is an
// output of the gate (output_gate.h): it is put in place with the other
// outputs of its input, whole, or not at all.
#pragma once

#include <string>

#include "frontend/output_gate.h"

namespace ostrel {

// An output text file; flushed when destroyed.
struct TextOutputFile {
    OutputFile* output = nullptr;
    std::string pending;  // text since the last flush, line ends expanded

    TextOutputFile() = default;
    TextOutputFile(const TextOutputFile&) = delete;
    TextOutputFile& operator=(const TextOutputFile&) = delete;
    ~TextOutputFile();
};

// Starts the text of an output the gate created.
void StartTextOutput(TextOutputFile* file, OutputFile* output);

// Names and starts a text output through the gate. False when the gate
// refused it or it cannot be created (noted in `outcome`).
bool CreateTextOutput(TextOutputFile* file, OutputGate* gate, const OutputRequest& request, FileOutcome* outcome);

// The name the text will take.
const std::string& TextOutputPath(const TextOutputFile& file);

// Adds formatted text, "\n" becoming "\r\n".
void TextPrintf(TextOutputFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Adds text as it stands but for "\n" becoming "\r\n".
void TextWrite(TextOutputFile* file, const std::string& text);

// Writes the text added since the last flush.
void FlushTextOutput(TextOutputFile* file);

// Flushes and ends the text; the gate puts it in place. False when anything
// written was lost (the gate reports it and places nothing of the input).
bool CloseTextOutput(TextOutputFile* file);

}  // namespace ostrel
