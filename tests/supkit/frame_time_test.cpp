// SPDX-License-Identifier: GPL-3.0-or-later
// Frame lengths, usable frame rates and milliseconds on the 90 kHz clock.
#include "supkit/frame_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Each expected length is 90000 / rate rounded: 29.97 gives 3003.003, so 3003; 23.976 gives
// 3753.75, so 3754; 60000 gives 1.5, so 2. A zero or negative rate gives 0, and a quotient too
// large for int32 gives the largest int32.
TEST(FrameTime, FrameLengthIsTheRoundedTicksOfAFrame) {
    const struct {
        double rate;
        std::int32_t length;
    } cases[] = {
        {25, 3600},   {29.97, 3003}, {30, 3000}, {23.976, 3754}, {60000, 2}, {90000, 1},
        // Above the clock's own rate a frame is shorter than a tick: rounded
        // to 1 up to 180000, to 0 beyond.
        {120000, 1},  {180000, 1},   {180001, 0},
        {0, 0},       {-25, 0},      {1e-300, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameLengthOf(c.rate), c.length) << c.rate;
}

TEST(FrameTime, UsableRatesEndAtOneFrameATick) {
    EXPECT_EQ(MaxFrameRate, 90000.0);
    // Any positive rate up to exactly 90000 is usable, and each usable rate gives a frame length
    // of at least one tick.
    for (const double rate : {25.0, 29.97, 0.2, 1e-300, 90000.0}) {
        EXPECT_TRUE(IsUsableFrameRate(rate)) << rate;
        EXPECT_GE(FrameLengthOf(rate), 1) << rate;
    }
    // Zero, negative rates, rates just above 90000, NaN and both infinities are all refused.
    for (const double rate : {0.0, -1.0, 90000.001, 180000.0, std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_FALSE(IsUsableFrameRate(rate)) << rate;
}

TEST(FrameTime, MillisecondsFromTicksRoundHalvesUp) {
    EXPECT_EQ(TicksPerMillisecond, 90);
    // 44 ticks is 0.489 ms and rounds to 0; 45 ticks is exactly half and rounds up to 1.
    EXPECT_EQ(MillisecondsFromTicks(44), 0);
    EXPECT_EQ(MillisecondsFromTicks(45), 1);
    EXPECT_EQ(MillisecondsFromTicks(90000), 1000);
    // A tick count beyond 32 bits checks that the conversion works in 64-bit arithmetic.
    EXPECT_EQ(MillisecondsFromTicks(0xFFFFFFFFLL + 270336), (0xFFFFFFFFLL + 270336 + 45) / 90);
}

TEST(FrameTime, TruncatedMillisecondsNeverRunAhead) {
    for (const std::int64_t ticks : {0LL, 1LL, 44LL, 45LL, 89LL, 90LL, 0xFFFFFFFFLL}) {
        const std::int64_t ms = TruncatedMillisecondsFromTicks(ticks);
        // The truncated value must satisfy ms * 90 <= ticks < (ms + 1) * 90 and must never exceed
        // the rounded value.
        EXPECT_LE(ms * TicksPerMillisecond, ticks) << ticks;
        EXPECT_GT((ms + 1) * TicksPerMillisecond, ticks) << ticks;
        EXPECT_LE(ms, MillisecondsFromTicks(ticks)) << ticks;
    }
}

TEST(FrameTime, WholeFrameRateRoundsHalvesUpWithinOneToTheClock) {
    const struct {
        double rate;
        std::uint32_t whole;
    } cases[] = {
        {25, 25}, {29.97, 30}, {23.976, 24}, {24.5, 25}, {24.49, 24}, {90000, 90000},
        {180000, 90000}, {std::numeric_limits<double>::infinity(), 90000},  // held at one frame a tick
        {0.4, 1}, {0, 1}, {-25, 1}, {std::nan(""), 1},  // a second is never 0 frames
    };
    // 24.5 rounds up to 25 and 24.49 down to 24; results are held between 1 and 90000, and NaN
    // gives 1.
    for (const auto& c : cases) EXPECT_EQ(WholeFrameRate(c.rate), c.whole) << c.rate;
}

}  // namespace
}  // namespace ostrel
