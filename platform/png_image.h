// SPDX-License-Identifier: GPL-3.0-or-later
// PNG pictures through libpng: reading a file of any colour type, bit
// depth and interlacing as rows of 8-bit red, green, blue and alpha, and
// writing a picture in a chosen colour type, bit depth and interlacing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel::platform {

// The eight bytes every PNG file begins with.
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// True when `bytes` (at least 8 of them) begin with the PNG signature.
bool HasPngSignature(const std::uint8_t* bytes, std::size_t count);

enum class PngResult {
    Ok,
    CannotOpen,    // the file cannot be opened
    Truncated,     // the file ends before its picture does
    NoMemory,      // libpng could not make its working records
    NotSupported,  // not a PNG, damaged, or larger than the reader takes; to write: not a picture PNG can hold
};

// What the reader hands on: the size once, then every row top-down, each
// `width` pixels of red, green, blue and alpha bytes. Samples of 16 bits are
// scaled to 8 (v * 255 / 65535, rounded), samples of fewer bits widened to
// 0..255, palette entries looked up; a picture without alpha reads with
// alpha 255, and its transparency chunk, if any, gives the alpha of the
// entries or the colour it names. `size` may refuse the picture by
// returning another result than Ok, which the reader then returns.
struct PngRowSink {
    std::function<PngResult(std::int32_t width, std::int32_t height)> size;
    std::function<void(std::int32_t y, const std::uint8_t* rgba)> row;
};

// Reads the PNG file at `path`; pictures wider or taller than `maxDimension`
// are refused (NotSupported) before any row is read. Nothing is printed.
PngResult ReadPngImage(const char* path, std::int32_t maxDimension, const PngRowSink& sink);

enum class PngColourType { Grey, GreyAlpha, Palette, Rgb, Rgba };

// A picture to write. `samples` holds, row by row from the top, the pixel's
// channels in file order (grey; grey, alpha; index; red, green, blue; or red,
// green, blue, alpha), each below 2^bitDepth. The depth must be one PNG
// allows for the colour type.
struct PngPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PngColourType colourType = PngColourType::Grey;
    int bitDepth = 8;
    bool interlaced = false;  // Adam7
    std::vector<std::uint16_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue per entry
    std::vector<std::uint8_t> paletteAlpha;             // transparency of the first entries
    bool hasTransparentColour = false;                  // grey or RGB: one colour is transparent
    std::array<std::uint16_t, 3> transparentColour{};   // grey in [0], or red, green, blue
};


// Codes `picture` as the bytes of a PNG file into `bytes` (emptied first):
// Ok, or NotSupported, leaving it empty, for a picture PNG cannot hold.
PngResult EncodePngImage(const PngPicture& picture, std::vector<std::uint8_t>* bytes);

}  // namespace ostrel::platform
