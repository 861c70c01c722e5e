// SPDX-License-Identifier: GPL-3.0-or-later
// Writes 8-bit pictures as bitmap files (layout in the header).
#include "supkit/bitmap_writer.h"

#include <cstring>
#include <limits>
#include <vector>


namespace ostrel {
namespace {

constexpr std::uint16_t OnePlane = 1;
constexpr std::uint16_t EightBitsPerPixel = 8;
// Pixel rows start after both headers and the full 256-entry table: 14 + 40 + 256 * 4 = 1078
// bytes.
constexpr std::size_t PixelOffset = BitmapFileHeaderSize + BitmapInfoHeaderSize + BitmapTableEntries * RgbQuadSize;

// The info header of an 8-bit picture of the given size, rows bottom-up.
BitmapInfoHeader InfoHeaderOf(std::int32_t width, std::int32_t height, std::uint32_t imageSize) {
    BitmapInfoHeader header;
    header.biSize = BitmapInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = OnePlane;
    header.biBitCount = EightBitsPerPixel;
    header.biCompression = BiRgb;
    header.biSizeImage = imageSize;
    return header;
}

// The whole file: headers, colour table and the picture's rows, last row first.
std::vector<std::uint8_t> FileBytes(const IndexedBitmap& picture, std::size_t stride, std::span<const RgbQuad> table) {
    const std::size_t imageSize = stride * static_cast<std::size_t>(picture.height);
    // Headers and table start as zeros, so bfReserved, the unused table entries and the info
    // fields that InfoHeaderOf leaves at 0 need no writing.
    std::vector<std::uint8_t> file(PixelOffset, 0);
    // Reserving the whole file size at once keeps the row inserts below from reallocating.
    file.reserve(PixelOffset + imageSize);
    PutLittle16(&file[0], BitmapFileType);
    // Example: width 5 and height 3 give stride 8, 24 image bytes and a file size of 1078 + 24 =
    // 1102.
    PutLittle32(&file[2], static_cast<std::uint32_t>(PixelOffset + imageSize));
    PutLittle32(&file[10], static_cast<std::uint32_t>(PixelOffset));
    const auto info = PackBitmapInfoHeader(
        InfoHeaderOf(picture.width, picture.height, static_cast<std::uint32_t>(imageSize)));
    std::memcpy(&file[BitmapFileHeaderSize], info.data(), info.size());
    std::uint8_t* entries = &file[BitmapFileHeaderSize + BitmapInfoHeaderSize];
    // A table of more than 256 entries is cut at 256; a shorter one leaves the remaining entries
    // zero.
    for (std::size_t i = 0; i < table.size() && i < BitmapTableEntries; ++i) {
        entries[i * RgbQuadSize + 0] = table[i].blue;
        entries[i * RgbQuadSize + 1] = table[i].green;
        entries[i * RgbQuadSize + 2] = table[i].red;
        entries[i * RgbQuadSize + 3] = table[i].reserved;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    // Rows go bottom-up, as a positive biHeight states, so the picture's last row is written
    // first.
    for (std::int32_t y = picture.height - 1; y >= 0; --y) {
        file.insert(file.end(), picture.Row(y), picture.Row(y) + width);
        // Each row is padded with zeros from width to stride, for example 3 bytes when the width
        // is 5.
        file.insert(file.end(), stride - width, 0);
    }
    return file;
}

}  // namespace

BitmapWriteResult MakeBitmapFile(const IndexedBitmap& picture, std::span<const RgbQuad> table,
                                 std::vector<std::uint8_t>* bytes) {
    // The output is cleared first, so a rejected picture leaves it empty.
    bytes->clear();
    const std::size_t pixelCount = PixelCount(picture.width, picture.height);
    // Rejects a picture whose pixel vector is shorter than the count PixelCount gives, before any
    // row is copied.
    if (pixelCount == 0 || picture.pixels.size() < pixelCount) return BitmapWriteResult::ShortBuffer;
    const auto stride = static_cast<std::size_t>(BitmapStride(picture.width));
    // Sizes are 32-bit fields of the file.
    if (stride == 0 || stride * static_cast<std::size_t>(picture.height) >
                           std::numeric_limits<std::uint32_t>::max() - PixelOffset)
        return BitmapWriteResult::ShortBuffer;
    *bytes = FileBytes(picture, stride, table);
    return BitmapWriteResult::Ok;
}

}  // namespace ostrel
