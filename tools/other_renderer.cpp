// SPDX-License-Identifier: GPL-3.0-or-later
// The second renderer: FreeType glyphs, antialiased and stroked.
#include "tools/other_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>

#include "supkit/block_writer.h"
#include "supkit/control_header_builder.h"
#include "supkit/data_file.h"

namespace ostrel::tools {
namespace {

constexpr int Margin = 6;            // pixels around the text block
constexpr int TextCoverage = 150;    // fill coverage from which a pixel is text
constexpr int EdgeCoverage = 50;     // ... from which it is the antialiased edge
constexpr int OutlineCoverage = 100; // stroke coverage from which it is outline
// The 720x576 frame that BuildControlHeader places every picture in.
constexpr int FrameWidth = 720;
constexpr int FrameHeight = 576;
constexpr int Indent = 40;
// FreeType metrics and advances are 26.6 fixed point: divide by 64 for whole pixels, and multiply
// by 64 to set the stroker radius.
constexpr int Fixed26Dot6 = 64;

// Coverage of the text and of its stroked outline, rows top-down.
struct CoverageMaps {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> fill;
    std::vector<std::uint8_t> stroke;
};

// Takes each sequence's length from its lead byte alone and keeps only the bytes that are present
// if the text ends early. For example, C3 A9: extra is 1, C3 & 0x1F gives 3, and (3 << 6) | 0x29
// gives U+00E9.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Adds a rendered glyph's coverage at (left, top) with the larger value winning.
void Blit(const FT_Bitmap& bitmap, int left, int top, std::vector<std::uint8_t>* map, int width, int height) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            const int y = top + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            std::uint8_t& pixel = (*map)[static_cast<std::size_t>(y) * width + x];
            pixel = std::max(pixel, bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]);
        }
    }
}

// Renders `glyph` (consumed) and blits it with its pen origin at (penX, baseline).
void DrawGlyph(FT_Glyph glyph, int penX, int baseline, std::vector<std::uint8_t>* map, int width, int height) {
    // With destroy set to 1, FT_Glyph_To_Bitmap replaces glyph with its bitmap glyph, so the one
    // FT_Done_Glyph frees whichever glyph is held; bitmap->top counts upward from the baseline,
    // hence baseline - top.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        Blit(bitmap->bitmap, penX + bitmap->left, baseline - bitmap->top, map, width, height);
    }
    FT_Done_Glyph(glyph);
}

// Sums the whole-pixel advances of the glyphs that load; characters that fail to load add nothing,
// as in DrawLines, which also skips them.
int LineAdvance(FT_Face face, const std::u32string& line) {
    int advance = 0;
    for (char32_t c : line) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += static_cast<int>(face->glyph->advance.x / Fixed26Dot6);
    }
    return advance;
}

bool DrawLines(FT_Face face, FT_Stroker stroker, const std::vector<std::u32string>& lines, CoverageMaps* maps) {
    const int ascent = static_cast<int>(face->size->metrics.ascender / Fixed26Dot6);
    const int lineHeight = static_cast<int>(face->size->metrics.height / Fixed26Dot6);
    int widest = 0;
    for (const std::u32string& line : lines) widest = std::max(widest, LineAdvance(face, line));
    // The maps are the widest line plus Margin on each side, and the line count times the line
    // height plus two margins; for example, two lines of height 30 with the widest at 200 give
    // 212x72.
    maps->width = widest + 2 * Margin;
    maps->height = lineHeight * static_cast<int>(lines.size()) + 2 * Margin;
    maps->fill.assign(static_cast<std::size_t>(maps->width) * maps->height, 0);
    // The stroke map starts as an all-zero copy of the fill map, at the same size.
    maps->stroke = maps->fill;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line is centred within the widest line.
        int penX = (maps->width - LineAdvance(face, lines[i])) / 2;
        const int baseline = Margin + static_cast<int>(i) * lineHeight + ascent;
        for (char32_t c : lines[i]) {
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
            FT_Glyph fill = nullptr;
            FT_Glyph stroke = nullptr;
            if (FT_Get_Glyph(face->glyph, &fill) != 0) return false;
            // The outline is drawn from a copy because FT_Glyph_StrokeBorder replaces the glyph it
            // is given (destroy 1); inside set to 0 asks for the outer border.
            if (FT_Glyph_Copy(fill, &stroke) == 0 && FT_Glyph_StrokeBorder(&stroke, stroker, 0, 1) == 0)
                DrawGlyph(stroke, penX, baseline, &maps->stroke, maps->width, maps->height);
            DrawGlyph(fill, penX, baseline, &maps->fill, maps->width, maps->height);
            // face->glyph still holds the glyph loaded for c, so its advance moves the pen for the
            // next character.
            penX += static_cast<int>(face->glyph->advance.x / Fixed26Dot6);
        }
    }
    return true;
}

// The fill thresholds are tested first, so outline only shows where the fill is below
// EdgeCoverage; for example, fill 100 with stroke 255 gives RoleEdge.
PixelRole RoleOf(std::uint8_t fill, std::uint8_t stroke) {
    if (fill >= TextCoverage) return RoleText;
    if (fill >= EdgeCoverage) return RoleEdge;
    if (stroke >= OutlineCoverage) return RoleOutline;
    return RoleBackground;
}

}  // namespace

bool RenderOtherPicture(const std::vector<std::string>& lines, const OtherRendering& rendering,
                        IndexedBitmap* picture) {
    // The library, face and stroker are created for each picture and released before the
    // conversion, whether drawing succeeded or not.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    CoverageMaps maps;
    bool drawn = FT_New_Face(library, rendering.fontPath.c_str(), 0, &face) == 0 &&
                 FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(rendering.pixelSize)) == 0 &&
                 FT_Stroker_New(library, &stroker) == 0;
    if (drawn) {
        FT_Stroker_Set(stroker, rendering.outlinePixels * Fixed26Dot6, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        std::vector<std::u32string> decoded;
        for (const std::string& line : lines) decoded.push_back(DecodeUtf8(line));
        drawn = DrawLines(face, stroker, decoded, &maps);
    }
    if (stroker != nullptr) FT_Stroker_Done(stroker);
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!drawn) return false;

    picture->width = maps.width;
    picture->height = maps.height;
    picture->pixels.assign(PixelCount(maps.width, maps.height), 0);
    for (std::size_t at = 0; at < picture->pixels.size(); ++at) {
        // Each pixel's role picks its palette index through indexOf; the index is kept to 0..3 and
        // stored in the byte's top two bits, so index 2 becomes 0x80.
        const std::uint8_t index = rendering.indexOf[RoleOf(maps.fill[at], maps.stroke[at])] & 3;
        picture->pixels[at] = static_cast<std::uint8_t>(index << 6);
    }
    return true;
}

bool WriteOtherSup(const std::string& path, const std::vector<OtherSubtitle>& subtitles,
                   const OtherRendering& rendering) {
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfWrite);
    if (!IsDataFileOpen(&file)) return false;
    const FrameSize frame{FrameWidth, FrameHeight};
    for (const OtherSubtitle& subtitle : subtitles) {
        IndexedBitmap picture;
        if (!RenderOtherPicture(subtitle.lines, rendering, &picture)) return false;
        SubtitleBlock block;
        // The first header shows the picture at startTicks; the second, built with no picture, is
        // given durationTicks.
        block.headers.assign(2, ControlHeader{});
        block.headerCount = 2;
        block.startTime = subtitle.startTicks;
        const int onTop = rendering.onTop ? 1 : 0;
        if (BuildControlHeader(&picture, frame, onTop, Indent, 0, rendering.palette, rendering.alpha,
                               &block.headers[0]) != UnitStatus::Ok)
            return false;
        // forced is set after BuildControlHeader, so it replaces whatever value that call left.
        block.headers[0].forced = subtitle.forced;
        BuildControlHeader(nullptr, frame, onTop, Indent, static_cast<std::int32_t>(subtitle.durationTicks),
                           rendering.palette, rendering.alpha, &block.headers[1]);
        if (WriteSubtitleBlock(&file, &block) != UnitStatus::Ok) return false;
    }
    // Success also needs the close to report Ok.
    return CloseDataFile(&file) == DataFileStatus::Ok;
}

}  // namespace ostrel::tools
