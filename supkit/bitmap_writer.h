// The one writer of bitmap files: an 8-bit (or smaller) indexed picture with
// its colour table, as the decoding programs export pictures and as the
// encoder dumps what it drew.
#pragma once

#include <cstdint>
#include <span>

#include "supkit/indexed_bitmap.h"

namespace ostrel {

constexpr std::uint16_t BitmapFileType = 0x4D42;  // "BM" read little-endian
constexpr std::size_t RgbQuadSize = 4;

enum class BitmapWriteResult {
    Ok,
    ShortBuffer,   // the pixels hold fewer bytes than biSizeImage; nothing was touched
    CannotCreate,  // the file could not be created (nor opened, where that was allowed)
    ShortWrite,    // a write came back short
};

// Writes `path` as a bitmap file: the 14-byte file header, the picture's info
// header as held, a colour table of `tableEntries` entries (from `table`,
// zeros past its end), then biSizeImage bytes of pixels. An existing file is
// truncated; with `openExistingOnFailure`, a file that cannot be created is
// opened as it stands instead.
//   0  2  bfType "BM"
//   2  4  bfSize = 54 + 4 * tableEntries + biSizeImage
//   6  4  bfReserved1, bfReserved2 = 0
//  10  4  bfOffBits = 54 + 4 * tableEntries
//  14 40  BITMAPINFOHEADER
//  54  .  colour table (blue, green, red, reserved per entry), then the pixel rows
BitmapWriteResult WriteBitmapFile(const char* path, const IndexedBitmap& picture, std::span<const RgbQuad> table,
                                  std::size_t tableEntries, bool openExistingOnFailure = false);

}  // namespace ostrel
