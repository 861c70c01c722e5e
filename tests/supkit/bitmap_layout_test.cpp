// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the bitmap file layout: row stride and the byte layout of the info header.
#include "supkit/bitmap_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ostrel {
namespace {

// The width is rounded up to a multiple of four, e.g. 10 to 12 and 4095 to 4096; zero and negative
// widths give 0, and so does a width whose rounding does not fit in 32 bits.
TEST(BitmapLayoutTest, StrideRoundsUpToFourBytes) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1, 4}, {4, 4}, {5, 8}, {10, 12}, {720, 720}, {4095, 4096}, {0, 0}, {-7, 0},
        {std::numeric_limits<std::int32_t>::max(), 0}};
    for (const auto& [width, stride] : cases) EXPECT_EQ(BitmapStride(width), stride) << width;
}

// Fields are packed little-endian in declaration order into 40 bytes: -2 is FE FF FF FF, 2835 =
// 0x0B13 gives 13 0B, and 256 gives 00 01; unpacking and packing again gives the same bytes, and a
// null pointer unpacks to a zero biSize.
TEST(BitmapLayoutTest, InfoHeaderPacksLittleEndianAndBack) {
    BitmapInfoHeader header;
    header.biSize = 40;
    header.biWidth = 0x01020304;
    header.biHeight = -2;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BiBitfields;
    header.biSizeImage = 0xA0B0C0D0;
    header.biXPelsPerMeter = 2835;
    header.biYPelsPerMeter = 2836;
    header.biClrUsed = 256;
    header.biClrImportant = 4;
    const auto bytes = PackBitmapInfoHeader(header);
    const std::array<std::uint8_t, BitmapInfoHeaderSize> expected = {
        40, 0, 0, 0,  0x04, 0x03, 0x02, 0x01,  0xFE, 0xFF, 0xFF, 0xFF,  1, 0,  8, 0,
        3, 0, 0, 0,  0xD0, 0xC0, 0xB0, 0xA0,  0x13, 0x0B, 0, 0,  0x14, 0x0B, 0, 0,
        0, 1, 0, 0,  4, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    const BitmapInfoHeader back = UnpackBitmapInfoHeader(bytes.data());
    EXPECT_EQ(PackBitmapInfoHeader(back), expected);
    EXPECT_EQ(back.biHeight, -2);
    EXPECT_EQ(UnpackBitmapInfoHeader(nullptr).biSize, 0u);
}

}  // namespace
}  // namespace ostrel
