// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's pictures as PGS objects: the DVD colours of the four
// indices, the split into a top and a bottom object each as large as its
// pixels, the cut at the frame's edges, PNG colours and their limit, and
// the option values.
#include "encoder/pgs_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

// A grey picture with boxes of grey levels: left, top, width, height, level.
struct Box {
    int x, y, width, height;
    std::uint8_t level;
};

IndexedBitmap GreyPicture(int width, int height, const std::vector<Box>& boxes) {
    IndexedBitmap picture{width, height, std::vector<std::uint8_t>(PixelCount(width, height), 0)};
    for (const Box& box : boxes) {
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) picture.At(x, y) = box.level;
        }
    }
    return picture;
}

TEST(PgsPictures, DvdColoursOfTheFourIndices) {
    const std::vector<PgsColour> colours = DvdIndexColours(0x3210, 0xFFF0);
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0].alpha, 0);  // background
    EXPECT_EQ(colours[1].red, 0);    // the contour: black
    EXPECT_EQ(colours[1].alpha, 255);
    EXPECT_EQ(colours[2].red, 128);
    EXPECT_EQ(colours[3].red, 255);  // the text: white
    const std::vector<PgsColour> swapped = DvdIndexColours(0x0123, 0x8F00);
    EXPECT_EQ(swapped[0].red, 255);
    EXPECT_EQ(swapped[3].red, 0);
    EXPECT_EQ(swapped[2].alpha, 15 * 17);
    EXPECT_EQ(swapped[3].alpha, 8 * 17);
}

TEST(PgsPictures, ALineAtTheTopAndOneAtTheBottomAreTwoObjectsOfTheirOwnSize) {
    // Two lines far apart (text 255 with a contour 100), placed at (10, 20).
    const IndexedBitmap grey = GreyPicture(200, 100, {{30, 5, 40, 10, 100}, {32, 7, 36, 6, 255}, {50, 80, 120, 12, 255}});
    const PgsPicture picture = PgsPictureOfGrey(grey, 10, 20, 0x3210, 0xFFF0, 1920, 1080);
    ASSERT_EQ(picture.objects.size(), 2u);
    const PgsPictureObject& top = picture.objects[0];
    EXPECT_EQ(top.x, 40);
    EXPECT_EQ(top.y, 25);
    EXPECT_EQ(top.width, 40);
    EXPECT_EQ(top.height, 10);
    EXPECT_EQ(top.pixels.front(), 1);                      // contour
    EXPECT_EQ(top.pixels[2 * 40 + 2], 3);                 // text
    const PgsPictureObject& bottom = picture.objects[1];
    EXPECT_EQ(bottom.x, 60);
    EXPECT_EQ(bottom.y, 100);
    EXPECT_EQ(bottom.width, 120);
    EXPECT_EQ(bottom.height, 12);
    EXPECT_EQ(PgsPictureProblem(picture, PgsVideoFormat{}), "");

    // Three bands: split at the widest gap, the two nearer ones in one object.
    const IndexedBitmap three = GreyPicture(100, 100, {{0, 0, 10, 5, 255}, {0, 8, 10, 5, 255}, {0, 60, 10, 5, 255}});
    const PgsPicture split = PgsPictureOfGrey(three, 0, 0, 0x3210, 0xFFF0, 1920, 1080);
    ASSERT_EQ(split.objects.size(), 2u);
    EXPECT_EQ(split.objects[0].height, 13);
    EXPECT_EQ(split.objects[1].y, 60);

    // An opaque background (alpha of index 0 set) makes the whole picture one object.
    const PgsPicture boxed = PgsPictureOfGrey(grey, 10, 20, 0x3210, 0xFFFF, 1920, 1080);
    ASSERT_EQ(boxed.objects.size(), 1u);
    EXPECT_EQ(boxed.objects[0].width, 200);
    EXPECT_EQ(boxed.objects[0].height, 100);
}

TEST(PgsPictures, CutAtTheFrameAndNothingVisibleGivesNoObject) {
    const IndexedBitmap grey = GreyPicture(100, 50, {{0, 0, 100, 50, 255}});
    const PgsPicture cut = PgsPictureOfGrey(grey, 700, 560, 0x3210, 0xFFF0, 720, 576);
    ASSERT_EQ(cut.objects.size(), 1u);
    EXPECT_EQ(cut.objects[0].width, 20);
    EXPECT_EQ(cut.objects[0].height, 16);
    EXPECT_EQ(PgsPictureProblem(cut, PgsVideoFormat{720, 576, 0x30}), "");
    EXPECT_TRUE(PgsPictureOfGrey(grey, 720, 0, 0x3210, 0xFFF0, 720, 576).objects.empty());
    EXPECT_TRUE(PgsPictureOfGrey(GreyPicture(10, 10, {}), 0, 0, 0x3210, 0xFFF0, 720, 576).objects.empty());
}

TEST(PgsPictures, PngColoursKeptUpTo254AndReducedBeyond) {
    RgbaPicture rgba{300, 2, std::vector<std::uint8_t>(300 * 2 * 4, 0)};
    // Row 1: 254 colours and a transparent pixel; row 0 transparent.
    for (int x = 0; x < 254; ++x) {
        std::uint8_t* pixel = &rgba.rgba[(300 + x) * 4];
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = 7;
        pixel[2] = 9;
        pixel[3] = 200;
    }
    std::string problem;
    const PgsPicture picture = PgsPictureOfColours(rgba, 0, 0, 1920, 1080, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(picture.palette.size(), 255u);
    EXPECT_EQ(picture.palette[0].alpha, 0);
    ASSERT_EQ(picture.objects.size(), 1u);
    EXPECT_EQ(picture.objects[0].y, 1);
    EXPECT_EQ(picture.objects[0].width, 254);
    EXPECT_EQ(picture.palette[picture.objects[0].pixels[5]].red, 5);
    EXPECT_EQ(picture.palette[picture.objects[0].pixels[5]].alpha, 200);
    // One colour more: reduced to 254 and transparent, each pixel near its colour.
    rgba.rgba[(300 + 254) * 4 + 3] = 255;
    const PgsPicture reduced = PgsPictureOfColours(rgba, 0, 0, 1920, 1080, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_LE(reduced.palette.size(), 255u);
    EXPECT_EQ(reduced.palette[0].alpha, 0);
    ASSERT_EQ(reduced.objects.size(), 1u);
    EXPECT_EQ(reduced.objects[0].y, 1);
    EXPECT_EQ(reduced.objects[0].width, 255);
    for (int x = 0; x < 255; ++x) {
        const PgsColour& got = reduced.palette[reduced.objects[0].pixels[static_cast<std::size_t>(x)]];
        EXPECT_LE(std::abs(got.red - (x < 254 ? x : 0)), 8) << x;
        EXPECT_NEAR(got.alpha, x < 254 ? 200 : 255, 8) << x;
    }
    EXPECT_EQ(PgsPictureProblem(reduced, PgsVideoFormat{}), "");
}

TEST(PgsPictures, OptionValues) {
    int width = 0;
    int height = 0;
    EXPECT_TRUE(ParsePgsSize("1280x720", &width, &height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    for (const char* bad : {"1920x1000", "1920", "x1080", "1920x1080x1", "720.5x576", ""})
        EXPECT_NE(PgsSizeOptionProblem(bad), "") << bad;
    EXPECT_EQ(PgsRateOptionProblem("23.976"), "");
    EXPECT_EQ(PgsRateOptionProblem("59.94"), "");
    for (const char* bad : {"30", "abc", "", "25fps"}) EXPECT_NE(PgsRateOptionProblem(bad), "") << bad;
}

}  // namespace
}  // namespace ostrel
