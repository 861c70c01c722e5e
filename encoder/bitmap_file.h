// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap files of the encoder: external bitmaps loaded as grey pictures,
// and grey pictures dumped as 8-bit grey-scale bitmap files.
#pragma once

#include <cstdint>
#include <span>

#include "supkit/indexed_bitmap.h"

namespace ostrel {

// Result codes of LoadBitmapFile and SaveBitmapFile.
constexpr int BitmapOk = 0;
constexpr int BitmapCannotOpen = 1;
constexpr int BitmapShortRead = 2;
constexpr int BitmapShortWrite = 3;
constexpr int BitmapNoMemory = 5;  // a PNG reader that could not start; sizes are checked before allocating
constexpr int BitmapNotSupported = 10;

// The largest width or height of a picture file the encoder loads.
constexpr std::int32_t MaxPictureDimension = 16384;

// Loads a bitmap file of 1, 4, 8, 15, 16, 24 or 32 bits per pixel as 8-bit
// grey levels into `picture`, rows top-down. Returns BitmapOk, or a failure
// code with `picture` empty.
int LoadBitmapFile(const char* path, IndexedBitmap* picture);

// LoadBitmapFile on the bytes of a bitmap file in memory.
int LoadBitmapBytes(std::span<const std::uint8_t> bytes, IndexedBitmap* picture);

// Writes the picture as an 8-bit bitmap file with a grey-ramp colour table
// (see WriteBitmapFile).
int SaveBitmapFile(const IndexedBitmap& picture, const char* path);

}  // namespace ostrel
