// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory model of one ".sup" block and the block reader.
//
// A ".sup" file is a plain sequence of blocks:
//   0  2  marker "SP" (0x53 0x50)
//   2  4  time stamp, little-endian, 90 kHz ticks
//   6  4  four spare bytes, carried unchanged
//  10  S  the sub-picture unit; S is its own first (big-endian) word
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "supkit/data_file.h"

namespace ostrel {

constexpr int MaxControlHeaders = 1024;
constexpr std::uint16_t BlockMarker = 0x5350;  // "SP"
constexpr std::uint32_t BlockHeadSize = 10;    // marker, time stamp, spare
constexpr std::int32_t DelayUnit = 1024;       // ticks per delay-word unit
constexpr std::uint16_t AlphaAbsent = 0xFFF0;  // alpha of a sequence without command 4

// Command bytes of a control sequence and the parameter bytes each takes. A
// header's `command` holds CommandShow or CommandHide.
constexpr std::uint8_t CommandForcedShow = 0x00;   // show, even when subtitles are switched off
constexpr std::uint8_t CommandShow = 0x01;
constexpr std::uint8_t CommandHide = 0x02;
constexpr std::uint8_t CommandPalette = 0x03;      // 2 bytes: the palette word
constexpr std::uint8_t CommandAlpha = 0x04;        // 2 bytes: the alpha (contrast) word
constexpr std::uint8_t CommandRect = 0x05;         // 6 bytes: four 12-bit bounds
constexpr std::uint8_t CommandFields = 0x06;       // 4 bytes: unit offsets of the even and odd field code
constexpr std::uint8_t CommandColContrast = 0x07;  // a size word counting itself, then size - 2 bytes
constexpr std::uint8_t CommandEnd = 0xFF;

// A byte buffer owned by the header that holds it.
struct ByteChunk {
    std::vector<std::uint8_t> bytes;  // bytes.size() is the 16-bit length
};

// Display area in frame coordinates, all bounds inclusive.
struct DisplayRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// One display control sequence.
struct ControlHeader {
    std::int32_t delay = 0;          // ticks after the block's startTime (word * 1024)
    std::uint16_t nextOffset = 0;    // unit offset of the next sequence
    std::uint8_t command = 0;        // 1 show, 2 hide
    bool forced = false;             // a show given by the forced command 0x00
    std::uint16_t palette = 0;       // command 3; 0 when absent
    std::uint16_t alpha = 0;         // command 4; 0xFFF0 when absent
    DisplayRect rect;                // command 5; all 0 when absent
    std::array<ByteChunk, 2> fields; // [0] even lines, [1] odd lines
    ByteChunk colContrast;           // command 7 data without its size word
    std::array<std::uint16_t, 2> fieldOffsets{};  // set by the writer, 0 after reading
};

// One block. `headers` holds exactly `headerCount` entries (1..MaxControlHeaders)
// after a read; the encoder sizes it itself before writing.
struct SubtitleBlock {
    std::int32_t headerCount = 0;
    std::uint32_t startTime = 0;
    std::uint32_t spare = 0;
    std::vector<ControlHeader> headers;
};

// One block as it lies in a ".sup" file: its head and the bytes of its unit.
struct SupUnit {
    std::uint32_t startTime = 0;
    std::uint32_t spare = 0;
    std::uint32_t unitPosition = 0;    // file position of the unit's first byte
    std::vector<std::uint8_t> bytes;   // the unit, S bytes (fewer when the file ends first)
    bool truncated = false;            // the file ended before the unit did
};

// Reads the block at the file position into `block` and leaves the position
// after the unit (block position + 10 + S). Returns 1 when a block was read,
// 0 when the position holds no block marker (block and unit untouched).
// `spuStart` and `spuSize`, when given, receive the unit's file position and
// its size S; `truncated`, when given, whether the file ended inside the
// unit; `unit`, when given, the block as it lies in the file, for callers
// that pass units on unchanged. `block` may be null when `unit` is given:
// the unit is then framed but not parsed.
int ReadSubtitleBlock(DataFile* file, SubtitleBlock* block, std::uint32_t* spuStart = nullptr,
                      std::uint16_t* spuSize = nullptr, bool* truncated = nullptr, SupUnit* unit = nullptr);

}  // namespace ostrel
