// SPDX-License-Identifier: GPL-3.0-or-later
// Row stride of 8-bit bitmap files, their little-endian fields and the file
// form of the 40-byte info header.
#include "supkit/bitmap_layout.h"

#include <limits>

namespace ostrel {
namespace {

constexpr std::int32_t StrideAlignment = 4;
// Largest multiple of 4 in 32 bits (2147483644); a wider width would overflow when rounded up, so
// BitmapStride gives 0 for it.
constexpr std::int32_t MaxRoundableWidth =
    std::numeric_limits<std::int32_t>::max() / StrideAlignment * StrideAlignment;
constexpr unsigned BitsPerByte = 8;

}  // namespace

void PutLittle16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    // Only the low 16 bits of value are stored; the casts drop the rest.
    at[1] = static_cast<std::uint8_t>(value >> BitsPerByte);
}

void PutLittle32(std::uint8_t* at, std::uint32_t value) {
    PutLittle16(at, value);
    // The low half goes to at[0..1] and the high half to at[2..3], so 0x12345678 becomes 78 56 34
    // 12.
    PutLittle16(at + 2, value >> (2 * BitsPerByte));
}

std::uint16_t GetLittle16(const std::uint8_t* at) {
    // The bytes are promoted to int before the shift, so the result is at[0] + 256 * at[1].
    return static_cast<std::uint16_t>(at[0] | (at[1] << BitsPerByte));
}

std::uint32_t GetLittle32(const std::uint8_t* at) {
    return GetLittle16(at) | (static_cast<std::uint32_t>(GetLittle16(at + 2)) << (2 * BitsPerByte));
}

// Widths of 0 or less, and widths too large to round up in 32 bits, give 0.
std::int32_t BitmapStride(std::int32_t width) {
    if (width <= 0 || width > MaxRoundableWidth) return 0;
    // Example: width 5 gives (5 + 3) / 4 * 4 = 8, and width 8 stays 8.
    return (width + StrideAlignment - 1) / StrideAlignment * StrideAlignment;
}

// Info header layout (offset, size):
//   0 4 biSize          16 4 biCompression     32 4 biClrUsed
//   4 4 biWidth         20 4 biSizeImage       36 4 biClrImportant
//   8 4 biHeight        24 4 biXPelsPerMeter
//  12 2 biPlanes        28 4 biYPelsPerMeter
//  14 2 biBitCount
std::array<std::uint8_t, BitmapInfoHeaderSize> PackBitmapInfoHeader(const BitmapInfoHeader& header) {
    std::array<std::uint8_t, BitmapInfoHeaderSize> bytes{};
    PutLittle32(&bytes[0], header.biSize);
    // Signed fields are stored by their two's-complement bit pattern, so a negative height keeps
    // its value through UnpackBitmapInfoHeader.
    PutLittle32(&bytes[4], static_cast<std::uint32_t>(header.biWidth));
    PutLittle32(&bytes[8], static_cast<std::uint32_t>(header.biHeight));
    PutLittle16(&bytes[12], header.biPlanes);
    PutLittle16(&bytes[14], header.biBitCount);
    PutLittle32(&bytes[16], header.biCompression);
    PutLittle32(&bytes[20], header.biSizeImage);
    PutLittle32(&bytes[24], static_cast<std::uint32_t>(header.biXPelsPerMeter));
    PutLittle32(&bytes[28], static_cast<std::uint32_t>(header.biYPelsPerMeter));
    PutLittle32(&bytes[32], header.biClrUsed);
    PutLittle32(&bytes[36], header.biClrImportant);
    return bytes;
}

BitmapInfoHeader UnpackBitmapInfoHeader(const std::uint8_t* bytes) {
    BitmapInfoHeader header;
    // The function reads 40 bytes from the pointer; only null is checked, and it gives the
    // all-zero header.
    if (bytes == nullptr) return header;
    header.biSize = GetLittle32(&bytes[0]);
    header.biWidth = static_cast<std::int32_t>(GetLittle32(&bytes[4]));
    header.biHeight = static_cast<std::int32_t>(GetLittle32(&bytes[8]));
    header.biPlanes = GetLittle16(&bytes[12]);
    header.biBitCount = GetLittle16(&bytes[14]);
    header.biCompression = GetLittle32(&bytes[16]);
    header.biSizeImage = GetLittle32(&bytes[20]);
    header.biXPelsPerMeter = static_cast<std::int32_t>(GetLittle32(&bytes[24]));
    header.biYPelsPerMeter = static_cast<std::int32_t>(GetLittle32(&bytes[28]));
    header.biClrUsed = GetLittle32(&bytes[32]);
    header.biClrImportant = GetLittle32(&bytes[36]);
    return header;
}

}  // namespace ostrel
