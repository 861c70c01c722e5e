// PNG files in memory, for pictures embedded in pages: an 8-bit picture of
// palette indices and its palette.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::platform {

struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Codes `indices` (width * height bytes, rows top-down, each below
// palette.size(), at most 256 colours) as a PNG into `png`. False when the
// picture or palette is unusable or coding fails.
bool EncodePalettePng(int width, int height, const std::vector<std::uint8_t>& indices,
                      const std::vector<PaletteColour>& palette, std::vector<std::uint8_t>* png);

}  // namespace ostrel::platform
