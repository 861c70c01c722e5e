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
                               OutputGate* gate, FileOutcome* outcome);

// A reading program's work on all streams of an open input at once.
using InputHandler = void (*)(const OptionList& options, SubtitleInput* input, OutputGate* gate,
                              FileOutcome* outcome);

// Opens `fullPath` once (OpenInput), each part of it in turn
// (OpenInputPart), and calls `handler` for each of its streams in order. The
// outcome holds the problems of opening, reading and handling; it is Failed
// only for an input that promises subtitles and holds none (an index with
// no streams, a stream without units), so that the driver goes on with the
// other files otherwise.
FileOutcome HandleEachStream(const OptionList& options, const char* fullPath, OutputGate* gate,
                             StreamHandler handler);

// The same with `handler` called once for each part opened.
FileOutcome HandleEachInput(const OptionList& options, const char* fullPath, OutputGate* gate,
                            InputHandler handler);

}  // namespace ostrel
