// SPDX-License-Identifier: GPL-3.0-or-later
// A Blu-ray presentation graphics (PGS) ".sup" as the reading programs see
// it: DVD sub-picture blocks, one per picture the stream puts on screen.
// Each picture is reduced to the four colour indices of a sub-picture
// (pgs_dvd_pictures: background 0, edge 1, antialiasing 2, text 3) on a
// frame the reading program chooses: a DVD frame for what becomes a DVD
// stream, or the stream's own frame (scaled down, its shape kept, where the
// program asks) for pictures that are read rather than converted. A block
// shows its picture at the presentation time of the set that puts it on
// screen (forced when one of its objects is), with the stream palette's
// palette word and the picture's contrast, and hides it when a later set
// clears or replaces it. Palette-only sets and repeated pictures give no
// block of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "supkit/pgs_dvd_pictures.h"
#include "supkit/pgs_stream.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

// The frame a stream's pictures are made for.
struct PgsFrameChoice {
    bool ownFrame = false;     // the stream's own frame (DvdFrame is then unused) ...
    int maxLines = 0;          // ... scaled down, its shape kept, to this many lines when it has more (0: unscaled)
    DvdFrame dvd = DvdFrame576;
    bool perPosition = false;  // one block per object shown, not one per screen
    // Each block's picture coded, and each unit built. A reader of the
    // blocks' times and words alone (OstrelDecode's text) leaves them out:
    // a picture is still coded where its code might not fit a sub-picture,
    // so that the same blocks are made, and its units come empty.
    bool code = true;
};

// One block made from the stream, and where it came from.
struct PgsBlock {
    std::uint64_t setOffset = 0;       // byte offset of the display set that shows it
    SubtitleBlock block;               // a show sequence and, when the picture ends, a hide sequence
};

// A stream made into blocks.
struct PgsBlocks {
    int frameWidth = 0;   // the frame the blocks are placed in
    int frameHeight = 0;
    std::array<std::uint32_t, DvdPaletteSize> palette{};  // 0xRRGGBB, what the palette words point into
    std::vector<PgsBlock> blocks;
    std::vector<std::uint64_t> tooLarge;  // offsets of sets whose picture does not fit a sub-picture's code
};

// A PGS input being read: the stream, the choice its reader makes before
// the first unit, and the blocks made then.
struct PgsReading {
    PgsFrameChoice choice;
    PgsStream stream;
    std::size_t byteCount = 0;  // the stream's size in bytes
    bool made = false;
    PgsBlocks blocks;
    std::size_t next = 0;  // the next of blocks.blocks
};

// The frame of the stream's compositions: the first set's that has one
// (1920x1080 when none does).
DvdFrame PgsOwnFrame(const PgsStream& stream);

// The frame the choice makes for the stream.
DvdFrame ChosenPgsFrame(const PgsStream& stream, const PgsFrameChoice& choice);

// The blocks of the stream on the chosen frame.
PgsBlocks MakePgsBlocks(const PgsStream& stream, const PgsFrameChoice& choice);

// Reads the PGS stream in `bytes` and notes each problem in `outcome` as
// `<problem> at byte N in "<path>"`; palette entries used but never defined
// (read as transparent, no problem) get one note for the stream
// (UndefinedEntriesNote).
// `"movie.sup" uses palette entry 0, which its palettes never define (first
// at byte N): it is shown transparent, as players show it`; empty for none.
std::string UndefinedEntriesNote(const std::vector<PgsUndefinedEntry>& undefined, const std::string& path);

PgsStream ReadPgsInput(std::span<const std::uint8_t> bytes, const std::string& path, FileOutcome* outcome);

}  // namespace ostrel
