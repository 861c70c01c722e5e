// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the picture record: rows top-down, one byte per pixel, no padding.
#include "supkit/indexed_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>

namespace ostrel {
namespace {

TEST(IndexedBitmapTest, PixelXYIsByteYTimesWidthPlusX) {
    IndexedBitmap picture{5, 3, std::vector<std::uint8_t>(15)};
    // Width 5 and height 3: pixel i holds the value i, so each At result is y * 5 + x, for example
    // At(4, 2) = 14.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(picture.At(0, 0), 0);
    EXPECT_EQ(picture.At(4, 0), 4);
    EXPECT_EQ(picture.At(0, 1), 5);
    EXPECT_EQ(picture.At(4, 2), 14);
    EXPECT_EQ(picture.Row(2), picture.pixels.data() + 10);

    // At returns a writable reference: writing (3, 1) changes byte 1 * 5 + 3 = 8, which then shows
    // through the const Row overload.
    picture.At(3, 1) = 99;
    EXPECT_EQ(picture.pixels[8], 99);
    const IndexedBitmap& held = picture;
    EXPECT_EQ(held.Row(1)[3], 99);
}

TEST(IndexedBitmapTest, PixelCountIsWidthTimesHeightOrZero) {
    constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
    // A width or height that is not positive gives 0, and the largest int32 sizes must multiply in
    // size_t without wrapping.
    const std::tuple<std::int32_t, std::int32_t, std::size_t> cases[] = {
        {5, 3, 15},  {1, 1, 1},   {720, 576, 414720}, {0, 7, 0}, {7, 0, 0}, {-2, 3, 0}, {3, -2, 0},
        {Largest, Largest, static_cast<std::size_t>(Largest) * static_cast<std::size_t>(Largest)},
    };
    for (const auto& [width, height, count] : cases) EXPECT_EQ(PixelCount(width, height), count) << width << "x" << height;
}

}  // namespace
}  // namespace ostrel
