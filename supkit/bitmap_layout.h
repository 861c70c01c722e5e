// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of bitmap files: the file header, the 40-byte info header, the
// colour table and the rows, stored bottom-up and padded to a multiple of 4
// bytes. Only the bitmap reader (encoder/bitmap_file.cpp) and the bitmap
// writer (supkit/bitmap_writer.cpp) work in this layout; the pictures they
// take and give are IndexedBitmap records, and the writer's callers give it
// no more than a colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr std::uint16_t BitmapFileType = 0x4D42;  // "BM" read little-endian
constexpr std::uint32_t BiRgb = 0;        // uncompressed pixels
constexpr std::uint32_t BiBitfields = 3;  // pixels with bit-field masks
constexpr std::size_t BitmapInfoHeaderSize = 40;
constexpr std::size_t BitmapFileHeaderSize = 14;
constexpr std::size_t RgbQuadSize = 4;

// The 40-byte info header of a bitmap, field for field.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows stored bottom-up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// One colour-table entry, in file order.
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// Row stride of an 8-bit picture: width rounded up to a multiple of 4 (0 for
// widths of 0 or less).
std::int32_t BitmapStride(std::int32_t width);

// Little-endian fields of bitmap files.
void PutLittle16(std::uint8_t* at, std::uint32_t value);
void PutLittle32(std::uint8_t* at, std::uint32_t value);
std::uint16_t GetLittle16(const std::uint8_t* at);
std::uint32_t GetLittle32(const std::uint8_t* at);

// Packs the info header into its 40-byte little-endian file form.
std::array<std::uint8_t, BitmapInfoHeaderSize> PackBitmapInfoHeader(const BitmapInfoHeader& header);

// Unpacks the 40-byte little-endian file form of an info header (a null
// pointer gives an all-zero header).
BitmapInfoHeader UnpackBitmapInfoHeader(const std::uint8_t* bytes);

}  // namespace ostrel
