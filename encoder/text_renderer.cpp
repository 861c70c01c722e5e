// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle text renderer: measuring, layout, drawing, capture, and the
// contour or box around the text block.
#include "encoder/text_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "encoder/grey_capture.h"
#include "platform/code_page.h"
#include "platform/text_surface.h"

namespace ostrel {

namespace {

constexpr std::int32_t DynamicExtraWidth = 8;   // 4 columns at each side
constexpr std::int32_t DynamicExtraHeight = 4;  // 2 rows above and below
// With dynamicSize the picture is the block plus DynamicExtraWidth and DynamicExtraHeight, and the
// block is placed at this row. That leaves 2 rows above it and 2 below, e.g. block 300x38 gives
// picture 308x42, block rows 2 to 40.
constexpr std::int32_t DynamicTop = 2;
// AddBox widens the text rectangle by these rows and columns, clipped to the picture.
constexpr std::int64_t BoxExtraRows = 2;
constexpr std::int64_t BoxExtraColumns = 4;
// RequestOf takes the larger of this and the font's own weight, so bold turns 400 into 700 but
// leaves 900 at 900.
constexpr std::int32_t BoldWeight = 700;
// Fonts a run keeps open before it lets them go; a subtitle needs at most 16
// (every mix of the four styles), so those of the subtitle being drawn stay.
constexpr std::size_t MaxOpenFonts = 32;

// A line takes its measured height rounded up to an even number.
std::int32_t LineHeight(std::int32_t cy) {
    return cy + (cy & 1);
}

// Placement sums are made in 64 bits and clamped here, so extreme sizes give the nearest int32
// value instead of wrapping.
std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The font of `font` with the run's styles added to its own.
platform::FontRequest RequestOf(const LogFont& font, const TextStyle& style) {
    platform::FontRequest request;
    // strnlen bounds the read to FaceNameSize, so a face name that fills the array without a NUL
    // is still read within it.
    request.faceName.assign(font.lfFaceName, strnlen(font.lfFaceName, FaceNameSize));
    request.height = font.lfHeight;
    request.weight = style.bold ? std::max(font.lfWeight, BoldWeight) : font.lfWeight;
    // Run styles are OR-ed with the font's flags: a run can add italic, underline or strike-out
    // but never take away one the font already has.
    request.italic = font.lfItalic != 0 || style.italic;
    request.underline = font.lfUnderline != 0 || style.underline;
    request.strikeOut = font.lfStrikeOut != 0 || style.strikeOut;
    request.charSet = font.lfCharSet;
    return request;
}

}  // namespace

platform::TextFontFace FaceOfFont(RenderResources* resources, const LogFont& font) {
    // Without resources or a running font engine the result is a default face.
    if (resources == nullptr || !resources->fonts) return {};
    return platform::FaceOfTextFont(platform::OpenTextFont(resources->fonts.get(), RequestOf(font, TextStyle{})));
}

namespace {

platform::TextDirection DirectionOf(const RenderSettings& settings) {
    // rightToLeft wins over directionFromText; only with rightToLeft 0 does directionFromText
    // choose the direction.
    if (settings.rightToLeft != 0) return platform::TextDirection::RightToLeft;
    return settings.directionFromText ? platform::TextDirection::FromText : platform::TextDirection::LeftToRight;
}

// One display line: its runs in Unicode, each with its font, as the text
// surface takes them. A line without runs is one empty piece in the plain font.
struct PreparedLine {
    std::vector<std::u32string> texts;
    std::vector<platform::TextPiece> pieces;
};

std::vector<PreparedLine> PrepareLines(const SubtitleText& text, const LogFont& font,
                                       platform::FontEngine* engine) {
    // Fonts are let go before this subtitle's are opened, never during it, so the fonts behind the
    // pieces built below stay open while they are measured and drawn.
    if (platform::OpenFontCount(engine) > MaxOpenFonts) platform::ReleaseFonts(engine);
    std::vector<PreparedLine> lines(text.lines.size());
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::vector<StyledRun>& runs = text.lines[i].runs;
        PreparedLine& line = lines[i];
        // At least one text is kept so a line without runs has texts[0], an empty string, for its
        // single piece. The vector is sized once, before any piece is built from its elements.
        line.texts.resize(std::max<std::size_t>(runs.size(), 1));
        if (runs.empty()) {
            line.pieces.push_back({line.texts[0], platform::OpenTextFont(engine, RequestOf(font, TextStyle{}))});
            continue;
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // Each run's bytes are read in the subtitle's code page, so one subtitle uses one
            // encoding for all its runs.
            platform::ConvertToUtf32(runs[r].text, text.codePage, &line.texts[r]);
            line.pieces.push_back({line.texts[r], platform::OpenTextFont(engine, RequestOf(font, runs[r].style))});
        }
    }
    return lines;
}

struct BlockSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

BlockSize MeasureBlock(const std::vector<PreparedLine>& lines, platform::TextDirection direction) {
    BlockSize block;
    std::int64_t height = 0;
    for (const PreparedLine& line : lines) {
        platform::TextExtent extent = platform::MeasureTextLine(line.pieces, direction);
        block.width = std::max(block.width, extent.cx);
        height += LineHeight(extent.cy);
    }
    // Width is the widest line; height is the sum of the even line heights, kept in 64 bits until
    // the end.
    block.height = Saturate(height);
    return block;
}

TextRect PlaceBlock(BlockSize block, FrameSize picture, std::int32_t onTop, std::int32_t indent,
                    std::int32_t dynamicSize) {
    TextRect rect;
    // Horizontal centring, e.g. picture 720 wide and block 300 gives left 210 and right 510; a
    // block wider than the picture gets a negative left.
    rect.left = Saturate((static_cast<std::int64_t>(picture.width) - block.width) / 2);
    rect.right = Saturate(static_cast<std::int64_t>(rect.left) + block.width);
    if (dynamicSize) {
        rect.top = DynamicTop;
    } else if (onTop) {
        rect.top = indent;
    } else {
        // Bottom placement ends the block `indent` rows above the picture's foot, e.g. height 576,
        // indent 40, block 38 gives top 498 and bottom 536.
        rect.top = Saturate(static_cast<std::int64_t>(picture.height) - indent - block.height);
    }
    rect.bottom = Saturate(static_cast<std::int64_t>(rect.top) + block.height);
    return rect;
}

// Draws each line centred on its own, one under the other from `top`.
void DrawLines(platform::TextSurface* surface, const std::vector<PreparedLine>& lines,
               platform::TextDirection direction, std::int32_t top) {
    std::int64_t y = top;
    for (const PreparedLine& line : lines) {
        platform::TextExtent extent = platform::MeasureTextLine(line.pieces, direction);
        // Each line is centred on the surface width, which is also the width PlaceBlock centred
        // the block on, so every line lies within the text rectangle's columns.
        std::int32_t x = Saturate((static_cast<std::int64_t>(surface->width) - extent.cx) / 2);
        platform::DrawTextLine(surface, x, Saturate(y), line.pieces, direction);
        y += LineHeight(extent.cy);
    }
}

// Rows or columns [begin, end) of a span widened by `extra` and clipped to [0, limit).
struct Span {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

Span Widened(std::int64_t begin, std::int64_t end, std::int64_t extraBefore, std::int64_t extraAfter,
             std::int64_t limit) {
    // Example: begin 10, end 20, extra 3, limit 21 gives [7, 21).
    return {std::max<std::int64_t>(begin - extraBefore, 0), std::min(end + extraAfter, limit)};
}

// Marks each column of `columns` whose row holds 255 within n columns either side.
void MarkRowHits(const std::uint8_t* row, std::int64_t width, Span columns, std::int64_t n,
                 std::uint8_t* hits) {
    // inWindow counts TextGrey pixels in columns [c-n, c+n], clipped to the row. It is primed for
    // c = columns.begin and then slid one column per step: the column entering at c+n+1 is added
    // and the one leaving at c-n is removed.
    std::int64_t inWindow = 0;
    std::int64_t windowEnd = std::min(columns.begin + n + 1, width);
    for (std::int64_t c = std::max<std::int64_t>(columns.begin - n, 0); c < windowEnd; ++c)
        inWindow += row[c] == TextGrey;
    for (std::int64_t c = columns.begin; c < columns.end; ++c) {
        hits[c - columns.begin] = inWindow > 0;
        if (c + n + 1 < width) inWindow += row[c + n + 1] == TextGrey;
        if (c - n >= 0) inWindow -= row[c - n] == TextGrey;
    }
}

// The outline: a 0 pixel within n rows and n columns of a 255 becomes 100.
// Rows first, then columns, each with a sliding count: linear in the area.
void AddOutline(std::uint8_t* pixels, std::int64_t width, std::int64_t height, const TextRect& rect,
                std::int64_t n) {
    Span rows = Widened(rect.top, rect.bottom, n, n, height);
    Span columns = Widened(rect.left, rect.right, n, n, width);
    // A rectangle that lies wholly outside the picture leaves nothing to mark.
    if (rows.begin >= rows.end || columns.begin >= columns.end) return;
    // Rows up to n above and below the widened rows are scanned for hits, because a text pixel
    // there can still reach the widened rows vertically.
    Span sources = Widened(rows.begin, rows.end, n, n, height);
    std::int64_t span = columns.end - columns.begin;
    auto rowOf = [&](std::int64_t r) { return pixels + r * width; };

    std::vector<std::uint8_t> rowHits(static_cast<std::size_t>((sources.end - sources.begin) * span));
    for (std::int64_t r = sources.begin; r < sources.end; ++r)
        MarkRowHits(rowOf(r), width, columns, n, rowHits.data() + (r - sources.begin) * span);
    auto hitsOf = [&](std::int64_t r) { return rowHits.data() + (r - sources.begin) * span; };

    std::vector<std::int32_t> inWindow(static_cast<std::size_t>(span), 0);
    auto addRow = [&](std::int64_t r, std::int32_t sign) {
        const std::uint8_t* hits = hitsOf(r);
        for (std::int64_t c = 0; c < span; ++c) inWindow[c] += sign * hits[c];
    };
    // The vertical window for the first row, rows [rows.begin-n, rows.begin+n], is summed before
    // the loop; inWindow[c] then counts rows within n that have a horizontal hit at column c.
    for (std::int64_t r = sources.begin; r < std::min(rows.begin + n + 1, height); ++r) addRow(r, 1);
    for (std::int64_t r = rows.begin; r < rows.end; ++r) {
        std::uint8_t* row = rowOf(r) + columns.begin;
        for (std::int64_t c = 0; c < span; ++c)
            if (row[c] == BackgroundGrey && inWindow[c] > 0) row[c] |= ContourGrey;
        // The window moves on to [r+1-n, r+1+n]. The entering row is added only while another row
        // follows, which keeps every row read within the scanned range.
        if (r + 1 < rows.end && r + n + 1 < height) addRow(r + n + 1, 1);
        if (r - n >= 0) addRow(r - n, -1);
    }
}

// The box: every pixel of the rectangle widened by 2 rows and 4 columns is OR-ed with 100.
void AddBox(std::uint8_t* pixels, std::int64_t width, std::int64_t height, const TextRect& rect) {
    Span rows = Widened(rect.top, rect.bottom, BoxExtraRows, BoxExtraRows, height);
    Span columns = Widened(rect.left, rect.right, BoxExtraColumns, BoxExtraColumns, width);
    for (std::int64_t r = rows.begin; r < rows.end; ++r) {
        std::uint8_t* row = pixels + r * width;
        // OR-ing turns background into 100 and leaves text at 255.
        for (std::int64_t c = columns.begin; c < columns.end; ++c) row[c] |= ContourGrey;
    }
}

}  // namespace

void AddContour(IndexedBitmap* picture, const TextRect& rect, std::int32_t contour) {
    if (!picture || contour == 0) return;
    std::int64_t width = picture->width;
    std::int64_t height = picture->height;
    const std::size_t pixelCount = PixelCount(picture->width, picture->height);
    // A pixel buffer shorter than width times height, or an empty picture, gets no contour.
    if (pixelCount == 0 || picture->pixels.size() < pixelCount) return;
    if (contour > 0) {
        AddOutline(picture->pixels.data(), width, height, rect, contour);
    } else {
        AddBox(picture->pixels.data(), width, height, rect);
    }
}

RenderResources MakeRenderResources(const std::string& fontFolder) {
    RenderResources resources;
    resources.fonts = platform::CreateFontEngine(fontFolder);
    return resources;
}

RenderStatus RenderSubtitleText(const SubtitleText& text, const RenderSettings& settings, TextRect* textRect,
                                IndexedBitmap* picture) {
    // Without the run's resources, fonts and surface are made for this call alone and are not kept
    // for the next subtitle.
    RenderResources ownResources;
    RenderResources* resources = settings.resources;
    if (resources == nullptr) {
        ownResources = MakeRenderResources();
        resources = &ownResources;
    }
    const std::vector<PreparedLine> lines = PrepareLines(text, settings.font, resources->fonts.get());
    const platform::TextDirection direction = DirectionOf(settings);

    BlockSize block = MeasureBlock(lines, direction);
    FrameSize pictureSize = settings.size;
    if (settings.dynamicSize)
        pictureSize = {Saturate(static_cast<std::int64_t>(block.width) + DynamicExtraWidth),
                       Saturate(static_cast<std::int64_t>(block.height) + DynamicExtraHeight)};
    TextRect rect = PlaceBlock(block, pictureSize, settings.onTop, settings.indent, settings.dynamicSize);
    // The rectangle is handed out before the measure-only return, so callers that only measure
    // still get it.
    if (textRect) *textRect = rect;
    if (settings.measureOnly || !picture) return RenderStatus::Ok;

    platform::TextSurface& surface = resources->surface;
    if (!platform::ResetTextSurface(&surface, pictureSize.width, pictureSize.height)) {
        // Capturing at size 0 by 0 leaves the picture's pixels empty, as NoPicture promises.
        CaptureGreyPicture(surface, settings.perPixel, {0, 0}, picture);
        return RenderStatus::NoPicture;
    }
    DrawLines(&surface, lines, direction, rect.top);
    CaptureGreyPicture(surface, settings.perPixel, pictureSize, picture);
    if (picture->pixels.empty()) return RenderStatus::NoPicture;
    // The contour comes after capture because it reads the captured TextGrey pixels and writes
    // into the grey picture, not into the surface.
    AddContour(picture, rect, settings.contour);
    return RenderStatus::Ok;
}

}  // namespace ostrel
