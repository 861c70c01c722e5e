// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files that a subtitle names in place of text: one loader that
// takes a Windows bitmap or a PNG file, told apart by the file's first
// bytes, and gives the encoder's 8-bit grey picture either way; and a
// PNG file's own colours for a PGS stream.
#pragma once

#include "encoder/bitmap_file.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

// Loads the picture at `path` into `picture` as grey levels, rows top-down.
// A PNG goes through the same grey reduction as a bitmap, (red + green +
// blue) / 3, and a pixel whose alpha is below one half is background (0).
// Fails as LoadBitmapFile does, with `picture` empty.
BitmapFileResult LoadPictureFile(const char* path, IndexedBitmap* picture);

// True when the file at `path` begins with the PNG signature.
bool IsPngFile(const char* path);

// Loads a PNG file's colours and alpha as they are (for a PGS stream).
BitmapFileResult LoadPngColours(const char* path, RgbaPicture* picture);

}  // namespace ostrel
