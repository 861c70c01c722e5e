// SPDX-License-Identifier: GPL-3.0-or-later
// Limited-range Y'CbCr to R'G'B': greys, the two matrices, clamping.
#include "supkit/video_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ostrel {
namespace {

// A grey (Cb = Cr = 128) is (Y - 16) * 255 / 219 in every channel whatever
// the matrix, rounded to the nearest level.
TEST(VideoColourTest, GreysAreTheirLumaSpreadToFullRange) {
    for (int y = 16; y <= 235; ++y)
        for (YCbCrMatrix matrix : {YCbCrMatrix::Bt601, YCbCrMatrix::Bt709}) {
            const RgbLevels rgb = LimitedYCbCrToRgb(y, 128, 128, matrix);
            const long expected = std::lround((y - 16) * 255.0 / 219.0);
            EXPECT_EQ(rgb.red, expected) << y;
            EXPECT_EQ(rgb.green, expected) << y;
            EXPECT_EQ(rgb.blue, expected) << y;
        }
}

TEST(VideoColourTest, TheMatricesDifferOnColoursOnly) {
    // Pure red in BT.709 video levels, and a pink that both matrices turn.
    const RgbLevels red = LimitedYCbCrToRgb(63, 102, 255, YCbCrMatrix::Bt709);
    EXPECT_GT(red.red, 250);
    EXPECT_LT(red.green, 10);
    EXPECT_LT(red.blue, 10);
    EXPECT_GT(LimitedYCbCrToRgb(128, 110, 160, YCbCrMatrix::Bt709).red,
              LimitedYCbCrToRgb(128, 110, 160, YCbCrMatrix::Bt601).red);
}

TEST(VideoColourTest, LevelsOutsideTheRangeAreClampedNeverWrapped) {
    const RgbLevels low = LimitedYCbCrToRgb(0, 0, 0, YCbCrMatrix::Bt601);
    EXPECT_EQ(low.red, 0);
    EXPECT_EQ(low.blue, 0);
    EXPECT_EQ(low.green, 136);  // both differences negative: green rises
    const RgbLevels high = LimitedYCbCrToRgb(255, 255, 255, YCbCrMatrix::Bt709);
    EXPECT_EQ(high.red, 255);
    EXPECT_EQ(high.blue, 255);
}

// Grey is the plain mean; luminance weighs green most and blue least, and
// its whole level is the exact value rounded down (white stays 255).
TEST(VideoColourTest, GreyAndLuminance) {
    EXPECT_EQ(GreyLevel(255, 255, 255), 255);
    EXPECT_EQ(GreyLevel(255, 0, 0), 85);
    EXPECT_EQ(GreyLevel(1, 1, 0), 0);
    EXPECT_EQ(LuminanceThousandths(255, 255, 255), 255000);
    EXPECT_GT(LuminanceThousandths(0, 1, 0), LuminanceThousandths(1, 0, 0));
    EXPECT_GT(LuminanceThousandths(1, 0, 0), LuminanceThousandths(0, 0, 1));
    EXPECT_EQ(LuminanceLevel(255, 255, 255), 255);
    EXPECT_EQ(LuminanceLevel(0, 255, 0), 149);   // 149.685
    EXPECT_EQ(LuminanceLevel(3, 0, 0), 0);       // 0.897
}

// Full-range levels to Y'CbCr and back come within the rounding of 8-bit levels.
TEST(VideoColourTest, RgbToYCbCrAndBack) {
    for (YCbCrMatrix matrix : {YCbCrMatrix::Bt601, YCbCrMatrix::Bt709}) {
        for (int r = 0; r < 256; r += 51) {
            for (int g = 0; g < 256; g += 51) {
                for (int b = 0; b < 256; b += 51) {
                    const YCbCrLevels ycc = RgbToLimitedYCbCr(r, g, b, matrix);
                    const RgbLevels rgb = LimitedYCbCrToRgb(ycc.y, ycc.cb, ycc.cr, matrix);
                    EXPECT_LE(std::abs(rgb.red - r), 3);
                    EXPECT_LE(std::abs(rgb.green - g), 3);
                    EXPECT_LE(std::abs(rgb.blue - b), 3);
                }
            }
        }
    }
    const YCbCrLevels white = RgbToLimitedYCbCr(255, 255, 255, YCbCrMatrix::Bt709);
    EXPECT_EQ(white.y, 235);
    EXPECT_EQ(white.cb, 128);
    EXPECT_EQ(white.cr, 128);
}

}  // namespace
}  // namespace ostrel
