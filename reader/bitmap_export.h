// SPDX-License-Identifier: GPL-3.0-or-later
// Export of decoded sub-pictures (colour indices 0..3) as 8-bit bitmap files
// under a fixed grey palette.
#pragma once

#include <array>
#include <string>

#include "supkit/bitmap_layout.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

constexpr int SaveBitmapFailed = 10;

// The greys under which colour indices 0..3 are shown.
extern const std::array<RgbQuad, 4> ExportPalette;

// The picture file of the block (or display set) numbered `number` (from 1)
// of an input whose path without extension is `stem`: "<stem>_NNNNNN" and
// the extension (".png").
std::string BlockPicturePath(const std::string& stem, int number, const char* extension);

// The bitmap file of the block numbered `number`: "<stem>_NNNNNN.bmp".
std::string BlockBitmapPath(const std::string& stem, int number);

// Writes the picture (colour indices 0..3) as an 8-bit bitmap file whose
// 256-entry colour table starts with the ExportPalette, the rest zero.
// Returns 0, or 10 on any failure.
int SaveIndexedBitmap(const IndexedBitmap& picture, const char* path);

}  // namespace ostrel
