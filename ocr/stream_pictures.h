// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the recogniser reads: the sub-picture streams of one input
// file, read whole before recognition through the reading programs' shared
// input (a ".sup" file gives one stream, a VobSub index one per "id:" line
// and a disc's title one per subtitle stream, each with its language,
// palette and frame size, a PGS stream one whose pictures are scaled down
// to DVD sizes, one per object shown), and the shown pictures of each
// stream as records for the stages that follow. Damage met on the way is
// noted in the outcome; every good unit is still read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "ocr/picture_record.h"
#include "reader/subtitle_input.h"
#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

constexpr int StreamPaletteSize = 16;
using StreamPalette = std::array<std::uint32_t, StreamPaletteSize>;  // 0xRRGGBB

// One stream of sub-picture units and what is known of its display.
struct UnitStream {
    std::string outputBase;                // the path whose extension each output replaces (InputStream's)
    std::string name;                      // how messages name the stream: the input, and its id
    std::string languageId;                // the stream's language id ("en"), when known
    int track = 0;                         // its number in the run's report of the input
    std::optional<StreamPalette> palette;  // the real colours of the 16 palette entries
    int frameHeight = 0;                   // 0 when unknown
    // The frame the stream is shown on (a PGS stream's own, not the one its
    // pictures are read on); 0 when unknown.
    int shownWidth = 0;
    int shownHeight = 0;
    std::vector<SubtitleBlock> blocks;
};

struct InputStreams {
    std::vector<UnitStream> streams;
    std::vector<std::string> files;  // the files read (an index and its ".sub"), never to be written over
    std::string outputBase;          // the input's path for naming outputs (a disc's name in the current folder)
    bool opened = false;  // false: the input could not be read at all (noted in the outcome)
};

// Reads every unit of every stream of part `part` of the input (a disc's
// title).
InputStreams ReadInputStreams(InputSource* source, InputPart part, FileOutcome* outcome);

// The pictures of a stream that are shown, one record each, and the blocks
// that show nothing.
struct StreamPictures {
    std::vector<PictureRecord> shown;   // in stream order; they point into the stream's blocks
    std::vector<int> blocksWithoutShow;  // block numbers, from 1
};

// The records of the shown pictures of `stream`, filled with what the
// stream tells of each: its block, times, place, size and colours.
StreamPictures ListShownPictures(const UnitStream& stream);

}  // namespace ostrel::ocr
