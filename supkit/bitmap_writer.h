// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of bitmap files: an 8-bit picture with its colour table, as
// the decoding programs export pictures and as the encoder dumps what it
// drew. The top-down rows of the picture become the file's bottom-up,
// padded rows here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "supkit/bitmap_layout.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

constexpr std::size_t BitmapTableEntries = 256;  // colour-table entries of an 8-bit file

enum class BitmapWriteResult {
    Ok,
    ShortBuffer,   // the pixels do not hold the picture's rows (or a side is 0 or less)
};

// The bytes of an 8-bit bitmap file of the picture: the 14-byte file
// header, the 40-byte info header, a colour table of 256 entries (from
// `table`, zeros past its end), then the rows bottom-up, each padded with
// zeros to a multiple of 4 bytes.
//   0  2  bfType "BM"
//   2  4  bfSize = 54 + 4 * 256 + biSizeImage
//   6  4  bfReserved1, bfReserved2 = 0
//  10  4  bfOffBits = 54 + 4 * 256
//  14 40  BITMAPINFOHEADER: biSize 40, biWidth, biHeight (positive: bottom-up),
//         biPlanes 1, biBitCount 8, biCompression BI_RGB,
//         biSizeImage = stride x height, the rest 0
//  54  .  colour table (blue, green, red, reserved per entry), then the pixel rows
BitmapWriteResult MakeBitmapFile(const IndexedBitmap& picture, std::span<const RgbQuad> table,
                                 std::vector<std::uint8_t>* bytes);

}  // namespace ostrel
