// SPDX-License-Identifier: GPL-3.0-or-later
// The frame rate options of the reading programs ("fr:N", "ntsc", "pal"),
// the arithmetic between 90 kHz ticks and frames (whole frame rates are
// supkit/frame_time's WholeFrameRate), and the
// frames at which a block's picture shows and stops.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/command_line.h"
#include "supkit/frame_time.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

constexpr std::size_t RateValueSize = 256;

// The rate the options ask for: "fr:N" scanned with "%lg", then "ntsc"
// (29.97), then "pal" (25); 25 when not above 0; higher rates than
// MaxFrameRate are held at it, one frame a tick.
double ReadFrameRate(const OptionList& options);

// True when the options name a frame rate: "fr:N", "ntsc" or "pal".
bool NamesFrameRate(const OptionList& options);

// Ticks of one frame as the reading programs count frames: FrameLengthOf,
// with 25 frames per second for a rate not above 0, and at least 1.
std::int32_t ReadingFrameLength(double rate);

// ticks / frameLength rounded to the nearest frame, halves up, over the whole
// unsigned 32-bit range of ticks (formed in 64 bits, without overflow).
std::uint32_t FramesFromTicks(std::uint32_t ticks, std::int32_t frameLength);

// The frames at which a block's picture shows and stops.
struct ShownFrames {
    std::uint32_t show = 0;
    std::uint32_t stop = 0;
};

// The picture's frames as a player shows it (FindShowTimes: the first show
// and the first stop at or after it), each the block's frame plus its
// sequence's delay in frames. None when the block has no show or no stop
// after it: no player time exists.
std::optional<ShownFrames> FindShownFrames(const SubtitleBlock& block, std::uint32_t blockFrame,
                                           std::int32_t frameLength);

}  // namespace ostrel
