// SPDX-License-Identifier: GPL-3.0-or-later
// Frame rate options and tick/frame arithmetic of the reading programs.
#include "reader/frame_rate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "supkit/show_times.h"

namespace ostrel {

double ReadFrameRate(const OptionList& options) {
    double rate = 0;
    std::string value;
    // When the value does not scan as a number, rate stays 0 and the check below turns it into 25.
    if (GetOptionValue(&options, "fr:", &value, RateValueSize)) std::sscanf(value.c_str(), "%lg", &rate);
    // The named rates override "fr:", and "pal" is checked last, so it wins when both names are
    // given.
    if (HasOption(&options, "ntsc")) rate = NtscFrameRate;
    if (HasOption(&options, "pal")) rate = PalFrameRate;
    if (!(rate > 0)) rate = PalFrameRate;  // also catches a scanned "nan"
    // The cap keeps a frame at least one tick long.
    return std::min(rate, MaxFrameRate);
}

bool NamesFrameRate(const OptionList& options) {
    std::string value;
    // Only the option's presence counts, not whether its value scans: "fr:abc" names a rate even
    // though ReadFrameRate falls back to 25 for it.
    return GetOptionValue(&options, "fr:", &value, RateValueSize) || HasOption(&options, "ntsc") ||
           HasOption(&options, "pal");
}

std::int32_t ReadingFrameLength(double rate) {
    if (!(rate > 0)) rate = PalFrameRate;
    // The floor of 1 keeps the length usable as a divisor even for very high rates.
    return std::max<std::int32_t>(FrameLengthOf(rate), 1);
}

std::uint32_t FramesFromTicks(std::uint32_t ticks, std::int32_t frameLength) {
    const std::uint64_t length = static_cast<std::uint64_t>(std::max<std::int32_t>(frameLength, 1));
    // Adding half a frame before dividing rounds to the nearest frame in integers: with length
    // 3600, ticks 1800 give (3600+3600)/7200 = 1, ticks 1799 give 7198/7200 = 0.
    return static_cast<std::uint32_t>((2 * static_cast<std::uint64_t>(ticks) + length) / (2 * length));
}

std::optional<ShownFrames> FindShownFrames(const SubtitleBlock& block, std::uint32_t blockFrame,
                                           std::int32_t frameLength) {
    const ShowTimes times = FindShowTimes(block);
    if (!times.shown || !times.hidden) return std::nullopt;
    const auto frameOf = [&](std::size_t header) {
        // Each header's delay counts ticks from the block's start: blockFrame 100 with delay 7200
        // at length 3600 gives frame 102.
        return blockFrame + FramesFromTicks(static_cast<std::uint32_t>(block.headers[header].delay), frameLength);
    };
    return ShownFrames{frameOf(times.showHeader), frameOf(times.stopHeader)};
}

}  // namespace ostrel
