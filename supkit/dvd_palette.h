// SPDX-License-Identifier: GPL-3.0-or-later
// The palette of a DVD program chain: 16 entries of Y, Cr and Cb (BT.601,
// limited range, as the IFO tables hold them: 0x00YYCrCb) turned into the
// RGB a player shows (0xRRGGBB).
#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

// One entry 0x00YYCrCb as 0xRRGGBB: Y 16..235 and Cr, Cb 16..240 spread to
// 0..255 (LimitedYCbCrToRgb), each channel rounded to the nearest level and
// clamped.
std::uint32_t DvdYCrCbToRgb(std::uint32_t ycrcb);

// All 16 entries.
std::array<std::uint32_t, 16> DvdPaletteToRgb(const std::array<std::uint32_t, 16>& ycrcb);

}  // namespace ostrel
