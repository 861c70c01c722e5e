// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the encoder's show and hide headers: placement in the frame, the
// hide header, and the coded fields of a show header.
#include "supkit/control_header_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "supkit/rle_codec.h"

namespace ostrel {
namespace {

// The frame every placement case is measured against: expected lefts centre the picture's width in
// 720 columns, and expected bottoms count up from row 575.
constexpr FrameSize Pal{720, 576};
constexpr std::uint16_t Palette = 0x3210;
constexpr std::uint16_t Alpha = 0xFFF0;
constexpr std::int32_t Delay = 4096;

// A black picture of the given size, or one filled with `grey`.
IndexedBitmap Picture(std::int32_t width, std::int32_t height, std::uint8_t grey = 0) {
    // The vector length comes from PixelCount of the same two sizes, so the pixel data always
    // matches the stated width and height.
    return IndexedBitmap{width, height, std::vector<std::uint8_t>(PixelCount(width, height), grey)};
}

// onTop chooses placement from the frame's top instead of its bottom, and indent is the distance
// in lines from that edge.
struct PlacementCase {
    const char* name;
    std::int32_t width, height, onTop, indent;
    // Right and bottom are inclusive: each expected right is left + width - 1 and each expected
    // bottom is top + height - 1.
    DisplayRect rect;  // left, top, right, bottom
};

TEST(ControlHeaderBuilderTest, PlacesThePictureInTheFrame) {
    // Worked case: 300 x 100 with indent 40 ends on row 576 - 40 - 1 = 535 and starts on 436, and
    // odd width 301 starts at (720 - 301) / 2 = 209. Every expected top is even, so an odd height
    // pushes the top up a line (434) and an odd indent on top drops to 40. Height 557 leaves 19
    // lines, under 20, so it is centred at (576 - 557) / 2 = 9, made even to 8. Width 723 gives
    // -1, not -2, so the halving in these expectations goes towards zero.
    const PlacementCase cases[] = {
        {"odd width centres one pixel left", 301, 100, 0, 40, {209, 436, 509, 535}},
        {"even width", 300, 100, 0, 40, {210, 436, 509, 535}},
        {"odd first line moves up", 300, 101, 0, 40, {210, 434, 509, 534}},
        {"on top, odd indent made even", 300, 100, 1, 41, {210, 40, 509, 139}},
        {"three quarters of the frame uses the indent", 300, 432, 0, 40, {210, 104, 509, 535}},
        {"more than three quarters sits on the bottom", 300, 433, 0, 40, {210, 142, 509, 574}},
        {"more than three quarters on top sits at the top", 300, 433, 1, 40, {210, 0, 509, 432}},
        {"20 lines to spare", 300, 556, 0, 40, {210, 20, 509, 575}},
        {"fewer than 20 lines to spare is centred", 300, 557, 0, 40, {210, 8, 509, 564}},
        {"taller than the frame", 300, 600, 0, 40, {210, -12, 509, 587}},
        {"one pixel wider than the frame", 721, 10, 0, 40, {0, 526, 720, 535}},
        {"three pixels wider than the frame", 723, 10, 0, 40, {-1, 526, 721, 535}},
        {"indent past the frame top", 300, 100, 0, 500, {210, -24, 509, 75}},
    };
    for (const PlacementCase& c : cases) {
        const IndexedBitmap picture = Picture(c.width, c.height);
        ControlHeader header;
        // ASSERT ends the loop at the first case the builder rejects, and the streamed name shows
        // which case it was.
        ASSERT_EQ(BuildControlHeader(&picture, Pal, c.onTop, c.indent, Delay, Palette, Alpha, &header), UnitStatus::Ok)
            << c.name;
        EXPECT_EQ(header.rect.left, c.rect.left) << c.name;
        EXPECT_EQ(header.rect.top, c.rect.top) << c.name;
        EXPECT_EQ(header.rect.right, c.rect.right) << c.name;
        EXPECT_EQ(header.rect.bottom, c.rect.bottom) << c.name;
    }
}

TEST(ControlHeaderBuilderTest, ShowHeaderCarriesSettingsAndCodedFields) {
    const IndexedBitmap picture = Picture(10, 3, 200);
    ControlHeader header;
    // nextOffset and the contrast bytes are preset to nonzero values so that the checks below
    // prove the builder resets them.
    header.nextOffset = 77;
    header.colContrast.bytes = {1, 2};
    // The delay of 0 and the alpha 0xABCD must come back unchanged in the header.
    ASSERT_EQ(BuildControlHeader(&picture, Pal, 0, 40, 0, Palette, 0xABCD, &header), UnitStatus::Ok);
    EXPECT_EQ(header.command, CommandShow);
    EXPECT_EQ(header.delay, 0);
    EXPECT_EQ(header.palette, Palette);
    EXPECT_EQ(header.alpha, 0xABCD);
    EXPECT_EQ(header.nextOffset, 0);
    EXPECT_TRUE(header.colContrast.bytes.empty());
    EXPECT_EQ(header.fieldOffsets[0], 0);
    // The three rows of a single grey split into two fields: field 0 holds two rows and field 1
    // holds one, and each row is coded as the same two bytes.
    EXPECT_EQ(header.fields[0].bytes, (std::vector<std::uint8_t>{0x00, 0x03, 0x00, 0x03}));
    EXPECT_EQ(header.fields[1].bytes, (std::vector<std::uint8_t>{0x00, 0x03}));
}

TEST(ControlHeaderBuilderTest, NoPictureGivesAHideHeader) {
    IndexedBitmap withoutPixels;
    withoutPixels.width = 10;
    withoutPixels.height = 10;
    // A null picture and a picture that has a size but no pixels must both count as no picture.
    for (const IndexedBitmap* picture : {static_cast<const IndexedBitmap*>(nullptr),
                                         static_cast<const IndexedBitmap*>(&withoutPixels)}) {
        ControlHeader header;
        // The rect and field bytes are preset so that the test proves the hide header clears them.
        header.rect = DisplayRect{1, 2, 3, 4};
        header.fields[0].bytes = {5};
        ASSERT_EQ(BuildControlHeader(picture, Pal, 1, 40, Delay, Palette, 0x1234, &header), UnitStatus::Ok);
        EXPECT_EQ(header.command, CommandHide);
        // The delay is kept, while the palette, alpha and rect fall back to fixed empty values.
        EXPECT_EQ(header.delay, Delay);
        EXPECT_EQ(header.palette, 0);
        EXPECT_EQ(header.alpha, AlphaAbsent);
        EXPECT_EQ(header.rect.left, 0);
        EXPECT_EQ(header.rect.top, 0);
        EXPECT_EQ(header.rect.right, 0);
        EXPECT_EQ(header.rect.bottom, 0);
        EXPECT_TRUE(header.fields[0].bytes.empty());
        EXPECT_TRUE(header.fields[1].bytes.empty());
    }
}

TEST(ControlHeaderBuilderTest, PassesOnACodeThatDoesNotFit) {
    IndexedBitmap noise = Picture(720, 576);
    // Every pixel steps through four grey levels (0, 64, 128, 192), so no two neighbours match and
    // the coded 720 x 576 frame cannot fit.
    for (std::size_t i = 0; i < noise.pixels.size(); ++i) noise.pixels[i] = static_cast<std::uint8_t>((i % 4) * 64);
    ControlHeader header;
    // NotWritable is returned, yet the command is already set to show and both fields are left
    // empty.
    EXPECT_EQ(BuildControlHeader(&noise, Pal, 0, 40, 0, Palette, Alpha, &header), UnitStatus::NotWritable);
    EXPECT_EQ(header.command, CommandShow);
    EXPECT_TRUE(header.fields[0].bytes.empty());
    EXPECT_TRUE(header.fields[1].bytes.empty());
}

}  // namespace
}  // namespace ostrel
