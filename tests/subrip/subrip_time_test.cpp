// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of SubRip time stamps: the forms found in files, what is refused,
// the written form, and timing lines.
#include "subrip/subrip_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ostrel {
namespace {

TEST(SubRipTime, ReadsTheFormsFoundInFiles) {
    struct Case {
        const char* text;
        std::int64_t ms;
    };
    const Case cases[] = {
        {"00:00:01,000", 1000},
        {"00:00:01.000", 1000},           // dot before the milliseconds
        {"00:00:01:250", 1250},           // colon before the milliseconds
        {"1:02:03,004", 3723004},         // one-digit hours
        {"123:00:00,001", 442800001},     // hours above 99
        {"0:0:7,5", 7500},                // one-digit fields, a fraction of one digit
        {"00:01:02,50", 62500},           // two fraction digits
        {"00:00:00,1239", 123},           // digits past the third are dropped
        {"00:00:09", 9000},               // no fraction at all
        {"  00:00:02,000\t", 2000},       // blanks around
        {"99:59:59,999", 359999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t ms = -1;
        ASSERT_TRUE(ParseSubRipTime(c.text, &ms));
        EXPECT_EQ(ms, c.ms);
    }
}

TEST(SubRipTime, RefusesWhatIsNotATime) {
    const char* const cases[] = {
        "", "00:00", "00:00:", "00:60:00,000", "00:00:60,000", "-00:00:01,000", "00:00:01,", "00:00:01;000",
        "00:00:01,000x", "aa:bb:cc,ddd", "00:000:01,000", "1234567890:00:00,000", "00 :00:01,000", "\x01\xff",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::int64_t ms = 77;
        EXPECT_FALSE(ParseSubRipTime(text, &ms));
        EXPECT_EQ(ms, 77);
    }
}

TEST(SubRipTime, WritesTwoDigitHoursOrMore) {
    EXPECT_EQ(FormatSubRipTime(0), "00:00:00,000");
    EXPECT_EQ(FormatSubRipTime(3723004), "01:02:03,004");
    EXPECT_EQ(FormatSubRipTime(359999999), "99:59:59,999");
    EXPECT_EQ(FormatSubRipTime(360000000), "100:00:00,000");
    EXPECT_EQ(FormatSubRipTime(-5), "00:00:00,000");
    for (std::int64_t ms : {0LL, 1LL, 59999LL, 3600000LL, 442800001LL}) {
        std::int64_t back = -1;
        ASSERT_TRUE(ParseSubRipTime(FormatSubRipTime(ms), &back));
        EXPECT_EQ(back, ms);
    }
}

TEST(SubRipTime, TimingLines) {
    SubRipTiming timing;
    ASSERT_TRUE(ParseSubRipTimeLine("00:00:01,000 --> 00:00:02,500", &timing));
    EXPECT_EQ(timing.startMs, 1000);
    EXPECT_EQ(timing.endMs, 2500);
    EXPECT_EQ(timing.startText, "00:00:01,000");

    ASSERT_TRUE(ParseSubRipTimeLine(" 0:00:03.5-->0:00:04.25  X1:100 X2:600 Y1:400 Y2:450", &timing));
    EXPECT_EQ(timing.startMs, 3500);
    EXPECT_EQ(timing.endMs, 4250);
    EXPECT_EQ(timing.startText, "0:00:03.5");

    for (const char* bad : {"00:00:01,000 00:00:02,000", "00:00:01,000 -->", "--> 00:00:02,000",
                            "00:00:01,000 --> 00:00:02,000X1:5", "1 --> 2", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseSubRipTimeLine(bad, &timing));
    }
}

}  // namespace
}  // namespace ostrel
