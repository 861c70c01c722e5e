// Fuzz target: the bytes of a ".sup" file framed into blocks in memory, each
// block's unit parsed by the unit codec, and its pictures run-length decoded
// (the first control sequence's, as the reading programs do, and a few more).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace {

using namespace ostrel;

constexpr std::size_t PicturesPerBlock = 3;
constexpr std::size_t SizeWordBytes = 2;

bool MarkerAt(fuzz::Input bytes, std::size_t at) {
    return at + SizeWordBytes <= bytes.size() && (bytes[at] << 8 | bytes[at + 1]) == BlockMarker;
}

// Decodes the first sequence's picture and those of the next ones that carry
// field code, up to PicturesPerBlock in all, small ones only.
void DecodePictures(const SubtitleBlock& block, IndexedBitmap* picture) {
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < UsedHeaderCount(block) && decoded < PicturesPerBlock; ++i) {
        const ControlHeader& header = block.headers[i];
        if (i > 0 && header.fields[0].bytes.empty() && header.fields[1].bytes.empty()) continue;
        if (!fuzz::IsSmallPicture(header.rect)) continue;
        DecodeSubPicture(header, picture);
        ++decoded;
        fuzz::Require(picture->pixels.size() == PixelCount(picture->width, picture->height),
                      "decoded picture holds width x height pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    SubtitleBlock block;
    IndexedBitmap picture;
    std::size_t at = 0;
    while (MarkerAt(bytes, at)) {
        const std::size_t unitStart = std::min(at + BlockHeadSize, size);
        fuzz::Input unit = bytes.subspan(unitStart);
        const std::size_t unitSize = unit.size() >= SizeWordBytes ? (unit[0] << 8 | unit[1]) : 0;
        unit = unit.first(std::min(unit.size(), std::max(unitSize, SizeWordBytes)));
        ParseSubPictureUnit(unit, &block);
        fuzz::Require(UsedHeaderCount(block) >= 1 && UsedHeaderCount(block) <= MaxControlHeaders,
                      "a parsed unit holds 1 to MaxControlHeaders sequences");
        DecodePictures(block, &picture);
        at = unitStart + unitSize;
    }
    return 0;
}
