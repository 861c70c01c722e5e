// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing subtitles as PGS objects: the text is drawn at four times its
// size without antialiasing and averaged over 4x4 blocks, which gives 17
// levels of coverage; the edge's coverage is the largest text coverage
// within its width.
#include "tools/pgs_text.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/text_surface.h"

namespace ostrel::fixture {
namespace {

// Text is drawn at Scale times the frame size, and each Scale × Scale block is counted down to one
// frame pixel.
constexpr int Scale = 4;
constexpr int Levels = Scale * Scale;  // coverage 0 to 16
constexpr std::uint8_t TextEntries = 1;
// 1 + 16 + 1 = 18. Text entries take 1 to 17, one for each coverage from 0 to 16, and edge entries
// take 18 to 34.
constexpr std::uint8_t EdgeEntries = TextEntries + Levels + 1;
constexpr int Margin = 4;
constexpr int FromFrameEdge = 60;

// Coverage (0 to Levels) of each frame pixel of a picture `width` x `height`.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> level;
    // Rows are stored top first, and there is no bounds check, so callers keep x and y inside the
    // picture.
    std::uint8_t& At(int x, int y) { return level[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace

// There are 35 entries in all. Text level L is grey L × 255 / 16, so level 8 gives 127. Edge level
// L is black with alpha L × 255 / 16, reaching 255 at 16.
std::vector<PgsPaletteEntry> PgsTextPalette() {
    std::vector<PgsPaletteEntry> palette{GreyEntry(0, 0, 0)};
    for (int level = 0; level <= Levels; ++level)
        palette.push_back(GreyEntry(static_cast<std::uint8_t>(TextEntries + level),
                                    static_cast<std::uint8_t>(level * 255 / Levels), 255));
    for (int level = 0; level <= Levels; ++level)
        palette.push_back(GreyEntry(static_cast<std::uint8_t>(EdgeEntries + level), 0,
                                    static_cast<std::uint8_t>(level * 255 / Levels)));
    return palette;
}

PgsFixtureObject RenderPgsText(platform::FontEngine* fonts, const std::vector<std::string>& lines,
                               const PgsTextStyle& style, std::uint16_t id) {
    PgsFixtureObject object;
    object.id = id;
    platform::FontRequest request;
    request.faceName = style.face;
    request.height = -style.emPixels * Scale;
    request.weight = style.weight;
    request.italic = style.italic;
    const platform::TextFont* font = platform::OpenTextFont(fonts, request);
    // When the font cannot be opened, the returned object keeps its id but has zero size and no
    // pixels.
    if (font == nullptr) return object;
    std::vector<std::u32string> texts;
    int wide = 0;
    int lineHeight = 0;
    for (const std::string& line : lines) {
        std::u32string text;
        platform::ConvertToUtf32(line, platform::Utf8CodePage, &text);
        // Every line is measured, and all lines are later spaced by the tallest one's height.
        const platform::TextExtent extent = platform::MeasureTextLine(font, text, false);
        wide = std::max(wide, extent.cx);
        lineHeight = std::max(lineHeight, extent.cy);
        texts.push_back(std::move(text));
    }
    // The padding is the edge width plus the margin, in frame pixels, times Scale, so the edge
    // never reaches the picture's border.
    const int pad = (style.edgePixels + Margin) * Scale;
    platform::TextSurface surface;
    // Both sizes are rounded up to a multiple of Scale so that the blocks divide them exactly:
    // with wide 401 and pad 28, the width is 457, rounded up to 460.
    const int surfaceWidth = (wide + 2 * pad + Scale - 1) / Scale * Scale;
    const int surfaceHeight = (lineHeight * static_cast<int>(texts.size()) + 2 * pad + Scale - 1) / Scale * Scale;
    platform::ResetTextSurface(&surface, surfaceWidth, surfaceHeight);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int width = platform::MeasureTextLine(font, texts[i], false).cx;
        platform::DrawTextLine(&surface, font, (surfaceWidth - width) / 2, pad + lineHeight * static_cast<int>(i),
                               texts[i], false);
    }
    Coverage text{surfaceWidth / Scale, surfaceHeight / Scale, {}};
    text.level.assign(static_cast<std::size_t>(text.width) * text.height, 0);
    const std::uint8_t* grey = platform::TextSurfaceGrey(surface);
    // Each frame pixel's coverage counts how many of its 16 drawn pixels have grey above 127,
    // giving 0 to 16.
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x)
            text.At(x / Scale, y / Scale) += grey[static_cast<std::size_t>(y) * surfaceWidth + x] > 127 ? 1 : 0;
    }
    const int r = style.edgePixels;
    object.width = text.width;
    object.height = text.height;
    object.pixels.assign(static_cast<std::size_t>(object.width) * object.height, 0);
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            int edge = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    // Only offsets inside a disc are used. With r = 3 the bound is 12: (3, 1) is
                    // inside at 10, while (2, 3) is outside at 13.
                    if (dx * dx + dy * dy > r * r + r || sx < 0 || sy < 0 || sx >= text.width || sy >= text.height)
                        continue;
                    // The disc includes the pixel itself, so the edge value is never below the
                    // pixel's own coverage.
                    edge = std::max<int>(edge, text.At(sx, sy));
                }
            }
            const int level = text.At(x, y);
            std::uint8_t& pixel = object.pixels[static_cast<std::size_t>(y) * object.width + x];
            // Under a full edge, the text entry for the pixel's own coverage is used. Under a
            // partial edge, the coverage is rescaled against the edge: level 4 under edge 8 gives
            // 8, entry 9. Where there is edge but no text, the edge entry is used. Pixels with
            // neither stay at 0, transparent.
            if (edge == Levels) pixel = static_cast<std::uint8_t>(TextEntries + level);
            else if (level > 0) pixel = static_cast<std::uint8_t>(TextEntries + level * Levels / edge);
            else if (edge > 0) pixel = static_cast<std::uint8_t>(EdgeEntries + edge);
        }
    }
    // A segment holds at most 65535 bytes.
    constexpr std::size_t PartBytes = 60000;
    // The object is split so that each piece stays under 60000 coded bytes, leaving room for the
    // object header: 130000 coded bytes give 3 parts of 43334.
    object.parts = static_cast<int>(EncodePgsObject(object.pixels, object.width, object.height).size() / PartBytes + 1);
    return object;
}

// Each subtitle gives a show set and a clear set. Composition numbers count up by one across both
// sets, and every object has id 0. Each show is an epoch start, so it does not rely on any earlier
// set. The sets keep the subtitles' order, and their times are not sorted.
Bytes PgsTextStream(platform::FontEngine* fonts, const std::vector<PgsTextSubtitle>& subtitles,
                    const PgsTextStyle& style, int frameWidth, int frameHeight) {
    std::vector<PgsFixtureSet> sets;
    std::uint16_t number = 0;
    for (const PgsTextSubtitle& subtitle : subtitles) {
        PgsFixtureObject object = RenderPgsText(fonts, subtitle.lines, style, 0);
        PgsFixtureSet show;
        show.pts = subtitle.startTicks;
        show.composition.width = static_cast<std::uint16_t>(frameWidth);
        show.composition.height = static_cast<std::uint16_t>(frameHeight);
        show.composition.number = number++;
        show.composition.state = PgsEpochStart;
        PgsCompositionObject placed;
        placed.objectId = 0;
        placed.forced = subtitle.forced;
        // The object is centred across the frame, and its position is clamped to 0 when it is
        // wider than the frame.
        placed.x = static_cast<std::uint16_t>(std::max(0, (frameWidth - object.width) / 2));
        placed.y = static_cast<std::uint16_t>(
            std::max(0, subtitle.onTop ? FromFrameEdge : frameHeight - FromFrameEdge - object.height));
        show.composition.objects.push_back(placed);
        // The window covers exactly the placed object.
        show.windows = {PgsWindow{0, placed.x, placed.y, static_cast<std::uint16_t>(object.width),
                                  static_cast<std::uint16_t>(object.height)}};
        show.palette = PgsTextPalette();
        show.objects.push_back(std::move(object));
        sets.push_back(std::move(show));

        // The clear set places no objects and keeps the default state. It reuses the show's window
        // and is timed at the subtitle's end.
        PgsFixtureSet clear;
        clear.pts = subtitle.startTicks + subtitle.durationTicks;
        clear.composition.width = static_cast<std::uint16_t>(frameWidth);
        clear.composition.height = static_cast<std::uint16_t>(frameHeight);
        clear.composition.number = number++;
        clear.windows = sets.back().windows;
        sets.push_back(std::move(clear));
    }
    return BuildPgs(sets);
}

}  // namespace ostrel::fixture
