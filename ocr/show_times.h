// When a sub-picture is on screen, from its block's control sequences: it
// starts at the (first) show command and ends at the first stop command after
// it, both counted from the block's 90 kHz time stamp. Times are kept in
// ticks and turned into milliseconds only for the SubRip text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

constexpr std::int64_t TicksPerMillisecond = 90;
// How long a picture without a stop command stays when no later picture
// replaces it.
constexpr std::int64_t UnendedShowTicks = 5 * 90000;

struct ShowTimes {
    bool shown = false;          // the block has a show command
    bool forced = false;         // ... and it is the forced one
    bool hidden = false;         // a stop command follows the show
    std::int64_t startTicks = 0;
    std::int64_t endTicks = 0;   // when !hidden: filled by FillOpenEnds
    std::size_t showHeader = 0;  // index of the show's control sequence
};

// The show and stop of one block.
ShowTimes FindShowTimes(const SubtitleBlock& block);

// Gives every shown picture without a stop command the start of the next
// later picture as its end, or UnendedShowTicks after its start.
void FillOpenEnds(std::vector<ShowTimes>* times);

// Ticks to milliseconds, rounded to the nearest (halves up).
std::int64_t MillisecondsFromTicks(std::int64_t ticks);

}  // namespace ostrel::ocr
