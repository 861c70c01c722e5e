// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file work that the reading programs share: open the input (each
// part of it the options ask for: the titles of a disc), hand it or each of
// its streams to the program's handler, and gather what went wrong on the
// way in one outcome for the driver.
#pragma once

#include <cstddef>

#include "frontend/command_line.h"
#include "reader/subtitle_input.h"

namespace ostrel {

// A reading program's work on one stream of an open input: it reads the
// stream's units with ReadInputUnit and writes its outputs, noting its
// problems in `outcome`.
using StreamHandler = void (*)(const OptionList& options, SubtitleInput* input, std::size_t stream,
                               FileOutcome* outcome);

// A reading program's work on all streams of an open input at once.
using InputHandler = void (*)(const OptionList& options, SubtitleInput* input, FileOutcome* outcome);

// Opens each part of `fullPath` (InputParts, OpenSubtitleInput) and calls
// `handler` for each of its streams in order. The outcome holds the
// problems of opening, reading and handling; it is never Failed, so that
// the driver goes on with the other files.
FileOutcome HandleEachStream(const OptionList& options, const char* fullPath, StreamHandler handler);

// The same with `handler` called once for each part opened.
FileOutcome HandleEachInput(const OptionList& options, const char* fullPath, InputHandler handler);

}  // namespace ostrel
