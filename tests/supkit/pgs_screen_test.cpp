// SPDX-License-Identifier: GPL-3.0-or-later
// The composed screen of a display set: the shown objects in their colours
// within the rectangle that holds them all, cut to the frame, a later object
// laid over an earlier one.
#include "supkit/pgs_screen.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Every pixel of the object is the same palette entry, so the tests can tell objects apart by
// colour alone; the pixel count is formed in std::size_t before the vector is built.
PgsShownObject Object(int x, int y, int width, int height, std::uint8_t entry) {
    return ShowWholeObject(x, y, width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, entry));
}

// Entry 1 is opaque white, entry 2 opaque black and entry 3 red at alpha 128; entry 0 is left at
// the set's default, and the frame defaults to 1920 by 1080.
PgsDisplaySet Screen(std::vector<PgsShownObject> shown, int width = 1920, int height = 1080) {
    PgsDisplaySet set;
    set.composition.width = static_cast<std::uint16_t>(width);
    set.composition.height = static_cast<std::uint16_t>(height);
    set.colours[1] = {255, 255, 255, 255};
    set.colours[2] = {0, 0, 0, 255};
    set.colours[3] = {255, 0, 0, 128};
    set.shown = std::move(shown);
    return set;
}

// The tests compare colours through this, channel by channel with alpha included.
bool operator==(const PgsColour& a, const PgsColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST(PgsScreenTest, TwoObjectsShareOnePictureWithClearBetween) {
    const PgsScreen screen = ComposePgsScreen(Screen({Object(100, 50, 10, 4, 1), Object(300, 900, 20, 6, 2)}));
    EXPECT_EQ(screen.x, 100);
    EXPECT_EQ(screen.y, 50);
    // The rectangle runs from x 100 to 300 + 20 = 320, so it is 220 wide, and from y 50 to 900 + 6
    // = 906, so it is 856 high; (219, 855) is therefore the second object's last pixel.
    EXPECT_EQ(screen.width, 220);
    EXPECT_EQ(screen.height, 856);
    EXPECT_TRUE(screen.At(0, 0) == (PgsColour{255, 255, 255, 255}));
    EXPECT_TRUE(screen.At(219, 855) == (PgsColour{0, 0, 0, 255}));
    EXPECT_TRUE(screen.At(100, 400) == PgsColour{}) << "nothing between the objects";
}

TEST(PgsScreenTest, ObjectsAreCutToTheFrame) {
    const PgsScreen screen = ComposePgsScreen(Screen({Object(1900, 1070, 40, 20, 1)}));
    EXPECT_EQ(screen.x, 1900);
    EXPECT_EQ(screen.y, 1070);
    // 1900 + 40 is cut at 1920 to 20 columns, and 1070 + 20 is cut at 1080 to 10 lines.
    EXPECT_EQ(screen.width, 20);
    EXPECT_EQ(screen.height, 10);
    EXPECT_TRUE(ComposePgsScreen(Screen({Object(1920, 0, 40, 20, 1)})).Empty()) << "wholly outside";
    // Beside the frame, on lines the other object does not reach.
    const PgsScreen beside = ComposePgsScreen(Screen({Object(10, 500, 4, 2, 1), Object(1920, 0, 40, 20, 2)}));
    EXPECT_EQ(beside.y, 500);
    EXPECT_EQ(beside.height, 2);
}

TEST(PgsScreenTest, NothingToShow) {
    // A set with no objects, a frame 0 wide and a frame 5000 wide all compose to an empty screen.
    EXPECT_TRUE(ComposePgsScreen(Screen({})).Empty());
    EXPECT_TRUE(ComposePgsScreen(Screen({Object(0, 0, 4, 4, 1)}, 0, 1080)).Empty()) << "an empty frame";
    EXPECT_TRUE(ComposePgsScreen(Screen({Object(0, 0, 4, 4, 1)}, 5000, 1080)).Empty()) << "a frame too large";
}

TEST(PgsScreenTest, ALaterObjectLiesOverAnEarlierOne) {
    // Half-transparent red over white, and over nothing.
    const PgsScreen screen = ComposePgsScreen(Screen({Object(0, 0, 4, 1, 1), Object(2, 0, 4, 1, 3)}));
    // The second object covers columns 2 to 5 over the first one's 0 to 3, so the rectangle is 6
    // wide; column 2 is red at 128 over white, and column 5 is red over nothing, left unchanged.
    ASSERT_EQ(screen.width, 6);
    EXPECT_TRUE(screen.At(1, 0) == (PgsColour{255, 255, 255, 255}));
    EXPECT_TRUE(screen.At(2, 0) == (PgsColour{255, 127, 127, 255}));
    EXPECT_TRUE(screen.At(5, 0) == (PgsColour{255, 0, 0, 128}));
}

TEST(PgsScreenTest, OverRule) {
    const struct {
        PgsColour top;
        PgsColour bottom;
        PgsColour expected;
    } cases[] = {
        {{10, 20, 30, 255}, {200, 200, 200, 255}, {10, 20, 30, 255}},
        {{10, 20, 30, 0}, {200, 200, 200, 255}, {200, 200, 200, 255}},
        {{10, 20, 30, 100}, {0, 0, 0, 0}, {10, 20, 30, 100}},
        {{255, 255, 255, 51}, {0, 0, 0, 255}, {51, 51, 51, 255}},
        {{255, 0, 0, 128}, {0, 0, 255, 128}, {170, 0, 85, 192}},
    };
    for (const auto& c : cases) {
        const PgsColour out = OverColour(c.top, c.bottom);
        // The channels are printed as int because a std::uint8_t would be streamed as a character.
        EXPECT_TRUE(out == c.expected) << int{out.red} << " " << int{out.green} << " " << int{out.blue} << " "
                                       << int{out.alpha};
    }
}

}  // namespace
}  // namespace ostrel
