// The sub-picture streams of one input file, read whole before recognition:
// a ".sup" file gives one stream. Damage met on the way (a block cut short,
// foreign bytes where a block should start) is noted; every good block is
// still read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

constexpr int StreamPaletteSize = 16;
using StreamPalette = std::array<std::uint32_t, StreamPaletteSize>;  // 0xRRGGBB

// One stream of sub-picture units and what is known of its display.
struct UnitStream {
    std::string outputStem;              // output paths are the stem and their extension
    std::string languageId;              // the stream's language id ("en"), when known
    std::optional<StreamPalette> palette;  // the real colours of the 16 palette entries
    int frameHeight = 0;                 // 0 when unknown
    std::vector<SubtitleBlock> blocks;
};

struct InputStreams {
    std::vector<UnitStream> streams;
    std::vector<std::string> problems;   // damage in the input, each naming the file
    bool opened = false;                 // false: the file could not be read at all
};

// Reads every block of a ".sup" file into one stream whose outputs lie beside
// it (the path without its extension).
InputStreams ReadSupInput(const std::string& path);

}  // namespace ostrel::ocr
