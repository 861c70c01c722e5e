// SPDX-License-Identifier: GPL-3.0-or-later
// When a sub-picture is on screen, as a player shows it: from the block's
// first show command to the first stop command at or after it, both counted
// from the block's 90 kHz time stamp. Later show commands (a picture shown
// again while it is up) and stop commands before the show change nothing.
// Every program that answers "when is this picture on screen" asks here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "supkit/frame_time.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

// How long a picture without a stop command stays when no later picture
// replaces it.
constexpr std::int64_t UnendedShowTicks = 5 * TicksPerSecond;

struct ShowTimes {
    bool shown = false;          // the block has a show command
    bool forced = false;         // ... and the first is the forced one
    bool hidden = false;         // a stop command follows the show
    std::int64_t startTicks = 0;
    std::int64_t endTicks = 0;   // when !hidden: filled by FillOpenEnds
    std::size_t showHeader = 0;  // index of the first show's control sequence
    std::size_t stopHeader = 0;  // index of the stop's control sequence, when hidden
};

// The show and stop of one block.
ShowTimes FindShowTimes(const SubtitleBlock& block);

// The block's last show command and last stop command among its used
// headers (indices), each absent when the block has none. The listings
// time a picture without a player time (no show, or no stop after it) by
// these, as they always have.
struct LastShowAndStop {
    std::optional<std::size_t> showHeader;
    std::optional<std::size_t> stopHeader;
};
LastShowAndStop FindLastShowAndStop(const SubtitleBlock& block);

// Gives every shown picture without a stop command the start of the next
// later picture as its end, or UnendedShowTicks after its start.
void FillOpenEnds(std::vector<ShowTimes>* times);

}  // namespace ostrel
