// Video frames on the 90 kHz clock of sub-picture time stamps.
#pragma once

#include <cstdint>

namespace ostrel {

constexpr std::int32_t TicksPerSecond = 90000;

// Ticks of one frame at `rate` frames per second: 90000 / rate + 0.5,
// truncated, at most the largest 32-bit value; 0 when the rate is not above 0.
std::int32_t FrameLengthOf(double rate);

}  // namespace ostrel
