// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the run-length code as a round trip. The input describes a
// grey picture (its size, the encoder's run cap, then runs of grey levels);
// the picture is coded into its two fields, decoded again, and every pixel
// must come back as the colour index of its grey level.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/rle_codec.h"
#include "supkit/subtitle_block.h"

namespace {

using namespace ostrel;

constexpr std::int32_t MaxWidth = 2048;
constexpr std::int32_t MaxHeight = 512;
constexpr std::int32_t MaxPixels = 16384;  // keeps each run fast; wide and tall pictures both occur
constexpr std::size_t ShapeBytes = 4;  // width (2), height (1), run cap (1)
constexpr unsigned RunMask = 0x3F;     // low six bits: run length - 1; all set: a byte more follows

struct Reader {
    fuzz::Input bytes;
    std::size_t at = 0;
    std::uint8_t Next() { return at < bytes.size() ? bytes[at++] : 0; }
};

// The target's own loops over pixels are left out of the coverage the
// fuzzer follows: only the codec's paths should guide it.
#define OSTREL_NOT_COVERED __attribute__((no_sanitize("coverage")))

// Fills the picture row by row, top row first, with runs taken from the
// input: each byte gives a grey level's top bits and a run length. When the
// input ends, the runs start over from its beginning.
OSTREL_NOT_COVERED void FillPicture(Reader runs, IndexedBitmap* picture) {
    const std::int32_t width = picture->width;
    const std::int32_t height = picture->height;
    const std::size_t start = runs.at;
    std::int32_t run = 0;
    std::uint8_t grey = 0;
    for (std::int32_t line = 0; line < height; ++line) {
        std::uint8_t* row = picture->Row(line);
        for (std::int32_t x = 0; x < width; ++x) {
            if (run == 0) {
                if (runs.at >= runs.bytes.size()) runs.at = start;
                const std::uint8_t byte = runs.Next();
                // The low bits of the grey level vary too: only the top two count.
                grey = static_cast<std::uint8_t>((byte & 0xC0) | (byte & RunMask));
                run = static_cast<std::int32_t>(byte & RunMask) + 1;
                if ((byte & RunMask) == RunMask) run += runs.Next();
            }
            row[x] = grey;
            --run;
        }
    }
}

// True when every pixel of `decoded` is the colour index of the grey level
// at the same place in `picture`.
OSTREL_NOT_COVERED bool SameColourIndices(const IndexedBitmap& picture, const IndexedBitmap& decoded) {
    bool same = true;
    for (std::size_t at = 0; at < picture.pixels.size(); ++at)
        same &= decoded.pixels[at] == ColourIndex(picture.pixels[at]);
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < ShapeBytes) return 0;
    Reader in{fuzz::Input(data, size)};
    const std::int32_t high = in.Next();
    const std::int32_t width = 1 + (high << 8 | in.Next()) % MaxWidth;
    const std::int32_t height = 1 + in.Next() % std::clamp(MaxPixels / width, 1, MaxHeight);
    const std::int32_t frameWidth = in.Next();  // 0 takes the cap of 1

    IndexedBitmap picture{width, height, std::vector<std::uint8_t>(PixelCount(width, height), 0)};
    if (in.at < size) FillPicture(in, &picture);

    ControlHeader header;
    if (EncodeSubPicture(picture, frameWidth, &header) != UnitStatus::Ok) {
        fuzz::Require(header.fields[0].bytes.empty() && header.fields[1].bytes.empty(),
                      "a picture that cannot be coded leaves its fields empty");
        return 0;
    }
    header.rect = DisplayRect{0, 0, width - 1, height - 1};
    IndexedBitmap decoded;
    DecodeSubPicture(header, &decoded);
    fuzz::Require(decoded.width == width && decoded.height == height &&
                      decoded.pixels.size() == picture.pixels.size(),
                  "the decoded picture has the coded size");
    fuzz::Require(SameColourIndices(picture, decoded), "every pixel comes back as the colour index of its grey level");
    return 0;
}
