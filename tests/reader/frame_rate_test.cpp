// SPDX-License-Identifier: GPL-3.0-or-later
// The rate options and the tick/frame arithmetic of the reading programs.
#include "reader/frame_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Wraps a list of option strings in the OptionList that ReadFrameRate and NamesFrameRate take.
OptionList Options(const std::vector<std::string>& entries) {
    OptionList options;
    options.entries = entries;
    return options;
}

struct RateCase {
    std::vector<std::string> options;
    double rate;
    std::int32_t frameLength;
    std::uint32_t wholeRate;
};

// The first option naming a rate wins ("ntsc" over a later "fr:30", "fr:24" over "fr:30"), and
// option names match in any case. A value that is empty, unparsable, NaN, zero or negative falls
// back to 25. Frame lengths are 90 kHz ticks rounded to the nearest whole: 90000 / 23.976 =
// 3753.75 gives 3754.
TEST(FrameRate, OptionsGiveRateFrameLengthAndWholeRate) {
    const RateCase cases[] = {
        {{}, 25.0, 3600, 25},
        {{"ntsc"}, 29.97, 3003, 30},
        {{"ntsc", "fr:30"}, 29.97, 3003, 30},
        {{"fr:30"}, 30.0, 3000, 30},
        {{"pal", "ntsc"}, 25.0, 3600, 25},
        {{"fr:0"}, 25.0, 3600, 25},
        {{"fr:-5"}, 25.0, 3600, 25},
        {{"fr:abc"}, 25.0, 3600, 25},
        {{"fr:nan"}, 25.0, 3600, 25},
        {{"fr:"}, 25.0, 3600, 25},
        {{"FR:23.976"}, 23.976, 3754, 24},
        {{"fr:24", "fr:30"}, 24.0, 3750, 24},
        {{"fr:0.2"}, 0.2, 450000, 1},
        {{"fr:90000"}, 90000.0, 1, 90000},
        // Above one frame a tick the rate is held at it.
        {{"fr:180000"}, MaxFrameRate, 1, 90000},
        {{"fr:1000000"}, MaxFrameRate, 1, 90000},
        {{"fr:1e999"}, MaxFrameRate, 1, 90000},
        {{"fr:1e-300"}, 1e-300, std::numeric_limits<std::int32_t>::max(), 1},
    };
    for (const RateCase& c : cases) {
        const double rate = ReadFrameRate(Options(c.options));
        // Cases are labelled only by their first option, or "(none)" for an empty list.
        SCOPED_TRACE(c.options.empty() ? std::string("(none)") : c.options[0]);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_EQ(ReadingFrameLength(rate), c.frameLength);
        EXPECT_EQ(WholeFrameRate(rate), c.wholeRate);
    }
}

// "fr:" counts even with no value, and "NTSC" counts whatever its case; "frame" does not count,
// though it begins with "fr".
TEST(FrameRate, NamesFrameRateWhenARateOptionIsThere) {
    const struct {
        std::vector<std::string> options;
        bool names;
    } cases[] = {
        {{}, false}, {{"bitmap"}, false}, {{"fr:23.976"}, true}, {{"fr:"}, true},
        {{"NTSC"}, true}, {{"bitmap", "pal"}, true}, {{"frame"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesFrameRate(Options(c.options)), c.names) << ::testing::PrintToString(c.options);
}

TEST(FrameRate, FrameLengthNeverZero) {
    EXPECT_EQ(ReadingFrameLength(180001.0), 1);
    EXPECT_EQ(ReadingFrameLength(1e12), 1);
    // 0.3 rounds to 0, but the whole rate is held at 1.
    EXPECT_EQ(WholeFrameRate(0.3), 1u);
}

// Frames are ticks over the frame length, rounded half up. Adding half a length to 0xFFFFFFFF goes
// past 32 bits, so these cases check that the sum does not wrap.
TEST(FrameRate, FramesFromTicksRoundsHalvesUpOverTheWholeRange) {
    EXPECT_EQ(FramesFromTicks(900000, 3600), 250u);
    EXPECT_EQ(FramesFromTicks(1799, 3600), 0u);
    EXPECT_EQ(FramesFromTicks(1800, 3600), 1u);  // a half rounds up
    // 180224 / 3600 = 50.06, below a half, so it gives 50.
    EXPECT_EQ(FramesFromTicks(180224, 3600), 50u);
    EXPECT_EQ(FramesFromTicks(0xFFFFFFFFu, 3600), 1193046u);  // 1193046.47
    EXPECT_EQ(FramesFromTicks(0xFFFFFFFFu, 2), 2147483648u);  // 2147483647.5 rounds up
    EXPECT_EQ(FramesFromTicks(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
    EXPECT_EQ(FramesFromTicks(5, 0), 5u);  // a frame length below 1 counts as 1
}

}  // namespace
}  // namespace ostrel
