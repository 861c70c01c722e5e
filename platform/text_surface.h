// SPDX-License-Identifier: GPL-3.0-or-later
// The text drawing surface: fonts chosen by face name, height, style and
// character set; lines of Unicode text measured and drawn white on black
// without antialiasing into an 8-bit grey buffer, shaped and ordered for
// every script; and the two ways of reading the drawn buffer back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::platform {

// Fonts are opened in a font engine, which owns them: a font stays valid
// until the engine is destroyed or ReleaseFonts empties it.
struct FontEngine;
struct FontEngineDeleter {
    void operator()(FontEngine* engine) const;
};
using FontEnginePtr = std::unique_ptr<FontEngine, FontEngineDeleter>;

// Creates a font engine. With an empty `fontFolder` it sees the fonts of the
// system's font configuration (with its family aliases); otherwise only the
// font files in that folder. Null when FreeType or fontconfig cannot start.
FontEnginePtr CreateFontEngine(const std::string& fontFolder = {});

// Forgets every font the engine has opened; fonts handed out before are
// invalid afterwards.
void ReleaseFonts(FontEngine* engine);

// How many fonts the engine holds open.
std::size_t OpenFontCount(const FontEngine* engine);

// What the caller asks of a font.
struct FontRequest {
    std::string faceName;
    std::int32_t height = 0;  // negative: em height in pixels; positive: cell height; 0: cell of 16
    std::int32_t weight = 0;  // 400 regular, 700 bold; 0 means regular
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;  // Windows character set, read as a language to cover
};

// An opened font; its layout is private to the surface code.
struct TextFont;

// A line's size as drawn: advance width and cell height in pixels.
struct TextExtent {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// An 8-bit grey drawing surface; rows top-down, `width` bytes each.
struct TextSurface {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> grey;
};

// The largest width or height a surface may have.
constexpr std::int32_t MaxSurfaceDimension = 16384;

// Opens the font for `request` in `engine`, or finds it among those the
// engine has opened. Null only when no font at all can be found.
const TextFont* OpenTextFont(FontEngine* engine, const FontRequest& request);

// The face fontconfig gave for a font: its family and style, and whether
// that family is the face name asked for (in any ASCII case).
struct TextFontFace {
    std::string family;
    std::string style;
    bool asked = false;
};
TextFontFace FaceOfTextFont(const TextFont* font);

// The reading order of a line: the paragraph direction, or taken from the
// line's first strong character.
enum class TextDirection { LeftToRight, RightToLeft, FromText };

// A stretch of a line drawn in one font (all of one line's fonts come from
// one engine). A line is one or more pieces; its cell is as high as its
// fonts need: the largest ascent above the baseline and the largest descent
// below it.
struct TextPiece {
    std::u32string_view text;
    const TextFont* font = nullptr;
};

// Measures one line as DrawTextLine draws it; pieces without a font add
// nothing, and a line without any font measures 0 x 0.
TextExtent MeasureTextLine(std::span<const TextPiece> line, TextDirection direction);

// A line in one font, in a left-to-right or right-to-left paragraph.
TextExtent MeasureTextLine(const TextFont* font, std::u32string_view text, bool rightToLeft);

// Makes `surface` width x height, every pixel 0, reusing its buffer. Sizes
// that are negative or above MaxSurfaceDimension give an empty surface;
// returns false then.
bool ResetTextSurface(TextSurface* surface, std::int32_t width, std::int32_t height);

// Draws one line in white (255), its cell's top-left corner at (x, y) and its
// baseline at y + ascent, clipped to the surface. The cell is filled black
// first. Each piece is drawn with its own font, underline and strike-out
// included; bidirectional reordering runs over the whole line.
void DrawTextLine(TextSurface* surface, std::int32_t x, std::int32_t y, std::span<const TextPiece> line,
                  TextDirection direction);

// A line in one font, in a left-to-right or right-to-left paragraph.
void DrawTextLine(TextSurface* surface, const TextFont* font, std::int32_t x, std::int32_t y,
                  std::u32string_view text, bool rightToLeft);

// The block read: the surface's grey bytes, rows top-down (null if empty).
const std::uint8_t* TextSurfaceGrey(const TextSurface& surface);

// The per-pixel read: the colour at (x, y) as 0x00BBGGRR, 0 outside.
std::uint32_t TextSurfacePixel(const TextSurface& surface, std::int32_t x, std::int32_t y);

// How many characters of `text` neither the font nor any fallback face can
// draw (each would show as an empty box). Controls count as drawable.
std::int32_t CountMissingGlyphs(const TextFont* font, std::u32string_view text);

}  // namespace ostrel::platform
