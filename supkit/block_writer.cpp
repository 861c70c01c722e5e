// SPDX-License-Identifier: GPL-3.0-or-later
// Writes ".sup" blocks:
//   block head: "SP", time stamp (4 bytes, little-endian), spare (4 bytes)
//   unit:       as BuildSubPictureUnit lays it out.
#include "supkit/block_writer.h"

#include <bit>

namespace ostrel {
namespace {

// The time stamp and spare are copied from memory byte for byte, which gives little-endian order
// only on a little-endian host, so other hosts fail to build.
static_assert(std::endian::native == std::endian::little,
              "the block's time stamp is written as it lies in memory");

constexpr std::uint32_t TimeStampSize = 4;
constexpr std::uint32_t SpareSize = 4;

void WriteAll(DataFile* file, const std::vector<std::uint8_t>& bytes) {
    // The size is cut to 32 bits, the width that WriteBytes takes.
    WriteBytes(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

UnitStatus WriteSubtitleBlock(DataFile* file, SubtitleBlock* block) {
    std::vector<std::uint8_t> unit;
    const UnitStatus built = BuildSubPictureUnit(block, &unit);
    // The head is written only after the unit has been built, so a block that fails leaves the
    // file untouched.
    if (built == UnitStatus::Ok) WriteSupUnit(file, block->startTime, block->spare, unit);
    return built;
}

void WriteSupUnit(DataFile* file, std::uint32_t startTime, std::uint32_t spare,
                  const std::vector<std::uint8_t>& unit) {
    // WriteWord stores big-endian, so the marker's high byte comes first.
    WriteWord(file, BlockMarker);
    WriteBytes(file, &startTime, TimeStampSize);
    WriteBytes(file, &spare, SpareSize);
    WriteAll(file, unit);
}

void WriteControlHeader(DataFile* file, const ControlHeader& header) {
    std::vector<std::uint8_t> bytes;
    // The unit codec builds each piece into a temporary vector, which is then written in one call.
    AppendControlSequence(&bytes, header);
    WriteAll(file, bytes);
}

void WriteDelay(DataFile* file, std::int32_t delay) {
    std::vector<std::uint8_t> bytes;
    AppendDelay(&bytes, delay);
    WriteAll(file, bytes);
}

void WriteDisplayRect(DataFile* file, const DisplayRect& rect) {
    std::vector<std::uint8_t> bytes;
    AppendDisplayRect(&bytes, rect);
    WriteAll(file, bytes);
}

}  // namespace ostrel
