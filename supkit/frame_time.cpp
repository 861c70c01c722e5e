// SPDX-License-Identifier: GPL-3.0-or-later
// Time on the 90 kHz clock: frame lengths and milliseconds.
#include "supkit/frame_time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

// Converts among frame rates, 90 kHz ticks and milliseconds; the rate functions test !(rate > 0),
// so a NaN rate is treated like a zero or negative one.
bool IsUsableFrameRate(double rate) {
    return std::isfinite(rate) && rate > 0 && rate <= MaxFrameRate;
}

std::int32_t FrameLengthOf(double rate) {
    if (!(rate > 0)) return 0;
    constexpr double Largest = std::numeric_limits<std::int32_t>::max();
    // At 29.97 frames a second this is 3003.003 + 0.5, truncated to 3003 ticks.
    const double length = TicksPerSecond / rate + 0.5;
    return length >= Largest ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(length);
}

std::uint32_t WholeFrameRate(double rate) {
    if (!(rate > 0)) return 1;
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::min(rate, MaxFrameRate) + 0.5), 1);
}

std::int64_t MillisecondsFromTicks(std::int64_t ticks) {
    // Adding half of 90 ticks rounds halves up: 45 ticks give 1 ms, 44 give 0.
    return (ticks + TicksPerMillisecond / 2) / TicksPerMillisecond;
}

std::int64_t TruncatedMillisecondsFromTicks(std::int64_t ticks) { return ticks / TicksPerMillisecond; }

}  // namespace ostrel
