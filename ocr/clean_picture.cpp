// Clean pictures for the recognition engine.
#include "ocr/clean_picture.h"

#include <cstdlib>
namespace ostrel::ocr {
namespace {

constexpr std::uint8_t Paper = 255;
constexpr std::uint8_t Ink = 0;

}  // namespace

platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box) {
    const int CleanScale = getenv("SCALE") ? atoi(getenv("SCALE")) : 2;
    platform::GreyPicture picture;
    if (box.Empty()) return picture;
    picture.width = box.Width() * CleanScale + 2 * CleanMargin;
    picture.height = box.Height() * CleanScale + 2 * CleanMargin;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, Paper);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (!mask.At(x, y)) continue;
            const int outX = CleanMargin + (x - box.left) * CleanScale;
            const int outY = CleanMargin + (y - box.top) * CleanScale;
            for (int dy = 0; dy < CleanScale; ++dy) {
                std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(outY + dy) * picture.width;
                for (int dx = 0; dx < CleanScale; ++dx) row[outX + dx] = Ink;
            }
        }
    }
    return picture;
}

}  // namespace ostrel::ocr
