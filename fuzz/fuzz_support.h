// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a scratch folder for the targets that go
// through files, standard output silenced, a check that stops the run with
// the input when a property fails, and the budget that bounds the work one
// input of ".sup" blocks may ask of the unit parser and picture decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "frontend/command_line.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/subtitle_block.h"

namespace ostrel::fuzz {

// The bytes libFuzzer hands over.
using Input = std::span<const std::uint8_t>;

// A folder of this process's own (in memory when the system offers it),
// created on first use and removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` as the file `name` in the scratch folder; returns its path.
std::filesystem::path WriteScratchFile(const char* name, Input bytes);

// Removes everything in the scratch folder.
void ClearScratchFolder();

// Sends standard output to /dev/null: the programs' progress lines would
// drown the fuzzer's own lines.
void SilenceStandardOutput();

// True when the rectangle's picture has at most 2^16 pixels. Targets about
// containers decode only such pictures: the whole-path targets decode
// whatever the programs decode, and larger pictures here would only slow
// the search down.
bool IsSmallPicture(const DisplayRect& rect);

// What the units and pictures of one input may still take. Unbounded, a few
// kilobytes could ask for seconds: the parser reads each sequence's
// commands up to its end command, which may be the end of the unit; each
// unit may copy up to MaxHeldChunkBytes of field code and colour data
// (zeros past its end); the decoder reads a field's code to its end whatever
// the picture's size, and a picture may be 4096 pixels a side. What lies
// beyond the budget only repeats what smaller units, pictures and code
// reach, and would slow the search down.
struct UnitBudget {
    std::size_t reads = std::size_t{1} << 22;   // command bytes the parser may read
    std::size_t copies = std::size_t{1} << 16;  // bytes copied before the last unit
    std::size_t pixels = std::size_t{1} << 16;  // bytes of decoded pictures
    std::size_t code = std::size_t{1} << 12;    // bytes of field code decoded

    // True, with its reads taken, when `unit` (from its size word on) may be
    // parsed: the most command bytes parsing it reads fit.
    bool TakeParse(Input unit);
    // Takes the bytes the parsed block holds in copies of its unit; false
    // when they were more than the budget had left.
    bool TakeCopies(const SubtitleBlock& block);
    // True, with its pixel buffer and field code taken, when the header's
    // picture may be decoded.
    bool TakePicture(const ControlHeader& header);
};

// A ".sup" block found in the input: where its unit starts and how long it
// is (the unit cut at the end of the input).
struct SupBlockPlace {
    std::size_t start = 0;  // the block marker
    Input unit;             // from the size word on
};

// The blocks of `bytes` in order, framed as the readers frame them (a marker,
// the head, a unit of its size word's length), up to the first place that
// holds no marker.
std::vector<SupBlockPlace> FrameSupBlocks(Input bytes);

// The leading part of a ".sup" input that the whole-program targets run:
// its blocks while each block's unit can be parsed, copied and its first
// sequence's picture decoded within one UnitBudget, at most `maxBlocks` blocks, and
// then, when the budget allowed every block, whatever follows them.
Input BoundedSupInput(Input bytes, std::size_t maxBlocks);

// True unless a reading program failed a file for another reason than
// holding no subtitles where it promises some (an index without streams, a
// stream without units): on anything else it goes on with the other files.
bool FailsOnlyWithoutSubtitles(const FileOutcome& outcome);

// Runs a reading program's file handler with `options` on the leading part
// of `bytes` that BoundedSupInput keeps, written as "in.sup" in the scratch
// folder, and aborts unless FailsOnlyWithoutSubtitles holds for its
// outcome. Clears the scratch folder afterwards.
void RunOnSupFile(Input bytes, std::size_t maxBlocks, FileHandler handler, const OptionList& options);

// Aborts with `what` on standard error when `holds` is false, so that
// libFuzzer keeps the input as a finding.
void Require(bool holds, const char* what);

}  // namespace ostrel::fuzz
