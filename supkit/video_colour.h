// SPDX-License-Identifier: GPL-3.0-or-later
// Video colours as players show them: limited-range Y'CbCr (the levels DVD
// palettes and PGS palettes hold) turned into full-range R'G'B' levels,
// with the matrix of the picture's definition.
#pragma once

#include <cstdint>

namespace ostrel {

// The colour matrix of a Y'CbCr value: BT.601 for standard definition
// (DVD, PGS of 576 lines or fewer), BT.709 for high definition.
enum class YCbCrMatrix { Bt601, Bt709 };

struct RgbLevels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Y 16..235 and Cb, Cr 16..240 around 128 spread to 0..255 and turned by
// `matrix`; each channel is computed in floating point, rounded to the
// nearest level (halves up) and clamped to 0..255, never wrapped.
RgbLevels LimitedYCbCrToRgb(int y, int cb, int cr, YCbCrMatrix matrix);

}  // namespace ostrel
