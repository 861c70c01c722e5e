// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD palette in RGB: BT.601, limited range.
#include "supkit/dvd_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

int Component(std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

TEST(DvdPaletteTest, KnownColours) {
    const struct {
        std::uint32_t ycrcb, rgb;
    } cases[] = {
        {0xEB8080, 0xFFFFFF},  // white
        {0x108080, 0x000000},  // black
        {0x7E8080, 0x808080},  // mid grey
        {0x51F05A, 0xFE0000},  // red as video levels hold it: 254.4 red
        {0x00FF00, 0xB80000},  // out of range: clamped, never wrapped
        {0xFF00FF, 0x4AFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(DvdYCrCbToRgb(c.ycrcb), c.rgb) << std::hex << c.ycrcb;
}

// The greys where an integer approximation of 255/219 (298/256) fell one
// level short: the exact level lies just above a half, e.g. Y 86 is 81.507.
TEST(DvdPaletteTest, GreysRoundTheExactLevel) {
    const struct {
        std::uint32_t y, level;
    } cases[] = {{86, 82},   {147, 153}, {153, 160}, {159, 167},
                 {214, 231}, {220, 238}, {226, 245}, {232, 252}};
    for (const auto& c : cases)
        EXPECT_EQ(DvdYCrCbToRgb(c.y << 16 | 0x8080), c.level * 0x010101u) << "Y " << c.y;
}

// Against the BT.601 equations in floating point, within one step per channel.
TEST(DvdPaletteTest, FollowsTheBt601Equations) {
    for (int y = 0; y < 256; y += 15)
        for (int cr = 0; cr < 256; cr += 17)
            for (int cb = 0; cb < 256; cb += 17) {
                const double luma = 255.0 / 219.0 * (y - 16);
                const double red = luma + 255.0 / 224.0 * 1.402 * (cr - 128);
                const double green = luma - 255.0 / 224.0 * (1.772 * 0.114 / 0.587 * (cb - 128) +
                                                             1.402 * 0.299 / 0.587 * (cr - 128));
                const double blue = luma + 255.0 / 224.0 * 1.772 * (cb - 128);
                const std::uint32_t rgb = DvdYCrCbToRgb(static_cast<std::uint32_t>(y << 16 | cr << 8 | cb));
                const auto expect = [](double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); };
                EXPECT_LE(std::abs(Component(rgb, 16) - expect(red)), 1);
                EXPECT_LE(std::abs(Component(rgb, 8) - expect(green)), 1);
                EXPECT_LE(std::abs(Component(rgb, 0) - expect(blue)), 1);
            }
}

TEST(DvdPaletteTest, AllSixteenEntries) {
    std::array<std::uint32_t, 16> ycrcb{};
    ycrcb.fill(0x108080);
    ycrcb[3] = 0xEB8080;
    const std::array<std::uint32_t, 16> rgb = DvdPaletteToRgb(ycrcb);
    EXPECT_EQ(rgb[3], 0xFFFFFFu);
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0u), 15);
}

}  // namespace
}  // namespace ostrel
