// SPDX-License-Identifier: GPL-3.0-or-later
// When a sub-picture is on screen: the first show to the first stop after
// it, and the ends of pictures without a stop.
#include "supkit/show_times.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// Only the command, the delay and the forced flag are set; the header's other members keep their
// defaults.
ControlHeader Sequence(std::uint8_t command, std::int32_t delay, bool forced = false) {
    ControlHeader header;
    header.command = command;
    header.delay = delay;
    header.forced = forced;
    return header;
}

SubtitleBlock Block(std::uint32_t startTime, std::vector<ControlHeader> headers) {
    SubtitleBlock block;
    block.startTime = startTime;
    block.headers = std::move(headers);
    // headerCount matches the vector here, and a test may lower it afterwards to hide headers from
    // the search.
    block.headerCount = static_cast<std::int32_t>(block.headers.size());
    return block;
}

TEST(ShowTimes, FromTheShowToTheFirstStopAfterIt) {
    const SubtitleBlock block =
        Block(90000, {Sequence(CommandHide, 0), Sequence(CommandShow, 1024, true), Sequence(CommandShow, 4096),
                      Sequence(CommandHide, 10240), Sequence(CommandHide, 20480)});
    // The show is header 1 (delay 1024), so the start is 90000 + 1024 = 91024; header 0's stop
    // comes before it and the second show in header 2 is ignored, while header 3 is the first stop
    // after the show, giving 90000 + 10240 = 100240.
    const ShowTimes times = FindShowTimes(block);
    EXPECT_TRUE(times.shown);
    EXPECT_TRUE(times.forced);
    EXPECT_TRUE(times.hidden);
    EXPECT_EQ(times.startTicks, 91024);
    EXPECT_EQ(times.endTicks, 100240);
    EXPECT_EQ(times.showHeader, 1u);
    EXPECT_EQ(times.stopHeader, 3u);
}

// The listings' fallback: the last of each command, in header order and
// whatever their delays; headers past the used count are not read.
TEST(ShowTimes, LastShowAndStop) {
    const std::optional<std::size_t> none;
    const struct {
        const char* what;
        std::vector<ControlHeader> headers;
        std::optional<std::size_t> show;
        std::optional<std::size_t> stop;
    } cases[] = {
        {"no sequence", {}, none, none},
        {"a stop before the show", {Sequence(CommandShow, 4096), Sequence(CommandHide, 1024)}, 0, 1},
        {"shows and stops", {Sequence(CommandHide, 0), Sequence(CommandShow, 10), Sequence(CommandHide, 5),
                             Sequence(CommandShow, 1)}, 3, 2},
        {"only a stop", {Sequence(CommandHide, 2048), Sequence(7, 0)}, none, 0},
    };
    for (const auto& c : cases) {
        // In "shows and stops" the last show is header 3 and the last stop is header 2, even
        // though that stop comes first and has the larger delay; command 7 counts as neither.
        const LastShowAndStop last = FindLastShowAndStop(Block(1000, c.headers));
        EXPECT_EQ(last.showHeader, c.show) << c.what;
        EXPECT_EQ(last.stopHeader, c.stop) << c.what;
    }
    SubtitleBlock counted = Block(0, {Sequence(CommandShow, 0), Sequence(CommandHide, 9)});
    // Only header 0 is counted, so the stop at index 1 is never found.
    counted.headerCount = 1;
    EXPECT_FALSE(FindLastShowAndStop(counted).stopHeader);
}

TEST(ShowTimes, UnitsWithoutAPlayerTime) {
    const struct {
        const char* what;
        std::vector<ControlHeader> headers;
        bool shown;
        bool hidden;
    } cases[] = {
        {"no sequence", {}, false, false},
        {"only a stop", {Sequence(CommandHide, 2048)}, false, false},
        {"only a show", {Sequence(CommandShow, 0)}, true, false},
        {"a stop before the show", {Sequence(CommandShow, 4096), Sequence(CommandHide, 1024)}, true, false},
        {"neither command", {Sequence(0, 0), Sequence(7, 1024)}, false, false},
    };
    for (const auto& c : cases) {
        // A stop whose delay is below the show's, such as 1024 against 4096, does not count as
        // after it, so the unit is shown but not hidden.
        const ShowTimes times = FindShowTimes(Block(1000, c.headers));
        EXPECT_EQ(times.shown, c.shown) << c.what;
        EXPECT_EQ(times.hidden, c.hidden) << c.what;
    }
}

TEST(ShowTimes, AStopAtTheShowEndsIt) {
    // Equal delays of 1024 count as a stop at the show and give a span of zero length.
    const ShowTimes times = FindShowTimes(Block(0, {Sequence(CommandShow, 1024), Sequence(CommandHide, 1024)}));
    EXPECT_TRUE(times.hidden);
    EXPECT_EQ(times.endTicks, times.startTicks);
}

TEST(ShowTimes, OpenEndsRunToTheNextLaterPictureOrFiveSeconds) {
    std::vector<ShowTimes> open(4);
    // Entries are brace-initialised in member order, with the start and the end as the fourth and
    // fifth values.
    open[0] = {true, false, false, 1000, 0, 0, 0};
    open[1] = {true, false, true, 900000, 950000, 0, 1};
    open[2] = {false, false, false, 0, 0, 0, 0};
    open[3] = {true, false, false, 2000000, 0, 0, 0};
    // Entry 0 takes entry 1's start, 900000, as its end; entry 1 keeps its own end because it is
    // hidden; entry 2 was never shown and stays untouched; entry 3 has no later picture and gets
    // the fixed span.
    FillOpenEnds(&open);
    EXPECT_EQ(open[0].endTicks, 900000);
    EXPECT_EQ(open[1].endTicks, 950000);
    EXPECT_EQ(open[2].endTicks, 0);
    EXPECT_EQ(open[3].endTicks, 2000000 + UnendedShowTicks);
}

}  // namespace
}  // namespace ostrel
