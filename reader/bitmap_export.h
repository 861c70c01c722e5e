// SPDX-License-Identifier: GPL-3.0-or-later
// Export of decoded sub-pictures (colour indices 0..3) as 8-bit bitmap files
// under a fixed grey palette.
#pragma once

#include <array>
#include <string>

#include "frontend/output_gate.h"
#include "supkit/bitmap_layout.h"
#include "supkit/bitmap_writer.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

// The greys under which colour indices 0..3 are shown.
extern const std::array<RgbQuad, 4> ExportPalette;

// The picture file of the block (or display set) numbered `number` (from 1)
// of an input whose path without extension is `stem`: "<stem>_NNNNNN" and
// the extension (".png").
std::string BlockPicturePath(const std::string& stem, int number, const char* extension);

// The bitmap file of the block numbered `number`: "<stem>_NNNNNN.bmp".
std::string BlockBitmapPath(const std::string& stem, int number);

// The bitmap of a page's block numbered `number`, apart from the decoder's
// editable bitmaps: "<stem>_page_NNNNNN" and the extension.
std::string PagePicturePath(const std::string& stem, int number, const char* extension);

// Writes the picture (colour indices 0..3) as the output `path` of the
// input being worked on: an 8-bit bitmap file whose 256-entry colour table
// starts with the ExportPalette, the rest zero. Returns the name the gate
// gave it (`path`, or the next free name where a file that is no picture
// holds `path`); empty when it is refused or cannot be written (noted in
// `outcome`).
std::string SaveIndexedBitmap(const IndexedBitmap& picture, const std::string& path, OutputGate* gate,
                              FileOutcome* outcome);

}  // namespace ostrel
