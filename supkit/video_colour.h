// SPDX-License-Identifier: GPL-3.0-or-later
// Video colours as players show them: limited-range Y'CbCr (the levels DVD
// palettes and PGS palettes hold) turned into full-range R'G'B' levels,
// with the matrix of the picture's definition, and back; and the other way, R'G'B'
// levels brought down to one level: the plain grey of picture files and
// the weighted luminance that tells light colours from dark.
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

struct YCbCrLevels {
    std::uint8_t y = 16;
    std::uint8_t cb = 128;
    std::uint8_t cr = 128;
};

// The other way: full-range levels to limited-range Y'CbCr by `matrix`, each
// rounded to the nearest level and clamped to 16..235 (Y) and 16..240 (Cb, Cr).
YCbCrLevels RgbToLimitedYCbCr(int red, int green, int blue, YCbCrMatrix matrix);

// The grey level of a colour: the mean of its three levels, rounded down.
constexpr std::uint8_t GreyLevel(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint8_t>((red + green + blue) / 3);
}

// The luminance of full-range levels by the BT.601 weights, in thousandths
// of a level (0..255000): exact, for comparing colours.
constexpr int LuminanceThousandths(int red, int green, int blue) { return 299 * red + 587 * green + 114 * blue; }

// The same in whole levels (0..255), rounded down.
constexpr int LuminanceLevel(int red, int green, int blue) { return LuminanceThousandths(red, green, blue) / 1000; }

}  // namespace ostrel
