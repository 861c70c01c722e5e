// SPDX-License-Identifier: GPL-3.0-or-later
// A sub-picture as the recogniser works on it: one colour index (0 to 3) per
// pixel, rows top-down and unpadded, and the masks of the pixels in chosen
// colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

constexpr int ColourCount = 4;

struct IndexPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width * height, line 0 first

    std::uint8_t At(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// One flag per colour index.
using ColourSet = std::array<bool, ColourCount>;

// Pixels that belong to the text (1) or not (0), rows top-down.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width * height

    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
};

// A rectangle of picture pixels, right and bottom exclusive; empty when
// right <= left or bottom <= top.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Decodes the header's two fields within its display rectangle.
IndexPicture DecodeIndexPicture(const ControlHeader& header);

// The mask of the pixels whose index is in `text`.
InkMask MakeInkMask(const IndexPicture& picture, const ColourSet& text);

// The smallest box that holds every ink pixel of `box` (the whole mask when
// `box` is empty); empty when there is none.
PixelBox InkBounds(const InkMask& mask, PixelBox box = {});

}  // namespace ostrel::ocr
