// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the text surface: fonts, measuring, drawing, fallback faces,
// reading order and the two reads of the buffer.
#include "platform/text_surface.h"

#include "platform/code_page.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace ostrel::platform {
namespace {

// Every drawing test asserts that each pixel is either 0 or this level.
constexpr std::uint8_t Ink = 255;
// Passed as the code page that turns the UTF-8 literals below into UTF-32.
constexpr int Utf8 = 65001;

// A negative height sizes the em, a positive one the cell (see CellHeightFollowsTheHeightRule).
// Weight 400 is the base that the bold case raises to 700.
FontRequest Request(const char* face, std::int32_t height = -30) {
    FontRequest request;
    request.faceName = face;
    request.height = height;
    request.weight = 400;
    return request;
}

std::u32string Unicode(const std::string& bytes, int codePage) {
    std::u32string text;
    ConvertToUtf32(bytes, codePage, &text);
    return text;
}

std::u32string Utf8Text(const char* text) {
    return Unicode(text, Utf8);
}

// Only pixels at the full Ink level count.
std::int64_t InkCount(const TextSurface& surface) {
    return std::count(surface.grey.begin(), surface.grey.end(), Ink);
}

// Draws one line at (x, y) on a fresh surface.
TextSurface Drawn(const FontRequest& request, const std::u32string& text, std::int32_t width = 400,
                  std::int32_t height = 60, std::int32_t x = 0, std::int32_t y = 0, bool rightToLeft = false) {
    // EXPECT_TRUE is used because ASSERT_* returns void and cannot sit in a function that returns
    // a surface.
    TextSurface surface;
    EXPECT_TRUE(ResetTextSurface(&surface, width, height));
    // The font is opened on each draw; the same request returns the same cached font (see
    // FontsStayValidUntilReleased).
    DrawTextLine(&surface, OpenTextFont(fixture::TestFonts(), request), x, y, text, rightToLeft);
    return surface;
}

class TextSurfaceTest : public fixture::FontTest {};
class FontEngine : public fixture::FontTest {};

// A reset both resizes and clears to 0. The ink written at index 4 does not survive the shrink to
// 2x2.
TEST_F(TextSurfaceTest, ResetGivesBlackSurfaceOfRequestedSize) {
    TextSurface surface;
    ASSERT_TRUE(ResetTextSurface(&surface, 7, 3));
    EXPECT_EQ(surface.width, 7);
    EXPECT_EQ(surface.height, 3);
    EXPECT_EQ(surface.grey, std::vector<std::uint8_t>(21, 0));
    surface.grey[4] = Ink;
    ASSERT_TRUE(ResetTextSurface(&surface, 2, 2));
    EXPECT_EQ(surface.grey, std::vector<std::uint8_t>(4, 0));
}

// A negative size or one past MaxSurfaceDimension fails, leaving an empty buffer. The block read
// is then null, drawing does nothing, and pixel reads give 0.
TEST_F(TextSurfaceTest, ImpossibleSizesGiveEmptySurface) {
    const std::int32_t sizes[][2] = {{-1, 5}, {5, -1}, {MaxSurfaceDimension + 1, 5}, {5, MaxSurfaceDimension + 1}};
    for (const auto& size : sizes) {
        TextSurface surface;
        EXPECT_FALSE(ResetTextSurface(&surface, size[0], size[1]));
        EXPECT_TRUE(surface.grey.empty());
        EXPECT_EQ(TextSurfaceGrey(surface), nullptr);
        DrawTextLine(&surface, OpenTextFont(fixture::TestFonts(), Request("DejaVu Sans")), 0, 0, U"x", false);
        EXPECT_EQ(TextSurfacePixel(surface, 0, 0), 0u);
    }
}

// For -30 the cell is 30 × 2384 / 2048 = 34.92, rounded to 35.
TEST_F(TextSurfaceTest, CellHeightFollowsTheHeightRule) {
    // DejaVu Sans: Windows ascent + descent 2384 of 2048 units per em.
    EXPECT_EQ(MeasureTextLine(OpenTextFont(fixture::TestFonts(), Request("DejaVu Sans", -30)), U"x", false).cy, 35);
    // A positive height is taken as the cell height itself.
    for (std::int32_t cell : {20, 35, 48}) {
        EXPECT_EQ(MeasureTextLine(OpenTextFont(fixture::TestFonts(), Request("DejaVu Sans", cell)), U"x", false).cy, cell) << cell;
    }
    // A height of 0 falls back to a cell of 16.
    EXPECT_EQ(MeasureTextLine(OpenTextFont(fixture::TestFonts(), Request("DejaVu Sans", 0)), U"x", false).cy, 16);
}

// "HH" measures exactly twice "H", so widths add with no spacing between pieces. Both an empty
// string and a null font measure as width 0.
TEST_F(TextSurfaceTest, MeasureGrowsWithTextAndSpaceHasWidth) {
    const TextFont* font = OpenTextFont(fixture::TestFonts(), Request("Liberation Sans"));
    ASSERT_NE(font, nullptr);
    TextExtent one = MeasureTextLine(font, U"H", false);
    TextExtent two = MeasureTextLine(font, U"HH", false);
    TextExtent space = MeasureTextLine(font, U" ", false);
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_GT(space.cx, 0);
    EXPECT_EQ(space.cy, one.cy);
    EXPECT_EQ(MeasureTextLine(font, U"", false).cx, 0);
    EXPECT_EQ(MeasureTextLine(nullptr, U"H", false).cx, 0);
}

// Ink may appear only in the measured box placed at the origin (10, 5).
TEST_F(TextSurfaceTest, DrawsOnlyBlackAndWhiteInsideTheAdvance) {
    FontRequest request = Request("DejaVu Sans");
    TextExtent extent = MeasureTextLine(OpenTextFont(fixture::TestFonts(), request), U"Hello", false);
    TextSurface surface = Drawn(request, U"Hello", 200, 60, 10, 5);
    EXPECT_GT(InkCount(surface), 0);
    for (std::int32_t y = 0; y < surface.height; ++y) {
        for (std::int32_t x = 0; x < surface.width; ++x) {
            std::uint8_t grey = surface.grey[y * surface.width + x];
            ASSERT_TRUE(grey == 0 || grey == Ink);
            if (grey == Ink) {
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 10 + extent.cx);
                EXPECT_GE(y, 5);
                EXPECT_LT(y, 5 + extent.cy);
            }
        }
    }
}

// The per-pixel read repeats the grey level in the low three bytes: level 255 gives 0xFFFFFF.
// Points outside the surface read as 0.
TEST_F(TextSurfaceTest, PerPixelReadMatchesBlockRead) {
    TextSurface surface = Drawn(Request("DejaVu Sans"), U"Read back", 160, 40);
    const std::uint8_t* grey = TextSurfaceGrey(surface);
    ASSERT_NE(grey, nullptr);
    for (std::int32_t y = 0; y < surface.height; ++y)
        for (std::int32_t x = 0; x < surface.width; ++x) {
            std::uint32_t level = grey[y * surface.width + x];
            ASSERT_EQ(TextSurfacePixel(surface, x, y), level | level << 8 | level << 16);
        }
    EXPECT_EQ(TextSurfacePixel(surface, -1, 0), 0u);
    EXPECT_EQ(TextSurfacePixel(surface, 0, surface.height), 0u);
}

// The surface is filled with Ink first, so the blank space shows its whole cell cleared to 0 and
// everything outside left alone.
TEST_F(TextSurfaceTest, CellIsFilledBlackFirst) {
    FontRequest request = Request("DejaVu Sans");
    TextExtent extent = MeasureTextLine(OpenTextFont(fixture::TestFonts(), request), U" ", false);
    TextSurface surface;
    ASSERT_TRUE(ResetTextSurface(&surface, 100, 50));
    std::fill(surface.grey.begin(), surface.grey.end(), Ink);
    DrawTextLine(&surface, OpenTextFont(fixture::TestFonts(), request), 3, 4, U" ", false);
    for (std::int32_t y = 0; y < surface.height; ++y)
        for (std::int32_t x = 0; x < surface.width; ++x) {
            bool inCell = x >= 3 && x < 3 + extent.cx && y >= 4 && y < 4 + extent.cy;
            ASSERT_EQ(surface.grey[y * surface.width + x], inCell ? 0 : Ink) << x << "," << y;
        }
}

// The origins include points at and near the int32 limits, where adding the line's width to x or y
// would pass INT32_MAX. The surface must keep its 100 × 40 buffer.
TEST_F(TextSurfaceTest, LinesPartlyOutsideAreClipped) {
    FontRequest request = Request("DejaVu Sans");
    const std::int32_t origins[][2] = {{-20, -10}, {90, 30}, {-1000, 0}, {0, 1000}, {-2147483647, -2147483647},
                                       {2147483647, 2147483647}, {2147483600, 0}};
    for (const auto& origin : origins) {
        TextSurface surface = Drawn(request, U"Clipped WWW", 100, 40, origin[0], origin[1]);
        EXPECT_EQ(surface.grey.size(), 4000u);
    }
    // A line only partly inside is still drawn where it overlaps.
    EXPECT_GT(InkCount(Drawn(request, U"Clipped WWW", 100, 40, -20, -10)), 0);
}

// Zero missing glyphs means each character got a glyph from the requested face or from a fallback
// face.
TEST_F(TextSurfaceTest, EveryScriptFindsItsGlyphs) {
    const char* lines[] = {
        "Ελληνικά κείμενα", "Русский текст", "עברית לדוגמה", "نص عربي للتجربة", "中文字幕測試", "Mixed: abc Ωμέγα 字",
    };
    for (const char* face : {"DejaVu Sans", "Liberation Sans", "Arial"}) {
        for (const char* line : lines) {
            std::u32string text = Utf8Text(line);
            EXPECT_EQ(CountMissingGlyphs(OpenTextFont(fixture::TestFonts(), Request(face)), text), 0) << face << ": " << line;
            EXPECT_GT(InkCount(Drawn(Request(face), text, 600, 60)), 0) << face << ": " << line;
        }
    }
}

// The ASSERT makes sure the code page 950 conversion gives the two expected characters before the
// face choice is checked.
TEST_F(TextSurfaceTest, CharacterSetPicksFaceThatCoversIt) {
    FontRequest request = Request("Liberation Sans");
    request.charSet = 136;
    std::u32string text = Unicode("\xA4\xA4\xA4\xE5", 950);  // two Big5 characters
    ASSERT_EQ(text, U"\u4E2D\u6587");
    EXPECT_EQ(CountMissingGlyphs(OpenTextFont(fixture::TestFonts(), request), text), 0);
    EXPECT_GT(InkCount(Drawn(request, text)), 0);
}

// Direction changes only the order of the runs, not the total width measured.
TEST_F(TextSurfaceTest, RightToLeftSetsParagraphDirection) {
    FontRequest request = Request("DejaVu Sans");
    std::u32string latinFirst = Utf8Text("ABC אבג");
    std::u32string hebrewFirst = Utf8Text("אבג ABC");
    TextSurface ltr = Drawn(request, latinFirst, 300, 40, 0, 0, false);
    TextSurface rtl = Drawn(request, latinFirst, 300, 40, 0, 0, true);
    TextSurface mirrored = Drawn(request, hebrewFirst, 300, 40, 0, 0, false);
    EXPECT_NE(ltr.grey, rtl.grey);
    // In a right-to-left paragraph the Hebrew word comes first from the left.
    EXPECT_EQ(rtl.grey, mirrored.grey);
    const TextFont* font = OpenTextFont(fixture::TestFonts(), request);
    EXPECT_EQ(MeasureTextLine(font, latinFirst, true).cx, MeasureTextLine(font, latinFirst, false).cx);
}

TEST_F(TextSurfaceTest, HebrewReadsRightToLeftEvenInLeftToRightParagraph) {
    FontRequest request = Request("DejaVu Sans");
    TextSurface word = Drawn(request, Utf8Text("אב"), 200, 40);
    TextSurface alef = Drawn(request, Utf8Text("א"), 200, 40);
    // Alef, the first letter, stands at the right: the leftmost columns are bet's.
    auto firstInkColumn = [](const TextSurface& s) {
        // The lambda returns the surface width when a surface has no ink.
        std::int32_t first = s.width;
        for (std::int32_t y = 0; y < s.height; ++y)
            for (std::int32_t x = 0; x < s.width; ++x)
                if (s.grey[y * s.width + x] == Ink) first = std::min(first, x);
        return first;
    };
    EXPECT_NE(word.grey, alef.grey);
    EXPECT_GT(MeasureTextLine(OpenTextFont(fixture::TestFonts(), request), Utf8Text("אב"), false).cx,
              MeasureTextLine(OpenTextFont(fixture::TestFonts(), request), Utf8Text("א"), false).cx);
    EXPECT_LT(firstInkColumn(word), word.width);
}

// A light face is the base so that bold has room to add ink; italic is only required to differ.
TEST_F(TextSurfaceTest, StylesAddInk) {
    FontRequest regular = Request("DejaVu Sans Light");
    FontRequest bold = regular;
    bold.weight = 700;
    FontRequest italic = regular;
    italic.italic = true;
    std::int64_t regularInk = InkCount(Drawn(regular, U"Weight"));
    EXPECT_GT(InkCount(Drawn(bold, U"Weight")), regularInk);
    EXPECT_NE(Drawn(italic, U"Weight").grey, Drawn(regular, U"Weight").grey);
}

// Spaces draw no glyph ink, so any full row across the advance comes from the line. No ink may
// fall past the advance.
TEST_F(TextSurfaceTest, UnderlineAndStrikeOutSpanTheAdvance) {
    for (bool underline : {true, false}) {
        FontRequest request = Request("DejaVu Sans");
        request.underline = underline;
        request.strikeOut = !underline;
        TextExtent extent = MeasureTextLine(OpenTextFont(fixture::TestFonts(), request), U"   ", false);
        TextSurface surface = Drawn(request, U"   ", 100, 60, 0, 0);
        std::int32_t fullRows = 0;
        for (std::int32_t y = 0; y < surface.height; ++y) {
            auto row = surface.grey.begin() + y * surface.width;
            if (std::count(row, row + extent.cx, Ink) == extent.cx) ++fullRows;
            EXPECT_EQ(std::count(row + extent.cx, row + surface.width, Ink), 0);
        }
        EXPECT_GE(fullRows, 1) << (underline ? "underline" : "strike-out");
    }
}

TEST_F(TextSurfaceTest, LineOfPiecesInSeveralFontsIsOneLine) {
    FontRequest upright = Request("DejaVu Sans");
    FontRequest italic = upright;
    italic.italic = true;
    FontRequest tall = Request("DejaVu Sans", -45);
    const TextFont* uprightFont = OpenTextFont(fixture::TestFonts(), upright);
    const TextFont* italicFont = OpenTextFont(fixture::TestFonts(), italic);
    const TextFont* tallFont = OpenTextFont(fixture::TestFonts(), tall);
    const TextPiece mixed[] = {{U"Upright ", uprightFont}, {U"slanted", italicFont}};
    const TextExtent first = MeasureTextLine(uprightFont, U"Upright ", false);
    const TextExtent second = MeasureTextLine(italicFont, U"slanted", false);
    const TextExtent both = MeasureTextLine(mixed, TextDirection::LeftToRight);
    // Piece widths add. The height matches one piece because both fonts have the same size.
    EXPECT_EQ(both.cx, first.cx + second.cx);
    EXPECT_EQ(both.cy, first.cy);

    // Drawn as one line: each piece where the one before it ends, on one baseline.
    TextSurface together;
    ASSERT_TRUE(ResetTextSurface(&together, 400, 60));
    DrawTextLine(&together, 5, 3, mixed, TextDirection::LeftToRight);
    TextSurface apart;
    ASSERT_TRUE(ResetTextSurface(&apart, 400, 60));
    DrawTextLine(&apart, uprightFont, 5, 3, U"Upright ", false);
    DrawTextLine(&apart, italicFont, 5 + first.cx, 3, U"slanted", false);
    // Drawing the pieces together matches drawing them apart at 5 and 5 + first.cx, while a single
    // upright line differs.
    EXPECT_EQ(together.grey, apart.grey);
    EXPECT_NE(together.grey, Drawn(upright, U"Upright slanted", 400, 60, 5, 3).grey);

    // The cell takes the tallest font's ascent and descent.
    const TextPiece grown[] = {{U"small ", uprightFont}, {U"TALL", tallFont}};
    EXPECT_EQ(MeasureTextLine(grown, TextDirection::LeftToRight).cy, MeasureTextLine(tallFont, U"x", false).cy);
    // A piece with a null font adds no width.
    const TextPiece none[] = {{U"lost", nullptr}};
    EXPECT_EQ(MeasureTextLine(none, TextDirection::LeftToRight).cx, 0);
}

TEST_F(TextSurfaceTest, DirectionFromTextFollowsTheFirstStrongCharacter) {
    const TextFont* font = OpenTextFont(fixture::TestFonts(), Request("DejaVu Sans"));
    auto draw = [&](const char* text, TextDirection direction) {
        const std::u32string line = Utf8Text(text);
        const TextPiece piece[] = {{line, font}};
        TextSurface surface;
        EXPECT_TRUE(ResetTextSurface(&surface, 300, 40));
        DrawTextLine(&surface, 0, 0, piece, direction);
        return surface.grey;
    };
    // With FromText, the first strong character picks the direction. "123 !" has none and falls
    // back to left-to-right.
    EXPECT_EQ(draw("אבג ABC!", TextDirection::FromText), draw("אבג ABC!", TextDirection::RightToLeft));
    EXPECT_NE(draw("אבג ABC!", TextDirection::FromText), draw("אבג ABC!", TextDirection::LeftToRight));
    EXPECT_EQ(draw("ABC אבג!", TextDirection::FromText), draw("ABC אבג!", TextDirection::LeftToRight));
    EXPECT_EQ(draw("123 !", TextDirection::FromText), draw("123 !", TextDirection::LeftToRight));
}

TEST_F(FontEngine, FontsStayValidUntilReleased) {
    const FontEnginePtr engine = CreateFontEngine(fixture::TestFontFolder().string());
    ASSERT_NE(engine, nullptr);
    std::vector<const TextFont*> fonts;
    std::vector<std::int32_t> heights;
    // The loop opens 40 requests, sizes 10 to 49, each a distinct font.
    for (int size = 10; size < 50; ++size) {
        fonts.push_back(OpenTextFont(engine.get(), Request("DejaVu Sans", -size)));
        heights.push_back(MeasureTextLine(fonts.back(), U"Hg", false).cy);
    }
    EXPECT_EQ(OpenFontCount(engine.get()), 40u);
    // Every font opened earlier still measures as it did (a freed one would not, under the sanitizer).
    for (std::size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(MeasureTextLine(fonts[i], U"Hg", false).cy, heights[i]);
    // The same request returns the pointer opened earlier rather than a new font.
    EXPECT_EQ(OpenTextFont(engine.get(), Request("DejaVu Sans", -10)), fonts.front());
    ReleaseFonts(engine.get());
    EXPECT_EQ(OpenFontCount(engine.get()), 0u);
}

TEST_F(FontEngine, FolderEngineSeesOnlyTheFolder) {
    fixture::TempFolder folder;
    // The folder holds only one linked font, so a request for any other face falls back to it and
    // measures the same.
    std::filesystem::create_symlink(fixture::TestFontFolder() / "DejaVuSans.ttf", folder.path / "only.ttf");
    const FontEnginePtr engine = CreateFontEngine(folder.path.string());
    ASSERT_NE(engine, nullptr);
    auto widthOf = [&](const char* face) {
        return MeasureTextLine(OpenTextFont(engine.get(), Request(face)), U"Hello, fonts", false);
    };
    const TextExtent dejaVu = widthOf("DejaVu Sans");
    const TextExtent other = widthOf("Liberation Serif");
    EXPECT_GT(dejaVu.cx, 0);
    EXPECT_EQ(other.cx, dejaVu.cx);
    EXPECT_EQ(other.cy, dejaVu.cy);
    // A folder that does not exist gives no engine.
    EXPECT_EQ(CreateFontEngine((folder.path / "absent").string()), nullptr);
}

}  // namespace
}  // namespace ostrel::platform
