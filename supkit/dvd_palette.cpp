// BT.601 limited-range Y'CbCr to R'G'B', in integers scaled by 256.
#include "supkit/dvd_palette.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int LumaOffset = 16;
constexpr int ChromaOffset = 128;
// 255/219 and the chroma factors of BT.601 (Kr 0.299, Kb 0.114) over 224, times 256.
constexpr int LumaScale = 298;
constexpr int CrToRed = 409;
constexpr int CbToGreen = 100;
constexpr int CrToGreen = 208;
constexpr int CbToBlue = 516;
constexpr int Half = 128;

std::uint32_t Channel(int scaled) { return static_cast<std::uint32_t>(std::clamp((scaled + Half) >> 8, 0, 255)); }

}  // namespace

std::uint32_t DvdYCrCbToRgb(std::uint32_t ycrcb) {
    const int luma = LumaScale * (static_cast<int>(ycrcb >> 16 & 0xFF) - LumaOffset);
    const int cr = static_cast<int>(ycrcb >> 8 & 0xFF) - ChromaOffset;
    const int cb = static_cast<int>(ycrcb & 0xFF) - ChromaOffset;
    const std::uint32_t red = Channel(luma + CrToRed * cr);
    const std::uint32_t green = Channel(luma - CbToGreen * cb - CrToGreen * cr);
    const std::uint32_t blue = Channel(luma + CbToBlue * cb);
    return red << 16 | green << 8 | blue;
}

std::array<std::uint32_t, 16> DvdPaletteToRgb(const std::array<std::uint32_t, 16>& ycrcb) {
    std::array<std::uint32_t, 16> rgb{};
    std::transform(ycrcb.begin(), ycrcb.end(), rgb.begin(), DvdYCrCbToRgb);
    return rgb;
}

}  // namespace ostrel
