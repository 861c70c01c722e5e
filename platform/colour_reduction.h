// SPDX-License-Identifier: GPL-3.0-or-later
// Colour reduction through libimagequant: a picture of red, green, blue and
// alpha bytes turned into a palette of at most a given number of colours
// and one palette index a pixel, without dithering (subtitle pictures keep
// flat areas, which run-length codes keep small).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ostrel::platform {

struct ReducedColours {
    std::vector<std::array<std::uint8_t, 4>> palette;  // red, green, blue, alpha
    std::vector<std::uint8_t> indices;                 // width * height, row 0 at the top
};

// Reduces `rgba` (width * height * 4 bytes) to at most `maxColours` (2 to
// 256) colours. False when the library cannot (out of memory, a size it
// refuses), with `out` untouched.
bool ReduceColours(const std::vector<std::uint8_t>& rgba, int width, int height, int maxColours,
                   ReducedColours* out);

}  // namespace ostrel::platform
