// SPDX-License-Identifier: GPL-3.0-or-later
// Sub-pictures as top-down index arrays, and masks of their text pixels.
#include "ocr/index_picture.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "supkit/rle_codec.h"

namespace ostrel::ocr {

// The decoded bitmap's size is taken as it stands, and its pixels are moved into the picture
// rather than copied, so the bitmap is left without them.
IndexPicture DecodeIndexPicture(const ControlHeader& header) {
    IndexedBitmap bitmap;
    DecodeSubPicture(header, &bitmap);
    IndexPicture picture;
    picture.width = bitmap.width;
    picture.height = bitmap.height;
    picture.indices = std::move(bitmap.pixels);
    return picture;
}

InkMask MakeInkMask(const IndexPicture& picture, const ColourSet& text) {
    InkMask mask;
    mask.width = picture.width;
    mask.height = picture.height;
    mask.ink.resize(picture.indices.size());
    std::transform(picture.indices.begin(), picture.indices.end(), mask.ink.begin(),
                   [&text](std::uint8_t index) { return text[index & 3] ? 1 : 0; });
    return mask;
}

PixelBox InkBounds(const InkMask& mask, PixelBox box) {
    if (box.Empty()) box = {0, 0, mask.width, mask.height};
    // The box starts turned inside out (left at the right edge, top at the bottom) so that the
    // first ink pixel sets every edge; with no ink it stays inverted, hence Empty, and an empty
    // box is returned.
    PixelBox found{box.right, box.bottom, box.left, box.top};
    const auto inked = [](std::uint8_t ink) { return ink != 0; };
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint8_t* row = mask.ink.data() + static_cast<std::size_t>(y) * mask.width;
        const std::uint8_t* first = std::find_if(row + box.left, row + box.right, inked);
        if (first == row + box.right) continue;
        // The search runs back from the row's right edge only as far as the first ink pixel, so
        // last.base() is one past the rightmost ink: with ink at x 3 to 5 in a box 0 to 10, first
        // is 3 and the right edge becomes 6.
        const auto last = std::find_if(std::make_reverse_iterator(row + box.right),
                                       std::make_reverse_iterator(first), inked);
        found.left = std::min(found.left, static_cast<int>(first - row));
        found.right = std::max(found.right, static_cast<int>(last.base() - row));
        found.top = std::min(found.top, y);
        found.bottom = std::max(found.bottom, y + 1);
    }
    return found.Empty() ? PixelBox{} : found;
}

}  // namespace ostrel::ocr
