// SPDX-License-Identifier: GPL-3.0-or-later
// Font choice for the text surface: the font engine that owns FreeType, a
// fontconfig configuration and every font opened through it; the records of
// an opened font, the face fontconfig matches to a request, opened with
// FreeType at the requested size with any style it must synthesise, the
// font's cell, underline and strike-out metrics, and fallback faces for
// characters the chosen face lacks. Internal to platform/.
#pragma once

#include "platform/text_surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostrel::platform {

constexpr FT_Pos OnePixel = 64;  // 26.6 fixed point
constexpr FT_Int32 GlyphLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;

// Rounds a 26.6 value to whole pixels.
inline std::int32_t RoundPixels(FT_Pos value) {
    return static_cast<std::int32_t>((value + OnePixel / 2) >> 6);
}

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct HbFontCloser {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbBufferCloser {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
struct FtLibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FcConfigCloser {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// One rendered glyph: ink bytes (0 or 1), placed relative to the pen on the baseline.
struct GlyphBitmap {
    std::int32_t left = 0;
    std::int32_t top = 0;  // rows above the baseline
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> ink;
};

// One opened face file at the font's size, with its synthesised styles.
struct FaceSlot {
    std::string file;
    int index = 0;
    std::unique_ptr<FT_FaceRec_, FaceCloser> face;
    std::unique_ptr<hb_font_t, HbFontCloser> shaper;
    bool embolden = false;
    bool oblique = false;
    FT_Pos boldAdvance = 0;  // 26.6 added to each advance of a synthesised bold
    std::unordered_map<std::uint32_t, GlyphBitmap> glyphs;
};

struct TextFont;

// One glyph of a shaped line: font, face slot, glyph index, pen position (26.6).
struct PlacedGlyph {
    const TextFont* font = nullptr;
    std::size_t face = 0;
    std::uint32_t glyph = 0;
    FT_Pos x = 0;
    FT_Pos y = 0;  // up from the baseline
};

// A stretch of the drawn line in one font, from pen x0 to x1 (26.6), which
// its underline and strike-out span.
struct FontSpan {
    const TextFont* font = nullptr;
    FT_Pos x0 = 0;
    FT_Pos x1 = 0;
};

// A line shaped in visual order; `pieces` and `direction` say what it was made from.
struct ShapedLine {
    std::vector<std::pair<std::u32string, const TextFont*>> pieces;
    TextDirection direction = TextDirection::LeftToRight;
    std::vector<PlacedGlyph> glyphs;
    std::vector<FontSpan> spans;
    FT_Pos advance = 0;
    std::int32_t ascent = 0;      // the line's baseline below the cell's top
    std::int32_t cellHeight = 0;
};

// A horizontal stroke (underline, strike-out): top row below the baseline.
struct Stroke {
    std::int32_t top = 0;
    std::int32_t thickness = 0;
};

// An opened font, with its faces and their rendered glyphs.
struct TextFont {
    FontEngine* engine = nullptr;  // the engine that owns the font
    FontRequest request;
    std::string language;  // fontconfig / HarfBuzz language of the character set
    TextFontFace face;     // the family and style fontconfig matched to the request
    FT_F26Dot6 emSize = 0;
    std::int32_t ascent = 0;
    std::int32_t cellHeight = 0;
    Stroke underline;
    Stroke strikeOut;
    std::vector<std::unique_ptr<FaceSlot>> faces;  // the chosen face first, then fallbacks
    std::unordered_map<char32_t, std::size_t> fallbackOf;
};

// FreeType, the fontconfig configuration fonts are chosen from, the fonts
// opened (keyed by their request) and the few most recent shaped lines.
// Members are destroyed from the last up: lines, fonts, then the libraries.
struct FontEngine {
    std::unique_ptr<FT_LibraryRec_, FtLibraryCloser> library;
    std::unique_ptr<FcConfig, FcConfigCloser> config;
    std::unique_ptr<hb_buffer_t, HbBufferCloser> shapingBuffer;
    std::map<std::string, std::unique_ptr<TextFont>> fonts;
    std::list<ShapedLine> recentLines;  // most recent first
};

// Whether the face has a glyph for `ch`.
inline bool FaceHasChar(const FaceSlot& slot, char32_t ch) {
    return FT_Get_Char_Index(slot.face.get(), ch) != 0;
}

// Controls and format characters (bidi marks, joiners) go with their neighbours.
bool IsInvisible(char32_t ch);

// The face that draws `ch`: the chosen face, else a fallback face (0 when none has it).
std::size_t FaceForChar(TextFont* font, char32_t ch);

}  // namespace ostrel::platform
