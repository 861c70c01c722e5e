// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's page of a Blu-ray presentation graphics (PGS) stream: one
// section per display set with every segment and its fields, the set's time
// codes and, with "-bitmap", its composed screen as a PNG picture beside the
// page. Damage in the stream is reported with its byte offset; the good
// display sets are still shown.
#pragma once

#include <string>

#include "frontend/command_line.h"

namespace ostrel {

// True when the file at `path` begins with the segment marker "PG",
// whatever its name.
bool IsPgsFile(const std::string& path);

// Writes the page of the PGS stream at `fullPath` beside it ("movie.html"
// for "movie.sup") and, with "-bitmap", its pictures ("movie_000001.png",
// numbered by display set). Time codes count at the rate the options name,
// else at the rate the stream's first composition names (else 25 frames per
// second). Damage, a file that cannot be read and a page or picture that
// cannot be written are Problems; never Failed.
FileOutcome WritePgsReport(const OptionList& options, const std::string& fullPath);

}  // namespace ostrel
