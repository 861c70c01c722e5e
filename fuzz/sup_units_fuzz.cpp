// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the bytes of a ".sup" file framed into blocks in memory, each
// block's unit parsed by the unit codec, and its pictures run-length decoded
// (the first control sequence's, as the reading programs do, and a few more).
//
// One input does a bounded amount of work (fuzz::UnitBudget): blocks are
// parsed while the reads and copies so far stay within the budget, and
// pictures are decoded while their pixels and code stay within it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "supkit/bitmap_layout.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace {

using namespace ostrel;

constexpr std::size_t PicturesPerBlock = 3;

// Decodes the first sequence's picture and those of the next ones that carry
// field code, up to PicturesPerBlock in all, while the budget lasts.
void DecodePictures(const SubtitleBlock& block, fuzz::UnitBudget* budget, IndexedBitmap* picture) {
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < UsedHeaderCount(block) && decoded < PicturesPerBlock; ++i) {
        const ControlHeader& header = block.headers[i];
        if (i > 0 && header.fields[0].bytes.empty() && header.fields[1].bytes.empty()) continue;
        if (!budget->TakePicture(header)) continue;
        DecodeSubPicture(header, picture);
        ++decoded;
        fuzz::Require(picture->pixels.size() == PixelCount(picture->width, picture->height),
                      "decoded picture holds width x height pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SubtitleBlock block;
    IndexedBitmap picture;
    fuzz::UnitBudget budget;
    for (const fuzz::SupBlockPlace& place : fuzz::FrameSupBlocks(fuzz::Input(data, size))) {
        if (!budget.TakeParse(place.unit)) break;
        ParseSubPictureUnit(place.unit, &block);
        fuzz::Require(UsedHeaderCount(block) >= 1 && UsedHeaderCount(block) <= MaxControlHeaders,
                      "a parsed unit holds 1 to MaxControlHeaders sequences");
        budget.TakeCopies(block);
        DecodePictures(block, &budget, &picture);
    }
    return 0;
}
