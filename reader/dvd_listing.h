// SPDX-License-Identifier: GPL-3.0-or-later
// The text that lists what a DVD-Video disc holds, for a "-list" of the
// reading programs: its titles (number, length, chapters, angles, picture)
// with their subtitle streams (language, what each is for, forced shows),
// the main title (the longest) marked.
#pragma once

#include <span>
#include <string>

#include "platform/dvd_disc.h"
#include "reader/dvd_title_units.h"

namespace ostrel {

// The number of the main title: the longest readable one, the first of
// equals; 0 when the disc has none.
int DvdMainTitle(const platform::DvdDiscInfo& disc);

// The listing, one line per title and per subtitle stream, each line ending
// in "\n". Streams say "forced only" when their attributes say so; for the
// titles whose units were read and are given in `read`, each stream also
// says how many of its units show forced.
std::string DvdListingText(const platform::DvdDiscInfo& disc, std::span<const DvdTitleUnits> read = {});

// A length in ticks as "h:mm:ss.mmm" (milliseconds rounded down).
std::string DvdLengthText(std::uint32_t ticks);

}  // namespace ostrel
