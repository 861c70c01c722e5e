// SPDX-License-Identifier: GPL-3.0-or-later
// The sub-picture unit codec on bytes in memory: one DVD sub-picture unit
// parsed into the block model, and the block model written back as a unit.
// Containers (".sup" blocks, VobSub packs) only frame units and call this.
//
// Sub-picture unit, offsets from its first byte (16-bit values big-endian):
//   0  2  S, the unit size (this word included)
//   2  2  offset of the first control sequence
//   4  .  field code, then control sequences:
//         delay word (1024 ticks), next sequence offset, commands ... 0xFF
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "supkit/subtitle_block.h"

namespace ostrel {

constexpr std::size_t UnitHeadSize = 4;          // the words S and C
constexpr std::uint32_t MaxUnitSize = 65535;     // a unit's size is a 16-bit word
constexpr std::uint32_t ControlSequenceSize = 24;
constexpr std::size_t RectSize = 6;
// What a parsed unit may hold in copies of its field code and colour and
// contrast data: a unit's sequences may all name large, overlapping parts of
// it, and each copy beyond this is left empty instead.
constexpr std::size_t MaxHeldChunkBytes = 16 * 65536;

// What parsing, coding or writing a unit came to.
enum class UnitStatus {
    Ok,
    Truncated,    // parsed from fewer bytes than the unit's size word gives
    NotWritable,  // no header, more than MaxControlHeaders, over MaxUnitSize bytes, or a
                  // picture whose code does not fit
};

// Parses the unit in `unit` (from its size word on) into block->headers and
// block->headerCount; startTime and spare are left alone. Bytes the unit
// lacks read as 0. Truncated when `unit` is shorter than its size word says.
UnitStatus ParseSubPictureUnit(std::span<const std::uint8_t> unit, SubtitleBlock* block);

// The headers the block really holds: headerCount bounded by the table and
// by MaxControlHeaders, never below 0.
std::size_t UsedHeaderCount(const SubtitleBlock& block);

// Size in bytes that the block's unit takes when written.
std::uint32_t SubPictureUnitSize(const SubtitleBlock& block);

// Writes the block's unit into `unit` (replacing its contents) in the fixed
// layout: S, C, the field code of every header in order (even, odd), one
// 24-byte control sequence per header, a fill byte 0xFF when the size would
// be odd. Stores the offsets it computed into the headers. NotWritable,
// with `unit` empty, when the block has no header, more than
// MaxControlHeaders, or a unit over MaxUnitSize bytes.
UnitStatus BuildSubPictureUnit(SubtitleBlock* block, std::vector<std::uint8_t>* unit);

// Appends one 24-byte control sequence.
void AppendControlSequence(std::vector<std::uint8_t>* out, const ControlHeader& header);

// The delay word that a delay of `ticks` is written as: ticks / 1024
// rounded to the nearest, halves upward (RoundDiv's rounding, toward zero
// below 0). In 64 bits, so that callers can test any duration against the
// 16-bit word before writing it.
std::int64_t DelayWordOf(std::int64_t ticks);

// Appends the delay word of `delay` ticks (DelayWordOf, low 16 bits).
void AppendDelay(std::vector<std::uint8_t>* out, std::int32_t delay);

// Appends the 6 bytes of command 5: each bound as its low 12 bits.
void AppendDisplayRect(std::vector<std::uint8_t>* out, const DisplayRect& rect);

}  // namespace ostrel
