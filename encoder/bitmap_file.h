// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap files of the encoder: external bitmaps loaded as grey pictures
// (or with their colours, for a PGS stream),
// and grey pictures dumped as 8-bit grey-scale bitmap files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "supkit/indexed_bitmap.h"

namespace ostrel {

// What loading or saving a picture file came to.
enum class BitmapFileResult {
    Ok,
    CannotOpen,    // the file cannot be opened (or created)
    ShortRead,     // the file ends before its picture does
    ShortWrite,    // a write came back short
    NoMemory,      // a PNG reader that could not start; sizes are checked before allocating
    NotSupported,  // not a picture file of a kind the encoder takes, or damaged
};

// A picture's colours: width * height pixels of red, green, blue and alpha.
struct RgbaPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The largest width or height of a picture file the encoder loads.
constexpr std::int32_t MaxPictureDimension = 16384;

// Loads a bitmap file of 1, 4, 8, 15, 16, 24 or 32 bits per pixel as 8-bit
// grey levels into `picture`, rows top-down; on a failure `picture` is left
// empty.
BitmapFileResult LoadBitmapFile(const char* path, IndexedBitmap* picture);

// The same file's colours as they are, every pixel opaque (for a PGS stream).
BitmapFileResult LoadBitmapColours(const char* path, RgbaPicture* picture);

// LoadBitmapFile on the bytes of a bitmap file in memory.
BitmapFileResult LoadBitmapBytes(std::span<const std::uint8_t> bytes, IndexedBitmap* picture);

// The bytes of an 8-bit bitmap file of the picture with a grey-ramp colour
// table (see MakeBitmapFile): Ok, or NotSupported for a picture without
// its rows.
BitmapFileResult SaveBitmapFile(const IndexedBitmap& picture, std::vector<std::uint8_t>* bytes);

}  // namespace ostrel
