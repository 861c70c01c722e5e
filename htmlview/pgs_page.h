// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's page of a Blu-ray presentation graphics (PGS) stream: one
// section per display set with every segment and its fields, the set's time
// codes and, with "-bitmap", its composed screen as a PNG picture beside the
// page. Damage in the stream is reported with its byte offset; the good
// display sets are still shown.
#pragma once

#include <string>

#include "frontend/command_line.h"
#include "frontend/output_gate.h"
#include "reader/subtitle_input.h"

namespace ostrel {

// Writes the page of the PGS stream `input` (opened, its damage noted then)
// beside it ("movie.html" for "movie.sup") and, with "-bitmap", its
// pictures ("movie_page_000001.png", numbered by display set). Time codes count
// at the rate the options name, else at the rate the stream's first
// composition names (else 25 frames per second). A page or picture that
// cannot be written is a Problem.
void WritePgsReport(const OptionList& options, const SubtitleInput& input, OutputGate* gate, FileOutcome* outcome);

}  // namespace ostrel
