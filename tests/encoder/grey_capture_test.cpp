// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of reading the text surface back as a grey picture.
#include "encoder/grey_capture.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A surface whose pixel (x, y) holds a level made from its position.
platform::TextSurface PatternSurface(std::int32_t width, std::int32_t height) {
    // Odd multipliers make (x * 7 + y * 31) % 2 equal to (x + y) % 2, so the pattern is a
    // checkerboard of 0 and 255: (0,0) is 0, (1,0) is 255, (1,1) is 0. Neighbouring pixels always
    // differ, so a row or column shifted by one shows up.
    platform::TextSurface surface;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(platform::ResetTextSurface(&surface, width, height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            surface.grey[y * width + x] = static_cast<std::uint8_t>((x * 7 + y * 31) % 2 ? 255 : 0);
    return surface;
}

TEST(GreyCaptureTest, PictureHasTheSizeAskedAndOneBytePerPixel) {
    platform::TextSurface surface = PatternSurface(5, 3);
    IndexedBitmap picture;
    // The flag picks one of the two reads compared below. With false and the picture size equal to
    // the surface, every pixel must still be present.
    CaptureGreyPicture(surface, false, {5, 3}, &picture);
    EXPECT_EQ(picture.width, 5);
    EXPECT_EQ(picture.height, 3);
    EXPECT_EQ(picture.pixels.size(), 15u);
}

TEST(GreyCaptureTest, BothReadsGiveTheSurfaceRowsTopDown) {
    // Odd widths and widths that are not multiples of four are mixed in, so a row stride that
    // differs from the width would move pixels in at least one case.
    for (std::int32_t width : {1, 2, 3, 4, 5, 8, 13}) {
        platform::TextSurface surface = PatternSurface(width, 4);
        IndexedBitmap block;
        IndexedBitmap perPixel;
        CaptureGreyPicture(surface, false, {width, 4}, &block);
        CaptureGreyPicture(surface, true, {width, 4}, &perPixel);
        EXPECT_EQ(block.pixels, perPixel.pixels) << width;
        ASSERT_EQ(block.pixels.size(), static_cast<std::size_t>(width * 4));
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                ASSERT_EQ(block.At(x, y), surface.grey[y * width + x]) << width << " " << x << "," << y;
    }
}

TEST(GreyCaptureTest, ASizeOtherThanTheSurfaceReadsPixelByPixel) {
    // The surface is larger than the picture: the picture is its top-left part.
    platform::TextSurface surface = PatternSurface(7, 5);
    IndexedBitmap picture;
    // The block read is asked for, but the size differs from the surface's 7x5, so row y must
    // start at y * 7 in the surface and not at y * 3.
    CaptureGreyPicture(surface, false, {3, 2}, &picture);
    ASSERT_EQ(picture.pixels.size(), 6u);
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(picture.At(x, y), surface.grey[y * 7 + x]) << x << "," << y;
}

TEST(GreyCaptureTest, NoBufferGivesEmptyPixels) {
    // A default-constructed surface has no buffer, so every call below must leave the pixels
    // empty.
    platform::TextSurface surface;
    IndexedBitmap picture;
    // Filling with junk first shows that the call clears the old pixels rather than leaving them
    // in place.
    picture.pixels.assign(9, 1);
    CaptureGreyPicture(surface, false, {0, 0}, &picture);
    EXPECT_TRUE(picture.pixels.empty());
    CaptureGreyPicture(surface, false, {-3, 5}, &picture);
    EXPECT_TRUE(picture.pixels.empty());
    // One past the largest allowed dimension counts as an invalid size for the per-pixel read too.
    CaptureGreyPicture(surface, true, {platform::MaxSurfaceDimension + 1, 2}, &picture);
    EXPECT_TRUE(picture.pixels.empty());
    // The product of these sizes overflows 32 bits. It must give empty pixels, not a wrapped
    // allocation.
    CaptureGreyPicture(surface, false, {2147483647, 2147483647}, &picture);
    EXPECT_TRUE(picture.pixels.empty());
    // The asked width is still recorded even though no pixels were produced.
    EXPECT_EQ(picture.width, 2147483647);
    // A null output picture must be accepted without a crash.
    CaptureGreyPicture(surface, false, {1, 1}, nullptr);
}

}  // namespace
}  // namespace ostrel
