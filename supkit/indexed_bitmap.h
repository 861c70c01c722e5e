// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of 8-bit pixels as the suite holds it in memory: grey levels in
// the encoder, colour indices 0..3 when decoded. Rows run top-down, one byte
// per pixel, without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// A picture `width` pixels wide and `height` rows high. Pixel (x, y) is byte
// y * width + x of `pixels`, row 0 at the top. An empty `pixels` stands for
// "no picture".
struct IndexedBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    // The first pixel of row y.
    std::uint8_t* Row(std::int32_t y) {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    const std::uint8_t* Row(std::int32_t y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }

    std::uint8_t& At(std::int32_t x, std::int32_t y) { return Row(y)[x]; }
    std::uint8_t At(std::int32_t x, std::int32_t y) const { return Row(y)[x]; }
};

// Bytes of the pixels of a picture of the given size; 0 when a side is 0 or less.
constexpr std::size_t PixelCount(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
}

}  // namespace ostrel
