// SPDX-License-Identifier: GPL-3.0-or-later
// The events of a run as JSON Lines (-json): one object per line on the
// stream given (the process's standard output), each with an "event" field:
//
//   progress  input, inputs_done, inputs_total, pictures_done, pictures_total, percent
//   output    input, output
//   problem   input, track, message
//   note      input, message
//   summary   input, kind, tracks, ocr_language, ocr_evidence, entries, doubtful_entries,
//             outputs, problems, notes, status
//   run       inputs, written, skipped, nothing, problem, failed, exit_status
//
// A field that is not known is null. The text is written by nlohmann-json.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "frontend/command_line.h"

namespace ostrel {

// How an input's handling ended, as the summary's "status" names it.
enum class InputStatus { Written, Skipped, Nothing, Problem, Failed };

const char* InputStatusName(InputStatus status);

// The status of an outcome as the driver counts it.
InputStatus StatusOfOutcome(const FileOutcome& outcome);

// The run's totals for the "run" event.
struct RunTotals {
    std::size_t inputs = 0;
    std::size_t byStatus[5] = {};  // indexed by InputStatus
    int exitStatus = 0;
};

// Each writes one line and flushes it. `input` empty gives null.
void PrintProgressEvent(std::FILE* stream, const std::string& input, std::size_t inputsDone, std::size_t inputsTotal,
                        std::size_t picturesDone, std::size_t picturesTotal);
void PrintOutputEvent(std::FILE* stream, const std::string& input, const std::string& output);
// `track` 0 gives null.
void PrintProblemEvent(std::FILE* stream, const std::string& input, int track, const std::string& message);
void PrintNoteEvent(std::FILE* stream, const std::string& input, const std::string& message);
void PrintSummaryEvent(std::FILE* stream, const std::string& input, const FileOutcome& outcome);
void PrintRunEvent(std::FILE* stream, const RunTotals& totals);

}  // namespace ostrel
