// SPDX-License-Identifier: GPL-3.0-or-later
// The ".idx" half of a VobSub: a text index that names the frame size, the
// 16-colour palette and, per stream, one line per sub-picture unit giving
// its time and the offset of its first pack in the ".sub".
//
//   # VobSub index file, v7 (do not modify this line!)
//   size: 720x576
//   palette: 000000, 000000, 808080, ffffff, ... (16 rrggbb values)
//   langidx: 0
//   id: en, index: 0
//   timestamp: 00:00:01:000, filepos: 000000000
//
// Readers also meet "delay:" lines (a shift of the following times), "#"
// comments, keys they have no use for, and indexes without "langidx".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "supkit/located_problem.h"

namespace ostrel {

constexpr std::size_t VobSubPaletteSize = 16;
constexpr int MaxVobSubStreamIndex = 31;  // packets of stream N carry substream 0x20 + N
constexpr char VobSubIndexFirstLine[] = "# VobSub index file, v7 (do not modify this line!)";

// Colours as 0xRRGGBB.
using VobSubPalette = std::array<std::uint32_t, VobSubPaletteSize>;

// One "timestamp:" line.
struct VobSubIndexEntry {
    std::int64_t timestamp = 0;      // milliseconds as the line gives them
    std::int64_t delay = 0;          // milliseconds of the "delay:" lines in force
    std::uint64_t filePosition = 0;  // offset of the unit's first pack in the ".sub"
    std::uint32_t spare = 0;         // a ".sup" block's spare bytes, kept in a comment
    int lineNumber = 0;              // 1 for the first line of the text
};

// One "id:" line and the entries that follow it.
struct VobSubIndexStream {
    std::string id;                  // the language id as written ("en")
    int index = 0;                   // the stream's number, 0..MaxVobSubStreamIndex
    std::vector<VobSubIndexEntry> entries;
};

struct VobSubIndex {
    int width = 0;                   // from "size:", 0 when absent
    int height = 0;
    VobSubPalette palette{};
    bool hasPalette = false;
    int langIndex = 0;
    bool hasLangIndex = false;
    std::vector<VobSubIndexStream> streams;
};

// True when `head` (the first bytes of a file) begins with the VobSub index's
// first line (after an optional UTF-8 byte-order mark).
bool LooksLikeVobSubIndex(std::span<const std::uint8_t> head);

// Parses an index text. False, with nothing parsed, when the text does not
// begin with the first line; otherwise true, with every line that could not
// be taken noted in `problems` by its line (its entry or stream is left out).
bool ParseVobSubIndex(std::string_view text, VobSubIndex* index, std::vector<LocatedProblem>* problems);

// The index as text (lines ending in carriage return and line feed): first
// line, size, palette, langidx, then each stream's id line and entries.
// An entry with non-zero spare bytes is preceded by a comment that holds them.
// Entries' delays are not written: a writer folds them into the timestamps.
std::string FormatVobSubIndex(const VobSubIndex& index);

// "rrggbb, rrggbb, ..." as in the index's palette line.
std::string FormatVobSubPalette(const VobSubPalette& palette, std::string_view separator);

// Parses 16 hexadecimal RRGGBB values separated by commas (blanks around
// them allowed). False when the text holds anything else.
bool ParseVobSubPalette(std::string_view text, VobSubPalette* palette);

}  // namespace ostrel
