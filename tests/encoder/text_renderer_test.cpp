// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the subtitle text renderer: layout, the two passes, the picture's
// grey levels, reading order, lines of mixed styles, the fonts a run keeps,
// and the contour and box. Fonts come from the tests' own font folder.
#include "encoder/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "platform/code_page.h"
#include "platform/text_surface.h"
#include "support/test_fonts.h"

namespace ostrel {
namespace {

// Code page number of UTF-8, the default for Lines and the conversion Measure uses.
constexpr int Utf8 = 65001;

// Height -30 and weight 400, the same as the platform FontRequests the tests build to work out
// expected sizes and pixels.
LogFont TestFont(const char* face = "DejaVu Sans") {
    LogFont font;
    font.lfHeight = -30;
    font.lfWeight = 400;
    font.lfQuality = 3;
    std::strncpy(font.lfFaceName, face, FaceNameSize - 1);
    return font;
}

// Plain lines with no styles in the given code page, the usual way these tests feed the renderer.
SubtitleText Lines(std::vector<std::string> lines, int codePage = Utf8) {
    return PlainSubtitleText(TextLines{std::move(lines), codePage});
}

// The resources every rendering test draws with.
RenderResources& TestResources() {
    // Built once and shared by every test, so fonts one test opens stay open for the next;
    // FontsOfALineStayValidAfterManyFontsWereOpened builds its own to compare with.
    static RenderResources resources = MakeRenderResources(fixture::TestFontFolder().string());
    return resources;
}

std::u32string Unicode(const std::string& bytes, int codePage) {
    std::u32string text;
    platform::ConvertToUtf32(bytes, codePage, &text);
    return text;
}

// The width and height the platform gives for one line in the test font, without going through the
// renderer; expected rectangles are built from these.
platform::TextExtent Measure(const char* line, bool rightToLeft = false) {
    platform::FontRequest request;
    request.faceName = "DejaVu Sans";
    request.height = -30;
    request.weight = 400;
    return platform::MeasureTextLine(platform::OpenTextFont(fixture::TestFonts(), request),
                                     Unicode(line, Utf8), rightToLeft);
}

// Layout and style of one rendering call.
struct Render {
    std::int32_t onTop = 0;
    std::int32_t indent = 40;
    std::int32_t dynamicSize = 0;
    std::int32_t rightToLeft = 0;
    std::int32_t contour = 0;
    FrameSize size{720, 572};
    bool perPixel = false;
};

RenderSettings SettingsOf(const Render& r, const LogFont& font = TestFont()) {
    RenderSettings settings;
    settings.perPixel = r.perPixel;
    settings.onTop = r.onTop;
    settings.indent = r.indent;
    settings.dynamicSize = r.dynamicSize;
    settings.rightToLeft = r.rightToLeft;
    settings.font = font;
    settings.contour = r.contour;
    settings.size = r.size;
    settings.resources = &TestResources();
    return settings;
}

// rect may be null when a test needs only the pixels.
IndexedBitmap Draw(const SubtitleText& text, const Render& r, TextRect* rect) {
    IndexedBitmap picture;
    RenderSubtitleText(text, SettingsOf(r), rect, &picture);
    return picture;
}

// Row first, as the tests loop; IndexedBitmap::At takes the column first.
std::uint8_t PixelAt(const IndexedBitmap& picture, std::int32_t row, std::int32_t column) {
    return picture.At(column, row);
}

std::set<std::uint8_t> Levels(const IndexedBitmap& picture) {
    std::set<std::uint8_t> levels;
    for (std::int32_t r = 0; r < picture.height; ++r)
        for (std::int32_t c = 0; c < picture.width; ++c) levels.insert(PixelAt(picture, r, c));
    return levels;
}

class TextRendererTest : public fixture::FontTest {};

// The picture fits the line with 4 pixels left and right and 2 above and below, after an odd line
// height is rounded up to even. A 35-pixel line becomes 36, giving rect rows 2 to 38 in a 40-pixel
// picture.
TEST_F(TextRendererTest, DynamicSizeFitsThePictureToOneLine) {
    platform::TextExtent extent = Measure("Dynamic");
    std::int32_t lineHeight = extent.cy + (extent.cy & 1);
    Render r;
    r.dynamicSize = 1;
    TextRect rect;
    IndexedBitmap picture = Draw(Lines({"Dynamic"}), r, &rect);
    EXPECT_EQ(picture.width, extent.cx + 8);
    EXPECT_EQ(picture.height, lineHeight + 4);
    EXPECT_EQ(rect.left, 4);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 4 + extent.cx);
    EXPECT_EQ(rect.bottom, 2 + lineHeight);
}

// Each line's height is rounded up to even before the lines are stacked. The block sits 40 pixels
// from the top or bottom edge and is centred on its widest line: lines of 300 and 500 pixels start
// at (720 - 500) / 2 = 110.
TEST_F(TextRendererTest, FrameLayoutAtBottomAndTop) {
    platform::TextExtent first = Measure("First line");
    platform::TextExtent second = Measure("Second, longer line");
    std::int32_t blockHeight = first.cy + (first.cy & 1) + second.cy + (second.cy & 1);
    std::int32_t blockWidth = std::max(first.cx, second.cx);
    for (std::int32_t onTop : {0, 1}) {
        Render r;
        r.onTop = onTop;
        TextRect rect;
        IndexedBitmap picture = Draw(Lines({"First line", "Second, longer line"}), r, &rect);
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, 572);
        EXPECT_EQ(rect.top, onTop ? 40 : 572 - 40 - blockHeight);
        EXPECT_EQ(rect.bottom, rect.top + blockHeight);
        EXPECT_EQ(rect.left, (720 - blockWidth) / 2);
        EXPECT_EQ(rect.right, rect.left + blockWidth);
    }
}

// Each line is centred on its own with the halving truncated toward zero:
// a line 5 pixels wider than the picture starts at x = -2, not -3.
TEST_F(TextRendererTest, CentringTruncatesTowardZero) {
    const char* wide = "Wider than the picture";
    const char* narrow = "ii";
    platform::TextExtent wideExtent = Measure(wide);
    platform::TextExtent narrowExtent = Measure(narrow);
    Render r;
    // 5 pixels narrower than the wide line, so (width - cx) / 2 is -5 / 2, which C++ truncates to
    // -2.
    r.size = {wideExtent.cx - 5, 100};
    r.indent = 10;
    TextRect rect;
    IndexedBitmap picture = Draw(Lines({wide, narrow}), r, &rect);
    EXPECT_EQ(rect.left, -2);
    EXPECT_EQ(rect.right, wideExtent.cx - 2);

    // The expected picture is the two lines drawn straight onto a platform surface. The second
    // line is one first-line height, rounded up to even, below the first and centred on its own.
    platform::TextSurface expected;
    ASSERT_TRUE(platform::ResetTextSurface(&expected, r.size.width, r.size.height));
    const platform::TextFont* font =
        platform::OpenTextFont(fixture::TestFonts(), platform::FontRequest{"DejaVu Sans", -30, 400});
    std::int32_t narrowX = (r.size.width - narrowExtent.cx) / 2;
    platform::DrawTextLine(&expected, font, -2, rect.top, Unicode(wide, Utf8), false);
    platform::DrawTextLine(&expected, font, narrowX, rect.top + wideExtent.cy + (wideExtent.cy & 1),
                           Unicode(narrow, Utf8), false);
    for (std::int32_t row = 0; row < r.size.height; ++row)
        for (std::int32_t column = 0; column < r.size.width; ++column)
            ASSERT_EQ(PixelAt(picture, row, column), expected.grey[row * r.size.width + column])
                << row << "," << column;
}

// With a contour and a blank line, the measuring pass gives the same rectangle as drawing, for a
// framed and for a dynamic picture. It leaves every field of the picture as it found it.
TEST_F(TextRendererTest, MeasuringPassGivesSameRectAndLeavesPictureAlone) {
    const SubtitleText text = Lines({"Measured twice", " ", "Ελληνικά"});
    for (std::int32_t dynamicSize : {0, 1}) {
        Render r;
        r.dynamicSize = dynamicSize;
        r.contour = 2;
        TextRect drawn;
        Draw(text, r, &drawn);
        IndexedBitmap untouched;
        untouched.width = 77;
        untouched.pixels.assign(3, 9);
        TextRect measured{-1, -1, -1, -1};
        RenderSettings measuring = SettingsOf(r);
        measuring.measureOnly = true;
        RenderSubtitleText(text, measuring, &measured, &untouched);
        EXPECT_EQ(measured.left, drawn.left);
        EXPECT_EQ(measured.top, drawn.top);
        EXPECT_EQ(measured.right, drawn.right);
        EXPECT_EQ(measured.bottom, drawn.bottom);
        EXPECT_EQ(untouched.width, 77);
        EXPECT_EQ(untouched.pixels, std::vector<std::uint8_t>(3, 9));
    }
}

// A picture size that no surface takes gives NoPicture and empty pixels;
// measuring alone never needs a picture.
TEST_F(TextRendererTest, SizeWithoutASurfaceGivesNoPicture) {
    const SubtitleText text = Lines({"No room"});
    struct Case {
        FrameSize size;
        bool measureOnly;
        RenderStatus status;
    };
    // Zero width, or either side past MaxSurfaceDimension, gets no surface. With measureOnly the
    // same oversize still succeeds, and the picture stays empty as in any measuring pass.
    const Case cases[] = {
        {{720, 572}, false, RenderStatus::Ok},
        {{0, 572}, false, RenderStatus::NoPicture},
        {{platform::MaxSurfaceDimension + 1, 572}, false, RenderStatus::NoPicture},
        {{720, platform::MaxSurfaceDimension + 1}, false, RenderStatus::NoPicture},
        {{platform::MaxSurfaceDimension + 1, 572}, true, RenderStatus::Ok},
    };
    for (const Case& c : cases) {
        Render r;
        r.size = c.size;
        RenderSettings settings = SettingsOf(r);
        settings.measureOnly = c.measureOnly;
        IndexedBitmap picture;
        TextRect rect;
        EXPECT_EQ(RenderSubtitleText(text, settings, &rect, &picture), c.status) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(picture.pixels.empty(), c.status == RenderStatus::NoPicture || c.measureOnly);
    }
}

// Text is drawn only at 0 and 255, with no grey steps at its edges, and a contour adds only 100.
TEST_F(TextRendererTest, PictureHoldsOnlyBackgroundTextAndContour) {
    const SubtitleText text = Lines({"Grey levels", "only three"});
    Render r;
    r.dynamicSize = 1;
    EXPECT_EQ(Levels(Draw(text, r, nullptr)), (std::set<std::uint8_t>{0, 255}));
    r.contour = 2;
    EXPECT_EQ(Levels(Draw(text, r, nullptr)), (std::set<std::uint8_t>{0, 100, 255}));
}

// Reading the surface pixel by pixel instead of as one block must not change a single pixel,
// contour included.
TEST_F(TextRendererTest, PerPixelReadGivesTheSamePicture) {
    const SubtitleText text = Lines({"Pixel by pixel"});
    Render r;
    r.contour = 2;
    IndexedBitmap block = Draw(text, r, nullptr);
    r.perPixel = true;
    IndexedBitmap perPixel = Draw(text, r, nullptr);
    EXPECT_EQ(block.pixels, perPixel.pixels);
}

// Reversing the glyph order moves glyphs but keeps the line's width.
TEST_F(TextRendererTest, RightToLeftChangesGlyphOrder) {
    const SubtitleText text = Lines({"abc אבג"});
    Render r;
    r.dynamicSize = 1;
    TextRect ltrRect;
    TextRect rtlRect;
    IndexedBitmap ltr = Draw(text, r, &ltrRect);
    r.rightToLeft = 1;
    IndexedBitmap rtl = Draw(text, r, &rtlRect);
    EXPECT_NE(ltr.pixels, rtl.pixels);
    EXPECT_EQ(ltrRect.right - ltrRect.left, rtlRect.right - rtlRect.left);
}

// For each script, the Arial test font with the matching character set has every glyph, and the
// line then draws at least one 255 pixel. With dynamicSize a zero frame size does not stop
// drawing, as the picture takes its size from the text. The 950, 1251 and 1255 bytes are converted
// before drawing.
TEST_F(TextRendererTest, EveryScriptDrawsWithoutMissingGlyphs) {
    struct Case {
        std::string bytes;
        int codePage;
        std::uint8_t charSet;
    };
    const Case cases[] = {
        {"نص عربي", Utf8, 178},     {"עברית", Utf8, 177},         {"Ελληνικά", Utf8, 161},
        {"Русский", Utf8, 204},     {"中文字幕", Utf8, 136},      {"\xA4\xA4\xA4\xE5", 950, 136},
        {"\xD0\xF3\xF1", 1251, 204}, {"\xE0\xE1", 1255, 177},
    };
    for (const Case& c : cases) {
        LogFont font = TestFont("Arial");
        font.lfCharSet = c.charSet;
        platform::FontRequest request;
        request.faceName = "Arial";
        request.height = -30;
        request.charSet = c.charSet;
        EXPECT_EQ(platform::CountMissingGlyphs(platform::OpenTextFont(fixture::TestFonts(), request),
                                               Unicode(c.bytes, c.codePage)),
                  0)
            << c.bytes;
        IndexedBitmap picture;
        TextRect rect;
        Render r;
        r.indent = 0;
        r.dynamicSize = 1;
        r.size = {};
        RenderSubtitleText(Lines({c.bytes}, c.codePage), SettingsOf(r, font), &rect, &picture);
        EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 255), 0) << c.bytes;
    }
}

// Any negative contour draws the same box. Every pixel within 2 rows and 4 columns of the text
// rectangle is 100 or 255, and no pixel outside is.
TEST_F(TextRendererTest, BoxIsTheSameForAnyNegativeContour) {
    const SubtitleText text = Lines({"Boxed"});
    Render r;
    TextRect rect;
    r.contour = -1;
    IndexedBitmap one = Draw(text, r, &rect);
    r.contour = -7;
    IndexedBitmap seven = Draw(text, r, nullptr);
    EXPECT_EQ(one.pixels, seven.pixels);
    for (std::int32_t row = 0; row < one.height; ++row)
        for (std::int32_t column = 0; column < one.width; ++column) {
            bool inBox = row >= rect.top - 2 && row < rect.bottom + 2 && column >= rect.left - 4 &&
                         column < rect.right + 4;
            std::uint8_t level = PixelAt(one, row, column);
            ASSERT_EQ(level == 100 || level == 255, inBox) << row << "," << column;
        }
}

// A dynamic picture has exactly the box's 4- and 2-pixel margins, so the box covers it and no 0
// pixel is left.
TEST_F(TextRendererTest, DynamicSizeBoxFillsThePicture) {
    Render r;
    r.dynamicSize = 1;
    r.contour = -3;
    IndexedBitmap picture = Draw(Lines({"Whole", "picture"}), r, nullptr);
    EXPECT_EQ(Levels(picture), (std::set<std::uint8_t>{100, 255}));
}

// An empty text gives a zero-width rectangle and an all-0 picture, even with contour 3. Text
// larger than the picture gets a rectangle starting above and left of it, while the picture keeps
// its size. The indent near the lowest int and the zero frame only have to draw without failing,
// the latter with no pixels.
TEST_F(TextRendererTest, EmptyAndOversizedTextStayInsideThePicture) {
    Render r;
    r.size = {100, 40};
    r.contour = 3;
    TextRect rect;
    IndexedBitmap empty = Draw(Lines({}), r, &rect);
    EXPECT_EQ(rect.right - rect.left, 0);
    EXPECT_EQ(Levels(empty), (std::set<std::uint8_t>{0}));
    IndexedBitmap wide = Draw(Lines({"A line far wider than this small picture", "and a second"}), r, &rect);
    EXPECT_LT(rect.left, 0);
    EXPECT_LT(rect.top, 0);
    EXPECT_EQ(wide.width, 100);
    r.indent = -2147483647;
    Draw(Lines({"Far away"}), r, &rect);
    r.size = {0, 0};
    EXPECT_TRUE(Draw(Lines({"No room"}), r, &rect).pixels.empty());
}

StyledLine Styled(std::initializer_list<StyledRun> runs) { return StyledLine{runs}; }

TextStyle Italic() {
    TextStyle style;
    style.italic = true;
    return style;
}

// The three runs are measured together. The rectangle's width is their joint extent, it is centred
// as one line, and its height is rounded up to even. The pixels must equal the pieces drawn as one
// line on a bare surface and then outlined by AddContour with the same rectangle.
TEST_F(TextRendererTest, LineOfMixedStylesIsMeasuredCentredAndContouredAsOne) {
    SubtitleText text;
    text.lines = {Styled({{"Upright ", {}}, {"italic", Italic()}, {" words", {}}})};
    Render r;
    r.contour = 2;
    TextRect rect;
    const IndexedBitmap picture = Draw(text, r, &rect);

    platform::FontRequest upright{"DejaVu Sans", -30, 400};
    platform::FontRequest slanted = upright;
    slanted.italic = true;
    const platform::TextFont* uprightFont = platform::OpenTextFont(fixture::TestFonts(), upright);
    const platform::TextFont* italicFont = platform::OpenTextFont(fixture::TestFonts(), slanted);
    const std::u32string first = U"Upright ";
    const std::u32string second = U"italic";
    const std::u32string third = U" words";
    const platform::TextPiece pieces[] = {{first, uprightFont}, {second, italicFont}, {third, uprightFont}};
    const platform::TextExtent extent = platform::MeasureTextLine(pieces, platform::TextDirection::LeftToRight);
    EXPECT_EQ(rect.right - rect.left, extent.cx);
    EXPECT_EQ(rect.left, (720 - extent.cx) / 2);
    EXPECT_EQ(rect.bottom - rect.top, extent.cy + (extent.cy & 1));

    // The same pixels as the three pieces drawn as one line and outlined.
    platform::TextSurface expected;
    ASSERT_TRUE(platform::ResetTextSurface(&expected, 720, 572));
    platform::DrawTextLine(&expected, rect.left, rect.top, pieces, platform::TextDirection::LeftToRight);
    IndexedBitmap outlined{720, 572, expected.grey};
    AddContour(&outlined, rect, 2);
    EXPECT_TRUE(picture.pixels == outlined.pixels);
    // The italic run must show: the same words unstyled give other pixels.
    EXPECT_FALSE(Draw(Lines({"Upright italic words"}), r, nullptr).pixels == picture.pixels);
}

TEST_F(TextRendererTest, RunStylesAddToTheFontsOwn) {
    Render r;
    r.dynamicSize = 1;
    LogFont italicFont = TestFont();
    italicFont.lfItalic = 1;
    auto draw = [&](const TextStyle& style, const LogFont& font) {
        SubtitleText text;
        text.lines = {Styled({{"Styled", style}})};
        IndexedBitmap picture;
        RenderSubtitleText(text, SettingsOf(r, font), nullptr, &picture);
        return picture.pixels;
    };
    // An italic run in an italic font is just italic; in an upright font it is the italic font.
    EXPECT_EQ(draw(Italic(), italicFont), draw(TextStyle{}, italicFont));
    EXPECT_EQ(draw(Italic(), TestFont()), draw(TextStyle{}, italicFont));
    // Bold works as italic does: a bold run in a weight-400 font draws as the weight-700 font.
    // Underline and strike-out each change the pixels, and not in the same way.
    LogFont boldFont = TestFont();
    boldFont.lfWeight = 700;
    TextStyle bold;
    bold.bold = true;
    EXPECT_EQ(draw(bold, TestFont()), draw(TextStyle{}, boldFont));
    TextStyle underline;
    underline.underline = true;
    TextStyle strikeOut;
    strikeOut.strikeOut = true;
    const auto plain = draw(TextStyle{}, TestFont());
    EXPECT_NE(draw(underline, TestFont()), plain);
    EXPECT_NE(draw(strikeOut, TestFont()), plain);
    EXPECT_NE(draw(underline, TestFont()), draw(strikeOut, TestFont()));
}

TEST_F(TextRendererTest, FontsOfALineStayValidAfterManyFontsWereOpened) {
    // Every mix of the four styles on one line, drawn by resources that have
    // already opened many fonts, and by fresh ones: the same picture.
    SubtitleText text;
    StyledLine line;
    // The four bits of mix give the 16 style combinations, one letter from 'a' to 'p' per run.
    for (int mix = 0; mix < 16; ++mix) {
        TextStyle style;
        style.italic = (mix & 1) != 0;
        style.bold = (mix & 2) != 0;
        style.underline = (mix & 4) != 0;
        style.strikeOut = (mix & 8) != 0;
        line.runs.push_back({std::string(1, static_cast<char>('a' + mix)), style});
    }
    text.lines = {line};
    Render r;
    r.dynamicSize = 1;
    RenderResources used = MakeRenderResources(fixture::TestFontFolder().string());
    RenderSettings settings = SettingsOf(r);
    settings.resources = &used;
    // 50 heights with up to 16 style mixes each ask for far more fonts than stay open at the end.
    for (int size = 10; size < 60; ++size) {
        settings.font.lfHeight = -size;
        IndexedBitmap picture;
        RenderSubtitleText(text, settings, nullptr, &picture);
    }
    settings.font = TestFont();
    IndexedBitmap afterMany;
    RenderSubtitleText(text, settings, nullptr, &afterMany);
    RenderResources fresh = MakeRenderResources(fixture::TestFontFolder().string());
    settings.resources = &fresh;
    IndexedBitmap first;
    RenderSubtitleText(text, settings, nullptr, &first);
    EXPECT_FALSE(first.pixels.empty());
    EXPECT_TRUE(afterMany.pixels == first.pixels);
    // At most 48 fonts stay open; the equal pictures above show that the fonts dropped did not
    // spoil the line drawn after them.
    EXPECT_LE(platform::OpenFontCount(used.fonts.get()), 48u);
}

// With directionFromText, the Hebrew-first line draws as it does with RightToLeft=1 and the
// Latin-first line as with 0.
TEST_F(TextRendererTest, DirectionFromTextReadsEachLineByItsOwnCharacters) {
    const SubtitleText hebrewFirst = Lines({"שלום, hello!"});
    const SubtitleText latinFirst = Lines({"hello, שלום!"});
    Render r;
    r.dynamicSize = 1;
    auto draw = [&](const SubtitleText& text, bool fromText, std::int32_t rightToLeft) {
        RenderSettings settings = SettingsOf(r);
        settings.directionFromText = fromText;
        settings.rightToLeft = rightToLeft;
        IndexedBitmap picture;
        RenderSubtitleText(text, settings, nullptr, &picture);
        return picture.pixels;
    };
    EXPECT_EQ(draw(hebrewFirst, true, 0), draw(hebrewFirst, false, 1));
    EXPECT_NE(draw(hebrewFirst, true, 0), draw(hebrewFirst, false, 0));
    EXPECT_EQ(draw(latinFirst, true, 0), draw(latinFirst, false, 0));
    EXPECT_EQ(draw(latinFirst, true, 1), draw(latinFirst, false, 1));  // RightToLeft wins
}

// The outline rule read directly: a 0 pixel within the widened rectangle
// becomes 100 when a 255 lies within n rows and n columns of it.
void ReferenceOutline(IndexedBitmap* picture, const TextRect& rect, std::int32_t n) {
    std::int32_t w = picture->width;
    std::int32_t h = picture->height;
    auto at = [&](std::int32_t r, std::int32_t c) -> std::uint8_t& { return picture->At(c, r); };
    // Every check reads this copy, so the result depends only on the picture as it was before the
    // pass.
    const IndexedBitmap original = *picture;
    auto wasAt = [&](std::int32_t r, std::int32_t c) { return original.At(c, r); };
    // Only pixels inside the rectangle widened by n on each side, clipped to the picture, can
    // change. Neighbours are searched in the (2n + 1)-square around the pixel, also clipped.
    for (std::int32_t r = std::max(rect.top - n, 0); r < std::min(rect.bottom + n, h); ++r)
        for (std::int32_t c = std::max(rect.left - n, 0); c < std::min(rect.right + n, w); ++c) {
            // Only background pixels change; 128 and 100 stay as they were, and only 255 counts as
            // text.
            if (wasAt(r, c) != 0) continue;
            bool found = false;
            for (std::int32_t y = std::max(r - n, 0); y < std::min(r + n + 1, h) && !found; ++y)
                for (std::int32_t x = std::max(c - n, 0); x < std::min(c + n + 1, w) && !found; ++x)
                    found = wasAt(y, x) == 255;
            // On a 0 pixel, |= 100 simply sets 100.
            if (found) at(r, c) |= 100;
        }
}

// 200 pictures of 1 to 23 by 1 to 17 pixels, mostly 0 with some 255, 128 and 100, and n from 1 to
// 5. Rectangles may begin up to 4 pixels outside the picture and run past its far edges. The fixed
// seed makes a failing trial repeat.
TEST_F(TextRendererTest, OutlineMatchesTheDirectRuleOnRandomPictures) {
    std::mt19937 random(12345);
    const std::uint8_t levels[] = {0, 0, 0, 0, 0, 0, 0, 255, 128, 100};
    for (int trial = 0; trial < 200; ++trial) {
        std::int32_t w = 1 + static_cast<std::int32_t>(random() % 23);
        std::int32_t h = 1 + static_cast<std::int32_t>(random() % 17);
        std::int32_t n = 1 + trial % 5;
        IndexedBitmap picture;
        picture.width = w;
        picture.height = h;
        picture.pixels.assign(static_cast<std::size_t>(w * h), 0);
        for (std::uint8_t& pixel : picture.pixels) pixel = levels[random() % std::size(levels)];
        auto coordinate = [&](std::int32_t limit) { return static_cast<std::int32_t>(random() % (limit + 8)) - 4; };
        TextRect rect{coordinate(w), coordinate(h), 0, 0};
        rect.right = rect.left + static_cast<std::int32_t>(random() % (w + 4));
        rect.bottom = rect.top + static_cast<std::int32_t>(random() % (h + 4));
        IndexedBitmap expected = picture;
        ReferenceOutline(&expected, rect, n);
        AddContour(&picture, rect, n);
        ASSERT_EQ(picture.pixels, expected.pixels) << "trial " << trial << " n " << n;
    }
}

// A single 255 at column 6, row 6 with n = 2. The diagonal corners two steps away, rows and
// columns 4 and 8, become 100, while pixels three rows or three columns away stay 0. A contour of
// 0 adds nothing, even with a rectangle over the whole picture.
TEST_F(TextRendererTest, OutlineReachesExactlyNPixelsDiagonally) {
    IndexedBitmap picture;
    picture.width = 12;
    picture.height = 12;
    picture.pixels.assign(12 * 12, 0);
    picture.At(6, 6) = 255;
    AddContour(&picture, {6, 6, 7, 7}, 2);
    EXPECT_EQ(PixelAt(picture, 4, 4), 100);
    EXPECT_EQ(PixelAt(picture, 8, 8), 100);
    EXPECT_EQ(PixelAt(picture, 3, 6), 0);
    EXPECT_EQ(PixelAt(picture, 6, 9), 0);
    AddContour(&picture, {0, 0, 12, 12}, 0);
    EXPECT_EQ(PixelAt(picture, 3, 6), 0);
}

}  // namespace
}  // namespace ostrel
