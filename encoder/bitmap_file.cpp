// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap files of the encoder: reading external bitmaps of any common
// uncompressed depth as 8-bit grey pictures (the file's bottom-up, padded
// rows become top-down rows here), and dumping grey pictures as 8-bit bitmap
// files with a grey-ramp colour table.
#include "encoder/bitmap_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "platform/file_io.h"
#include "supkit/bitmap_layout.h"
#include "supkit/bitmap_writer.h"
#include "supkit/video_colour.h"

namespace ostrel {
namespace {

using platform::FileHandle;

constexpr std::size_t GreyRampEntries = 256;
constexpr std::size_t SkipChunkSize = 4096;
constexpr unsigned FiveBitMask = 0x1F;
constexpr unsigned FiveBitMax = 31;
constexpr unsigned ByteMax = 255;
constexpr std::size_t BitsPerByte = 8;
constexpr std::size_t RowAlignment = 4;  // file rows are padded to a multiple of 4 bytes

// Sequential reads from an open file, or from bytes in memory when no file
// is given.
struct ReadCursor {
    FileHandle file = platform::InvalidFile;
    std::span<const std::uint8_t> bytes;
    std::int64_t offset = 0;
};

std::int64_t SizeOf(const ReadCursor& in) {
    if (in.file == platform::InvalidFile) return static_cast<std::int64_t>(in.bytes.size());
    return platform::FileSizeOf(in.file);
}

std::int64_t ReadAt(const ReadCursor& in, void* buffer, std::size_t count) {
    if (in.file != platform::InvalidFile) return platform::ReadFileAt(in.file, in.offset, buffer, count);
    const std::size_t from = std::min(static_cast<std::size_t>(in.offset), in.bytes.size());
    const std::size_t got = std::min(count, in.bytes.size() - from);
    if (got > 0) std::memcpy(buffer, in.bytes.data() + from, got);
    return static_cast<std::int64_t>(got);
}

// Reads exactly `count` bytes; false when the read comes back short.
bool ReadExactly(ReadCursor& in, void* buffer, std::size_t count) {
    const std::int64_t got = ReadAt(in, buffer, count);
    if (got < 0 || static_cast<std::size_t>(got) != count) return false;
    in.offset += got;
    return true;
}

// Reads past `count` bytes, in chunks; false when the file ends first.
bool SkipBytes(ReadCursor& in, std::uint32_t count) {
    std::uint8_t scratch[SkipChunkSize];
    while (count > 0) {
        const std::size_t step = std::min<std::size_t>(count, SkipChunkSize);
        if (!ReadExactly(in, scratch, step)) return false;
        count -= static_cast<std::uint32_t>(step);
    }
    return true;
}

unsigned WidenFiveBits(unsigned component) {
    return component * ByteMax / FiveBitMax;
}

// How one depth stores its pixels: colour-table entries (0 for direct colour)
// and bits each pixel takes in a file row (15-bit pixels take a 16-bit word).
struct PixelFormat {
    bool supported = false;
    std::size_t tableEntries = 0;
    unsigned storedBits = 0;
};

PixelFormat PixelFormatOf(std::uint16_t bitCount) {
    switch (bitCount) {
        case 1: return {true, 2, 1};
        case 4: return {true, 16, 4};
        case 8: return {true, 256, 8};
        case 15: return {true, 0, 16};
        case 16: return {true, 0, 16};
        case 24: return {true, 0, 24};
        case 32: return {true, 0, 32};
        default: return {};
    }
}

// Width and height must be positive and no larger than MaxPictureDimension, so
// that every size derived from them fits comfortably in 32 bits.
bool HasSupportedSize(const BitmapInfoHeader& header) {
    return header.biWidth > 0 && header.biHeight > 0 && header.biWidth <= MaxPictureDimension &&
           header.biHeight <= MaxPictureDimension;
}

// Length of one file row: the pixels' bytes rounded up to a multiple of 4.
std::size_t FileRowLength(std::int32_t width, unsigned storedBits) {
    const std::size_t bytes = (static_cast<std::size_t>(width) * storedBits + BitsPerByte - 1) / BitsPerByte;
    return (bytes + RowAlignment - 1) / RowAlignment * RowAlignment;
}

// True unless the file is known to end before `count` more bytes.
bool FileHolds(const ReadCursor& in, std::size_t count) {
    const std::int64_t size = SizeOf(in);
    return size < 0 || static_cast<std::uint64_t>(size - std::min(size, in.offset)) >= count;
}

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Reads the colour table (blue, green, red, reserved per entry).
bool ReadColourTable(ReadCursor& in, std::size_t entries, std::vector<Rgb>& colours) {
    std::vector<std::uint8_t> table(entries * RgbQuadSize);
    if (!ReadExactly(in, table.data(), table.size())) return false;
    colours.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = &table[i * RgbQuadSize];
        colours[i] = Rgb{entry[2], entry[1], entry[0]};
    }
    return true;
}

// Pixels of 1, 4 or 8 bits, most significant bits first in each byte.
void DecodeIndexedRow(const std::uint8_t* row, std::int32_t width, unsigned bits, const std::vector<Rgb>& colours,
                      Rgb* out) {
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::size_t bitOffset = static_cast<std::size_t>(x) * bits;
        const auto shift = static_cast<unsigned>(BitsPerByte - bits - bitOffset % BitsPerByte);
        out[x] = colours[(row[bitOffset / BitsPerByte] >> shift) & mask];
    }
}

// 16-bit little-endian words: blue bits 0-4, green 5-9, red 10-14, bit 15 unused.
void DecodeFiveBitRow(const std::uint8_t* row, std::int32_t width, Rgb* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const unsigned word = GetLittle16(row + 2 * static_cast<std::size_t>(x));
        out[x] = Rgb{static_cast<std::uint8_t>(WidenFiveBits((word >> 10) & FiveBitMask)),
                     static_cast<std::uint8_t>(WidenFiveBits((word >> 5) & FiveBitMask)),
                     static_cast<std::uint8_t>(WidenFiveBits(word & FiveBitMask))};
    }
}

// Bytes blue, green, red per pixel, then `pixelBytes - 3` ignored bytes.
void DecodeTrueColourRow(const std::uint8_t* row, std::int32_t width, std::size_t pixelBytes, Rgb* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* pixel = row + pixelBytes * static_cast<std::size_t>(x);
        out[x] = Rgb{pixel[2], pixel[1], pixel[0]};
    }
}

void DecodeRow(const std::uint8_t* row, std::int32_t width, const PixelFormat& format, const std::vector<Rgb>& colours,
               Rgb* out) {
    if (format.tableEntries > 0) {
        DecodeIndexedRow(row, width, format.storedBits, colours, out);
    } else if (format.storedBits == 16) {
        DecodeFiveBitRow(row, width, out);
    } else {
        DecodeTrueColourRow(row, width, format.storedBits / BitsPerByte, out);
    }
}

// Reads a bitmap file: `size` once with its width and height (it makes the
// picture the rows go into), then `row` for every row from the bottom up,
// with its colours. Nothing is handed on before the header is checked.
// File layout:
//   0  2  bfType "BM"            10  4  bfOffBits (not consulted)
//   2  4  bfSize (not consulted) 14 40  BITMAPINFOHEADER, then biSize - 40 more
//   6  4  reserved                      bytes, the colour table and the rows
template <class Size, class Row>
BitmapFileResult ReadBitmap(ReadCursor in, Size&& size, Row&& putRow) {
    std::uint8_t fileHeader[BitmapFileHeaderSize];
    if (!ReadExactly(in, fileHeader, sizeof fileHeader)) return BitmapFileResult::ShortRead;
    if (GetLittle16(fileHeader) != BitmapFileType) return BitmapFileResult::NotSupported;

    std::uint8_t infoHeader[BitmapInfoHeaderSize];
    if (!ReadExactly(in, infoHeader, sizeof infoHeader)) return BitmapFileResult::ShortRead;
    const BitmapInfoHeader header = UnpackBitmapInfoHeader(infoHeader);
    if (header.biCompression != BiRgb) return BitmapFileResult::NotSupported;
    // A header that claims to be shorter than its fixed part has no sensible
    // end; treat it as running past the end of the file.
    if (header.biSize < BitmapInfoHeaderSize) return BitmapFileResult::ShortRead;
    if (!SkipBytes(in, header.biSize - BitmapInfoHeaderSize)) return BitmapFileResult::ShortRead;

    if (!HasSupportedSize(header)) return BitmapFileResult::NotSupported;
    const PixelFormat format = PixelFormatOf(header.biBitCount);
    if (!format.supported) return BitmapFileResult::NotSupported;

    const std::int32_t width = header.biWidth;
    const std::int32_t height = header.biHeight;
    const std::size_t rowLength = FileRowLength(width, format.storedBits);
    // Refuse a file too short for its table and rows before allocating for it.
    if (!FileHolds(in, format.tableEntries * RgbQuadSize + rowLength * static_cast<std::size_t>(height)))
        return BitmapFileResult::ShortRead;

    size(width, height);
    std::vector<std::uint8_t> row(rowLength, 0);
    std::vector<Rgb> colours;
    std::vector<Rgb> decoded(static_cast<std::size_t>(width));
    if (format.tableEntries > 0 && !ReadColourTable(in, format.tableEntries, colours))
        return BitmapFileResult::ShortRead;
    // The file holds the bottom row first.
    for (std::int32_t y = height - 1; y >= 0; --y) {
        if (!ReadExactly(in, row.data(), rowLength)) return BitmapFileResult::ShortRead;
        DecodeRow(row.data(), width, format, colours, decoded.data());
        putRow(y, decoded.data());
    }
    return BitmapFileResult::Ok;
}

// Reads a bitmap file as the grey picture `picture` (left alone on failure).
BitmapFileResult ReadGreyBitmap(ReadCursor in, IndexedBitmap* picture) {
    IndexedBitmap grey;
    const BitmapFileResult result = ReadBitmap(
        in,
        [&](std::int32_t width, std::int32_t height) {
            grey = IndexedBitmap{width, height, std::vector<std::uint8_t>(PixelCount(width, height), 0)};
        },
        [&](std::int32_t y, const Rgb* colours) {
            std::uint8_t* out = grey.Row(y);
            for (std::int32_t x = 0; x < grey.width; ++x)
                out[x] = GreyLevel(colours[x].red, colours[x].green, colours[x].blue);
        });
    if (result == BitmapFileResult::Ok) *picture = std::move(grey);
    return result;
}

}  // namespace

BitmapFileResult LoadBitmapFile(const char* path, IndexedBitmap* picture) {
    if (picture == nullptr) return BitmapFileResult::CannotOpen;
    *picture = IndexedBitmap{};
    const FileHandle file = platform::OpenExistingFile(path, false);
    if (file == platform::InvalidFile) return BitmapFileResult::CannotOpen;
    const platform::FileCloser closer(file);
    ReadCursor in;
    in.file = file;
    return ReadGreyBitmap(in, picture);
}

BitmapFileResult LoadBitmapColours(const char* path, RgbaPicture* picture) {
    const FileHandle file = platform::OpenExistingFile(path, false);
    if (file == platform::InvalidFile) return BitmapFileResult::CannotOpen;
    const platform::FileCloser closer(file);
    ReadCursor in;
    in.file = file;
    RgbaPicture colours;
    const BitmapFileResult result = ReadBitmap(
        in,
        [&](std::int32_t width, std::int32_t height) {
            colours = RgbaPicture{width, height, std::vector<std::uint8_t>(PixelCount(width, height) * 4, 0)};
        },
        [&](std::int32_t y, const Rgb* row) {
            std::uint8_t* out = colours.rgba.data() + PixelCount(colours.width, y) * 4;
            for (std::int32_t x = 0; x < colours.width; ++x, out += 4) {
                out[0] = row[x].red;
                out[1] = row[x].green;
                out[2] = row[x].blue;
                out[3] = 255;
            }
        });
    if (result == BitmapFileResult::Ok) *picture = std::move(colours);
    return result;
}

BitmapFileResult LoadBitmapBytes(std::span<const std::uint8_t> bytes, IndexedBitmap* picture) {
    if (picture == nullptr) return BitmapFileResult::CannotOpen;
    *picture = IndexedBitmap{};
    ReadCursor in;
    in.bytes = bytes;
    return ReadGreyBitmap(in, picture);
}

BitmapFileResult SaveBitmapFile(const IndexedBitmap& picture, std::vector<std::uint8_t>* bytes) {
    // The saved picture carries a grey ramp: entry i is blue i, green i, red i.
    std::array<RgbQuad, GreyRampEntries> ramp;
    for (std::size_t i = 0; i < GreyRampEntries; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        ramp[i] = RgbQuad{level, level, level, 0};
    }
    return MakeBitmapFile(picture, ramp, bytes) == BitmapWriteResult::Ok ? BitmapFileResult::Ok
                                                                        : BitmapFileResult::NotSupported;
}

}  // namespace ostrel
