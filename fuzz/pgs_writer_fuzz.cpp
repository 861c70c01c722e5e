// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the PGS writer as a round trip. The input describes a picture
// (the frame, one or two objects with their places and sizes, the palette's
// size and colours, then runs of palette entries) and its times; the writer
// makes a stream of it and our reader must give back, with no damage noted,
// the same objects at the same places with the same pixels, forced flags
// and times, and the palette within the rounding of Y'CbCr levels; every
// segment's DTS is at most its PTS. A picture the writer refuses must be one
// PgsPictureProblem names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "supkit/pgs_stream.h"
#include "supkit/pgs_writer.h"

namespace {

using namespace ostrel;

constexpr int MaxPixels = 16384;  // per object: keeps each run fast
constexpr int ColourTolerance = 3;

struct Reader {
    fuzz::Input bytes;
    std::size_t at = 0;
    std::uint8_t Next() { return at < bytes.size() ? bytes[at++] : 0; }
    int Next16() { return Next() << 8 | Next(); }
};

#define OSTREL_NOT_COVERED __attribute__((no_sanitize("coverage")))

// Pixels from runs of the input (entry, length), started over when it ends;
// entries are taken modulo the palette's size.
OSTREL_NOT_COVERED void FillObject(Reader runs, int entries, PgsPictureObject* object) {
    const std::size_t start = runs.at;
    object->pixels.resize(static_cast<std::size_t>(object->width) * object->height);
    int run = 0;
    std::uint8_t entry = 0;
    for (std::uint8_t& pixel : object->pixels) {
        if (run == 0) {
            if (runs.at >= runs.bytes.size()) runs.at = start;
            entry = static_cast<std::uint8_t>(runs.Next() % entries);
            run = 1 + runs.Next() % 64;
        }
        pixel = entry;
        --run;
    }
}

OSTREL_NOT_COVERED bool NearColour(const PgsColour& got, const PgsColour& want) {
    return std::abs(got.red - want.red) <= ColourTolerance && std::abs(got.green - want.green) <= ColourTolerance &&
           std::abs(got.blue - want.blue) <= ColourTolerance && got.alpha == want.alpha;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{fuzz::Input(data, size)};
    constexpr PgsVideoFormat Formats[] = {{1920, 1080, 0x10}, {1280, 720, 0x30}, {720, 480, 0x40}, {720, 576, 0x30}};
    const PgsVideoFormat format = Formats[in.Next() % 4];
    PgsPicture picture;
    picture.start = static_cast<std::uint32_t>(in.Next16()) * 97;
    picture.end = picture.start + static_cast<std::uint32_t>(in.Next16());
    const int entries = 1 + in.Next() % PgsWriterMaxEntries;
    for (int i = 0; i < entries; ++i)
        picture.palette.push_back(PgsColour{in.Next(), in.Next(), in.Next(), in.Next()});
    const int objects = 1 + in.Next() % 2;
    for (int i = 0; i < objects; ++i) {
        PgsPictureObject object;
        object.width = 1 + in.Next16() % std::min(format.width, MaxPixels);
        object.height = 1 + in.Next16() % std::max(1, std::min(format.height, MaxPixels / object.width));
        object.x = in.Next16() % (format.width - object.width + 1);
        object.y = in.Next16() % (format.height - object.height + 1);
        object.forced = (in.Next() & 1) != 0;
        picture.objects.push_back(std::move(object));
    }
    for (PgsPictureObject& object : picture.objects) FillObject(in, entries, &object);

    PgsWriter writer;
    writer.format = format;
    std::vector<std::uint8_t> bytes;
    const bool written = AppendPgsPicture(&writer, picture, &bytes);
    fuzz::Require(written == PgsPictureProblem(picture, format).empty(), "the writer refuses what the checks name");
    if (!written) return 0;
    FinishPgsStream(&writer, &bytes);

    const PgsStream stream = ReadPgsStream(bytes);
    fuzz::Require(stream.problems.empty(), "the reader finds no damage in what the writer wrote");
    fuzz::Require(stream.sets.size() == 2, "a show and a clear");
    const PgsDisplaySet& shown = stream.sets[0];
    fuzz::Require(shown.pts == picture.start && stream.sets[1].pts == picture.end, "times to the tick");
    fuzz::Require(stream.sets[1].shown.empty(), "the second set clears the screen");
    fuzz::Require(shown.shown.size() == picture.objects.size(), "every object shown");
    for (std::size_t i = 0; i < picture.objects.size(); ++i) {
        const PgsPictureObject& want = picture.objects[i];
        const PgsShownObject& got = shown.shown[i];
        fuzz::Require(got.x == want.x && got.y == want.y && got.width == want.width && got.height == want.height &&
                          got.forced == want.forced,
                      "each object at its place, of its size, forced as given");
        fuzz::Require(ShownEntries(got) == want.pixels, "each object's pixels come back");
    }
    for (std::size_t entry = 0; entry < picture.palette.size(); ++entry)
        fuzz::Require(NearColour(shown.colours[entry], picture.palette[entry]), "the palette comes back");
    for (const PgsDisplaySet& set : stream.sets) {
        for (const PgsSegment& segment : set.segments) fuzz::Require(segment.dts <= segment.pts, "DTS <= PTS");
    }
    return 0;
}
