// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD palette's entries, BT.601 limited-range Y'CrCb, as R'G'B'.
#include "supkit/dvd_palette.h"

#include <algorithm>

#include "supkit/video_colour.h"

namespace ostrel {

// Turns DVD palette entries packed as 0x00YYCrCb into 0xRRGGBB by splitting each entry's bytes and
// passing them through the shared BT.601 limited-range conversion; the whole-palette form maps all
// 16 entries alike.
std::uint32_t DvdYCrCbToRgb(std::uint32_t ycrcb) {
    // Cr sits above Cb in the entry, so byte(8) is Cr and byte(0) is Cb.
    const auto byte = [&](int shift) { return static_cast<int>(ycrcb >> shift & 0xFF); };
    const RgbLevels rgb = LimitedYCbCrToRgb(byte(16), byte(0), byte(8), YCbCrMatrix::Bt601);
    return std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
}

std::array<std::uint32_t, 16> DvdPaletteToRgb(const std::array<std::uint32_t, 16>& ycrcb) {
    std::array<std::uint32_t, 16> rgb{};
    std::transform(ycrcb.begin(), ycrcb.end(), rgb.begin(), DvdYCrCbToRgb);
    return rgb;
}

}  // namespace ostrel
