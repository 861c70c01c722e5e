// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR's pipeline: the order in which the stages turn the sub-picture
// streams of an input into text beside it ("movie.sup" gives "movie.srt",
// and "movie.vtt", "movie.ass" as "-format:" asks; with forced shows also
// "movie.forced.srt" ...; with "-review" also "movie.ocr.html").
#pragma once

#include <string>

#include "frontend/command_line.h"
#include "frontend/output_gate.h"
#include "ocr/engine_threads.h"
#include "ocr/output_formats.h"
#include "reader/subtitle_input.h"

namespace ostrel::ocr {

// What the options of the run ask for.
struct RunOptions {
    std::string language;  // "-lang:" value, empty when absent
    int threads = 1;       // pictures read at once
    bool review = false;   // also write the review page
    OutputFormats formats{OutputFormat::SubRip};  // "-format:", in its order
    bool dropHearingImpaired = false;             // "-hi:drop"
    const OptionList* commandLine = nullptr;  // the run's options, for where the outputs go
    OutputGate* gate = nullptr;               // the gate the outputs pass
    // The engines loaded so far, kept for the run's later inputs (null: for
    // this input's streams alone).
    EngineShelf* engines = nullptr;
};

// Recognises every stream of part `part` of the input (a disc's title) and
// writes its outputs; problems are noted in `outcome`.
void RecogniseInput(InputSource* source, InputPart part, const RunOptions& options, FileOutcome* outcome);

}  // namespace ostrel::ocr
