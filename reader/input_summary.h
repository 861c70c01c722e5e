// SPDX-License-Identifier: GPL-3.0-or-later
// What an open input tells a run's summary (frontend/input_report.h): its
// kind and its tracks with their languages.
#pragma once

#include "frontend/command_line.h"
#include "reader/subtitle_input.h"

namespace ostrel {

// The kind as the summary names it: "dvd-sup", "pgs-sup", "vobsub", "dvd-disc".
const char* InputKindLabel(InputKind kind);

// Records the input's kind and adds its streams as tracks, numbered on
// from the tracks already reported (a disc's titles one after another).
// Returns the number the first of them took, less one.
int ReportInputTracks(const SubtitleInput& input, FileOutcome* outcome);

}  // namespace ostrel
