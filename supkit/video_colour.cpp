// SPDX-License-Identifier: GPL-3.0-or-later
// Limited-range Y'CbCr to R'G'B' and back with the BT.601 and BT.709 matrices.
#include "supkit/video_colour.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int LumaOffset = 16;
constexpr int ChromaOffset = 128;
constexpr double LumaScale = 255.0 / 219.0;    // Y 16..235 to 0..255
constexpr double ChromaScale = 255.0 / 224.0;  // Cb, Cr 16..240 to -127.5..127.5

// The factors of Cr in red, of Cb and Cr in green and of Cb in blue.
struct MatrixFactors {
    double crToRed, cbToGreen, crToGreen, cbToBlue;
};
constexpr MatrixFactors Bt601Factors{1.402, 0.344136, 0.714136, 1.772};
constexpr MatrixFactors Bt709Factors{1.5748, 0.1873, 0.4681, 1.8556};

std::uint8_t Level(double value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0)); }

// The luma weights of red and blue.
struct LumaWeights {
    double red, blue;
};
constexpr LumaWeights Bt601Weights{0.299, 0.114};
constexpr LumaWeights Bt709Weights{0.2126, 0.0722};

std::uint8_t Clamped(double value, double low, double high) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5, low, high));
}

}  // namespace

YCbCrLevels RgbToLimitedYCbCr(int red, int green, int blue, YCbCrMatrix matrix) {
    const LumaWeights& k = matrix == YCbCrMatrix::Bt709 ? Bt709Weights : Bt601Weights;
    const double luma = k.red * red + (1.0 - k.red - k.blue) * green + k.blue * blue;  // 0..255
    const double blueDifference = (blue - luma) / (2.0 * (1.0 - k.blue));            // -127.5..127.5
    const double redDifference = (red - luma) / (2.0 * (1.0 - k.red));
    return YCbCrLevels{Clamped(LumaOffset + luma / LumaScale, 16.0, 235.0),
                       Clamped(ChromaOffset + blueDifference / ChromaScale, 16.0, 240.0),
                       Clamped(ChromaOffset + redDifference / ChromaScale, 16.0, 240.0)};
}

RgbLevels LimitedYCbCrToRgb(int y, int cb, int cr, YCbCrMatrix matrix) {
    const MatrixFactors& m = matrix == YCbCrMatrix::Bt709 ? Bt709Factors : Bt601Factors;
    const double luma = (y - LumaOffset) * LumaScale;
    const double blueDifference = (cb - ChromaOffset) * ChromaScale;
    const double redDifference = (cr - ChromaOffset) * ChromaScale;
    return RgbLevels{Level(luma + m.crToRed * redDifference),
                     Level(luma - m.cbToGreen * blueDifference - m.crToGreen * redDifference),
                     Level(luma + m.cbToBlue * blueDifference)};
}

}  // namespace ostrel
