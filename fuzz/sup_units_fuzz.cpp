// Fuzz target: the bytes of a ".sup" file framed into blocks in memory, each
// block's unit parsed by the unit codec, and its pictures run-length decoded
// (the first control sequence's, as the reading programs do, and a few more).
//
// One input decodes little: a field's code is read to its end whatever the
// picture's size, and a unit may name up to 64 KiB of code for each field
// (zeros past its end), so a 100-byte input could have the decoder read
// megabytes. The pictures of an input take at most DecodedPixelBudget
// pixels and DecodedCodeBudget bytes of code in all; what lies beyond only
// repeats what smaller pictures and shorter code reach, and slows the search.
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
constexpr std::size_t DecodedPixelBudget = std::size_t{1} << 16;  // bytes of decoded pictures
constexpr std::size_t DecodedCodeBudget = std::size_t{1} << 12;   // bytes of field code read

// What the pictures of one input may still take.
struct DecodeBudget {
    std::size_t pixels = DecodedPixelBudget;
    std::size_t code = DecodedCodeBudget;

    // True, with the picture's pixel buffer and field code taken, when both fit.
    bool Take(const ControlHeader& header) {
        const auto width = static_cast<std::size_t>(BitmapStride(DecodedSide(header.rect.left, header.rect.right)));
        const auto height = static_cast<std::size_t>(DecodedSide(header.rect.top, header.rect.bottom));
        const std::size_t codeBytes = header.fields[0].bytes.size() + header.fields[1].bytes.size();
        if (width * height > pixels || codeBytes > code) return false;
        pixels -= width * height;
        code -= codeBytes;
        return true;
    }
};

bool MarkerAt(fuzz::Input bytes, std::size_t at) {
    return at + SizeWordBytes <= bytes.size() && (bytes[at] << 8 | bytes[at + 1]) == BlockMarker;
}

// Decodes the first sequence's picture and those of the next ones that carry
// field code, up to PicturesPerBlock in all, while the budget lasts.
void DecodePictures(const SubtitleBlock& block, DecodeBudget* budget, IndexedBitmap* picture) {
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < UsedHeaderCount(block) && decoded < PicturesPerBlock; ++i) {
        const ControlHeader& header = block.headers[i];
        if (i > 0 && header.fields[0].bytes.empty() && header.fields[1].bytes.empty()) continue;
        if (!budget->Take(header)) continue;
        DecodeSubPicture(header, picture);
        ++decoded;
        const auto stride = static_cast<std::size_t>(BitmapStride(picture->header.biWidth));
        fuzz::Require(picture->pixels.size() == stride * static_cast<std::size_t>(picture->header.biHeight),
                      "decoded picture holds stride x height pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    SubtitleBlock block;
    IndexedBitmap picture;
    DecodeBudget budget;
    std::size_t at = 0;
    while (MarkerAt(bytes, at)) {
        const std::size_t unitStart = std::min(at + BlockHeadSize, size);
        fuzz::Input unit = bytes.subspan(unitStart);
        const std::size_t unitSize = unit.size() >= SizeWordBytes ? (unit[0] << 8 | unit[1]) : 0;
        unit = unit.first(std::min(unit.size(), std::max(unitSize, SizeWordBytes)));
        ParseSubPictureUnit(unit, &block);
        fuzz::Require(UsedHeaderCount(block) >= 1 && UsedHeaderCount(block) <= MaxControlHeaders,
                      "a parsed unit holds 1 to MaxControlHeaders sequences");
        DecodePictures(block, &budget, &picture);
        at = unitStart + unitSize;
    }
    return 0;
}
