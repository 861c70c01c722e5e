// SPDX-License-Identifier: GPL-3.0-or-later
// Time on the 90 kHz clock of sub-picture time stamps: ticks, milliseconds
// and video frames, and the frame rates that frame numbers can be counted at.
#pragma once

#include <cstdint>

#include "platform/clock_ticks.h"

namespace ostrel {

using platform::TicksPerSecond;
constexpr std::int64_t TicksPerMillisecond = TicksPerSecond / 1000;

// The highest frame rate the clock can count: one frame a tick. Above it a
// frame is shorter than a tick: FrameLengthOf still rounds it to 1 tick up
// to 180000 frames per second (and to 0 beyond), so frame numbers would
// count ticks while the rate claims more frames, and time codes made at the
// rate would be wrong.
constexpr double MaxFrameRate = TicksPerSecond;

// The video frame rates of the two television systems.
constexpr double PalFrameRate = 25.0;
constexpr double NtscFrameRate = 29.97;

// True for a rate that frame numbers can be counted at: a finite number
// above 0 and at most MaxFrameRate.
bool IsUsableFrameRate(double rate);

// Ticks of one frame at `rate` frames per second: 90000 / rate + 0.5,
// truncated, at most the largest 32-bit value; 0 when the rate is not above
// 0. At least 1 for every usable rate.
std::int32_t FrameLengthOf(double rate);

// The whole frame rate that frame numbers and time codes count seconds at:
// rate + 0.5, truncated, with rates above MaxFrameRate held at it; at least
// 1, so that a second is never 0 frames (also for a rate not above 0).
std::uint32_t WholeFrameRate(double rate);

// Ticks to milliseconds, rounded to the nearest (halves up).
std::int64_t MillisecondsFromTicks(std::int64_t ticks);

// Ticks to the whole milliseconds that have passed (towards 0): for a
// length shown as elapsed time, and for a millisecond field that must not
// run ahead of the ticks it stands for.
std::int64_t TruncatedMillisecondsFromTicks(std::int64_t ticks);

}  // namespace ostrel
