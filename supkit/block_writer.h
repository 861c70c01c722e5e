// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one SubtitleBlock as one ".sup" block: the 10-byte block head, then
// the sub-picture unit that the unit codec builds.
#pragma once

#include <cstdint>

#include "supkit/data_file.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

// Writes the block at the file position and stores the offsets it computed
// into the headers. NotWritable (writing nothing) when the block has no
// header, more than MaxControlHeaders, or a unit over MaxUnitSize bytes.
UnitStatus WriteSubtitleBlock(DataFile* file, SubtitleBlock* block);

// Writes a block head and a unit as they are: "SP", the time stamp
// (little-endian), the spare bytes, then the unit's bytes.
void WriteSupUnit(DataFile* file, std::uint32_t startTime, std::uint32_t spare,
                  const std::vector<std::uint8_t>& unit);

// Writes one 24-byte control sequence.
void WriteControlHeader(DataFile* file, const ControlHeader& header);

// Writes the delay in units of 1024 ticks, rounded to the nearest.
void WriteDelay(DataFile* file, std::int32_t delay);

// Writes the 6 bytes of command 5: each bound as its low 12 bits.
void WriteDisplayRect(DataFile* file, const DisplayRect& rect);

}  // namespace ostrel
