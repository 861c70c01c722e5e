// SPDX-License-Identifier: GPL-3.0-or-later
// Which colour indices of a sub-picture are text. Nothing is fixed: the
// background is the index that fills the picture's border (and any index
// shown fully transparent), and each other index gets a depth, the number of
// layers between it and the background (an outline or a box lies at depth 1,
// the text it encloses at depth 2, ...). The text is the deepest layer, so
// any assignment of the four indices works, text on a box or inside an
// outline, and a second (emphasis) text colour at the same depth. Where real
// colours are known, a layer that mixes light and dark indices keeps only
// the ones that stand out from what encloses them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ocr/index_picture.h"

namespace ostrel::ocr {

// What a stream tells about the colours beyond the pixels.
struct ColourHints {
    std::uint16_t alpha = 0xFFF0;  // alpha word: 4 bits per index, index 3 highest
    std::optional<std::array<std::uint32_t, ColourCount>> rgb;  // 0xRRGGBB per index, when known
};

struct TextColours {
    int background = 0;
    ColourSet text{};       // the text's indices; none for a picture without text
    std::array<int, ColourCount> depth{};  // -1 for an index the picture lacks
};

TextColours FindTextColours(const IndexPicture& picture, const ColourHints& hints);

// The real colour (0xRRGGBB) of the text index with the most pixels, when
// the hints give real colours and the picture has text.
std::optional<std::uint32_t> MainTextColour(const IndexPicture& picture, const ColourSet& text,
                                            const ColourHints& hints);

}  // namespace ostrel::ocr
