// Fuzz target: the bytes of a ".sup" file framed into blocks in memory, each
// block's unit parsed by the unit codec, and its pictures run-length decoded
// (the first control sequence's, as the reading programs do, and a few more).
//
// One input does a bounded amount of work. Unbounded, a few kilobytes could
// ask for seconds: the parser reads each sequence's commands up to its end
// command, which may be the end of the unit; each unit may copy up to
// MaxHeldChunkBytes of field code and colour data (zeros past its end); and
// the decoder reads a field's code to its end whatever the picture's size.
// Blocks are parsed while the reads and copies so far stay within the parse
// budget, and pictures are decoded while their pixels and code stay within
// the decode budget. What lies beyond only repeats what smaller units,
// pictures and code reach, and would slow the search down.
#include <algorithm>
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
constexpr std::size_t SizeWordBytes = 2;
constexpr std::size_t NextOffsetAt = 2;  // a sequence's next-sequence offset, after its delay word

// The reads allow a unit of MaxControlHeaders short sequences, each read to
// the end of the unit; the copies allow one unit that fills its own limit.
constexpr std::size_t ParseReadBudget = std::size_t{1} << 22;  // command bytes the parser may read
constexpr std::size_t ParseCopyBudget = std::size_t{1} << 16;  // bytes copied before the last unit
constexpr std::size_t DecodedPixelBudget = std::size_t{1} << 16;  // bytes of decoded pictures
constexpr std::size_t DecodedCodeBudget = std::size_t{1} << 12;   // bytes of field code read

std::uint16_t WordAt(fuzz::Input unit, std::size_t at) {
    const auto byte = [&](std::size_t i) -> unsigned { return i < unit.size() ? unit[i] : 0; };
    return static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1));
}

// The most command bytes parsing `unit` reads: the sequences are chained as
// the parser follows them (while the offsets grow, MaxControlHeaders at most),
// each read from its offset to the end of the unit.
std::size_t MostCommandReads(fuzz::Input unit) {
    std::size_t reads = 0;
    std::uint16_t offset = WordAt(unit, SizeWordBytes);
    for (int count = 1;; ++count) {
        if (offset < unit.size()) reads += unit.size() - offset;
        const std::uint16_t next = WordAt(unit, std::size_t{offset} + NextOffsetAt);
        if (next <= offset || count == MaxControlHeaders) return reads;
        offset = next;
    }
}

// The bytes a parsed block holds in copies of its unit.
std::size_t HeldBytes(const SubtitleBlock& block) {
    std::size_t held = 0;
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i) {
        const ControlHeader& header = block.headers[i];
        held += header.fields[0].bytes.size() + header.fields[1].bytes.size() + header.colContrast.bytes.size();
    }
    return held;
}

// What the parses of one input may still read and copy.
struct ParseBudget {
    std::size_t reads = ParseReadBudget;
    std::size_t copies = ParseCopyBudget;

    // True, with its reads taken, when `unit` may be parsed.
    bool TakeReads(fuzz::Input unit) {
        const std::size_t wanted = MostCommandReads(unit);
        if (copies == 0 || wanted > reads) return false;
        reads -= wanted;
        return true;
    }
    void TakeCopies(const SubtitleBlock& block) { copies -= std::min(copies, HeldBytes(block)); }
};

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
        fuzz::Require(picture->pixels.size() == PixelCount(picture->width, picture->height),
                      "decoded picture holds width x height pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    SubtitleBlock block;
    IndexedBitmap picture;
    ParseBudget parseBudget;
    DecodeBudget decodeBudget;
    std::size_t at = 0;
    while (MarkerAt(bytes, at)) {
        const std::size_t unitStart = std::min(at + BlockHeadSize, size);
        fuzz::Input unit = bytes.subspan(unitStart);
        const std::size_t unitSize = unit.size() >= SizeWordBytes ? (unit[0] << 8 | unit[1]) : 0;
        unit = unit.first(std::min(unit.size(), std::max(unitSize, SizeWordBytes)));
        if (!parseBudget.TakeReads(unit)) break;
        ParseSubPictureUnit(unit, &block);
        fuzz::Require(UsedHeaderCount(block) >= 1 && UsedHeaderCount(block) <= MaxControlHeaders,
                      "a parsed unit holds 1 to MaxControlHeaders sequences");
        parseBudget.TakeCopies(block);
        DecodePictures(block, &decodeBudget, &picture);
        at = unitStart + unitSize;
    }
    return 0;
}
