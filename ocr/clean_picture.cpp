// Clean pictures for the recognition engine.
#include "ocr/clean_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::ocr {
namespace {

constexpr std::uint8_t Paper = 255;
constexpr std::uint8_t Ink = 0;

}  // namespace

platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box, double slantDegrees) {
    platform::GreyPicture picture;
    if (box.Empty()) return picture;
    // A pixel h rows above the box's bottom moves h * shear to the left; the
    // box widens by the largest move, on the side the moves go.
    const double shear = std::tan(slantDegrees * std::numbers::pi / 180.0);
    const double reach = shear * (box.Height() - 1);
    const int extra = static_cast<int>(std::ceil(std::abs(reach)));
    const double origin = reach > 0 ? -reach : 0;  // source x of output column 0 on the bottom row
    picture.width = (box.Width() + extra) * CleanScale + 2 * CleanMargin;
    picture.height = box.Height() * CleanScale + 2 * CleanMargin;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, Paper);
    for (int outY = 0; outY < box.Height() * CleanScale; ++outY) {
        const int y = box.top + outY / CleanScale;
        const double rise = (box.bottom - 1 - y) + 0.5 - (outY % CleanScale + 0.5) / CleanScale;
        std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(outY + CleanMargin) * picture.width;
        for (int outX = 0; outX < (box.Width() + extra) * CleanScale; ++outX) {
            const double sourceX = origin + (outX + 0.5) / CleanScale + rise * shear;
            const int x = box.left + static_cast<int>(std::floor(sourceX));
            if (x >= box.left && x < box.right && mask.At(x, y)) row[outX + CleanMargin] = Ink;
        }
    }
    return picture;
}

StackedPicture StackCleanBands(const InkMask& mask, const std::vector<TextBand>& bands) {
    std::vector<platform::GreyPicture> parts;
    StackedPicture stacked;
    platform::GreyPicture& whole = stacked.picture;
    for (const TextBand& band : bands) {
        parts.push_back(MakeCleanPicture(mask, band.box, band.slant * UprightShare));
        stacked.tops.push_back(whole.height);
        whole.width = std::max(whole.width, parts.back().width);
        whole.height += parts.back().height;
    }
    whole.pixels.assign(static_cast<std::size_t>(whole.width) * whole.height, Paper);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (int y = 0; y < parts[i].height; ++y) {
            const auto row = parts[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * parts[i].width;
            std::copy(row, row + parts[i].width,
                      whole.pixels.begin() + static_cast<std::ptrdiff_t>(stacked.tops[i] + y) * whole.width);
        }
    }
    return stacked;
}

}  // namespace ostrel::ocr
