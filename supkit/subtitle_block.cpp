// SPDX-License-Identifier: GPL-3.0-or-later
// The ".sup" framing of a sub-picture unit: the 10-byte block head, then the
// unit, which the unit codec parses.
#include "supkit/subtitle_block.h"

#include <limits>
#include <utility>

#include "supkit/sub_picture_unit.h"

namespace ostrel {
namespace {

constexpr std::uint32_t TimeStampSize = 4;
constexpr std::uint32_t SpareSize = 4;
constexpr std::uint32_t SizeWordSize = 2;
constexpr std::int32_t SeekFromStart = 0;
constexpr std::int32_t SeekFromCurrent = 1;

std::uint32_t CurrentPosition(DataFile* file) {
    const std::int32_t position = SeekDataFile(file, 0, SeekFromCurrent);
    return position < 0 ? 0 : static_cast<std::uint32_t>(position);
}

// Seeks to an absolute position; one beyond 32-bit file positions leaves the position.
void SeekTo(DataFile* file, std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return;
    SeekDataFile(file, static_cast<std::int32_t>(position), SeekFromStart);
}

// Reads the block head and the unit's bytes at the file position; 0 when it
// holds no block marker.
int ReadSupUnit(DataFile* file, SupUnit* unit) {
    if (ReadWord(file) != BlockMarker) return 0;
    // Both stamps are taken as they lie in the file: the time stamp is little-endian.
    unit->startTime = 0;
    unit->spare = 0;
    const std::uint32_t headGot = ReadBytes(file, &unit->startTime, TimeStampSize) +
                                  ReadBytes(file, &unit->spare, SpareSize);
    unit->unitPosition = CurrentPosition(file);
    std::uint8_t sizeWord[SizeWordSize] = {};
    std::uint32_t got = ReadBytes(file, sizeWord, SizeWordSize);
    const std::uint32_t unitSize = static_cast<std::uint32_t>(sizeWord[0]) << 8 | sizeWord[1];
    const std::uint32_t held = unitSize < SizeWordSize ? SizeWordSize : unitSize;
    unit->bytes.assign(held, 0);
    unit->bytes[0] = sizeWord[0];
    unit->bytes[1] = sizeWord[1];
    if (held > SizeWordSize) got += ReadBytes(file, unit->bytes.data() + SizeWordSize, held - SizeWordSize);
    unit->truncated = headGot < TimeStampSize + SpareSize || got < held;
    if (unit->truncated) unit->bytes.resize(got);
    // The next block follows the unit, wherever its sequences pointed.
    SeekTo(file, std::uint64_t{unit->unitPosition} + unitSize);
    return 1;
}

}  // namespace

int ReadSubtitleBlock(DataFile* file, SubtitleBlock* block, std::uint32_t* spuStart, std::uint16_t* spuSize,
                      bool* truncated, SupUnit* unit) {
    if (block == nullptr && unit == nullptr) return 0;
    SupUnit read;
    if (ReadSupUnit(file, &read) == 0) return 0;
    bool cutShort = read.truncated;
    if (block != nullptr) {
        block->startTime = read.startTime;
        block->spare = read.spare;
        cutShort = ParseSubPictureUnit(read.bytes, block) == UnitStatus::Truncated || cutShort;
    }
    if (spuStart != nullptr) *spuStart = read.unitPosition;
    if (spuSize != nullptr)
        *spuSize = read.bytes.size() >= SizeWordSize
                       ? static_cast<std::uint16_t>(read.bytes[0] << 8 | read.bytes[1]) : 0;
    if (truncated != nullptr) *truncated = cutShort;
    if (unit != nullptr) *unit = std::move(read);
    return 1;
}

}  // namespace ostrel
