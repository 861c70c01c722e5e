// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of PGS work on a film's worth of 1080p two-line subtitles (1500
// display sets of white letters, antialiased, in a black edge): the stream
// read from its bytes with every set's screen built and composed, the
// conversion's scaling onto the DVD frame and reduction to four colours,
// and the sub-picture blocks the reading programs read made from it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "reader/pgs_input.h"
#include "supkit/pgs_dvd_pictures.h"
#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"

namespace {

constexpr int FilmSets = 1500;
constexpr int Pictures = 8;  // different pictures, shown in turn
// Two lines of 38 letters 42 pixels high (a 56-pixel font), 62 pixels apart.
constexpr int ObjectWidth = 940;
constexpr int ObjectHeight = 130;
constexpr int Letters = 38;
constexpr int LetterHeight = 42;
constexpr int LineSpacing = 62;
constexpr int LetterPitch = 24;
constexpr int Stroke = 5;
constexpr int Edge = 3;
enum Entry : std::uint8_t { Clear = 0, Text = 1, Outline = 2, Blend = 3, Rim = 4 };

// Letters as segments of a 2 x 2 grid of cells (three bars across, four
// down), chosen by the bits of `shape`; two lines of them.
std::vector<std::uint8_t> TwoLines(unsigned seed) {
    std::vector<bool> text(static_cast<std::size_t>(ObjectWidth) * ObjectHeight, false);
    const auto fill = [&](int x, int y, int width, int height) {
        for (int row = y; row < y + height; ++row)
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(row) * ObjectWidth + x, width, true);
    };
    const int letterWidth = LetterPitch - 8;
    for (int line = 0; line < 2; ++line) {
        const int top = 12 + line * LineSpacing;
        for (int letter = 0; letter < Letters; ++letter) {
            seed = seed * 1103515245u + 12345u;
            const unsigned shape = (seed >> 8) | 1;
            const int left = 10 + letter * LetterPitch;
            for (int bar = 0; bar < 3; ++bar) {
                if (shape & (1u << bar)) fill(left, top + bar * (LetterHeight - Stroke) / 2, letterWidth, Stroke);
            }
            for (int bar = 0; bar < 4; ++bar) {
                if (shape & (8u << bar))
                    fill(left + (bar % 2) * (letterWidth - Stroke), top + (bar / 2) * LetterHeight / 2, Stroke,
                         LetterHeight / 2);
            }
        }
    }
    std::vector<std::uint8_t> pixels(text.size(), Clear);
    for (int y = 0; y < ObjectHeight; ++y) {
        for (int x = 0; x < ObjectWidth; ++x) {
            int nearest = Edge + 2;
            for (int dy = -Edge - 1; dy <= Edge + 1; ++dy) {
                for (int dx = -Edge - 1; dx <= Edge + 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= ObjectWidth || ny >= ObjectHeight) continue;
                    if (text[static_cast<std::size_t>(ny) * ObjectWidth + nx])
                        nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                }
            }
            std::uint8_t& pixel = pixels[static_cast<std::size_t>(y) * ObjectWidth + x];
            if (nearest == 0) {
                const bool inside = x > 0 && y > 0 && x + 1 < ObjectWidth && y + 1 < ObjectHeight &&
                                    text[static_cast<std::size_t>(y) * ObjectWidth + x - 1] &&
                                    text[static_cast<std::size_t>(y) * ObjectWidth + x + 1] &&
                                    text[static_cast<std::size_t>(y - 1) * ObjectWidth + x] &&
                                    text[static_cast<std::size_t>(y + 1) * ObjectWidth + x];
                pixel = inside ? Text : Blend;
            } else if (nearest <= Edge) {
                pixel = Outline;
            } else if (nearest == Edge + 1) {
                pixel = Rim;
            }
        }
    }
    return pixels;
}

// The film as the reader gives it: each set shows one two-line object.
ostrel::PgsStream FilmStream() {
    ostrel::PgsColours colours{};
    colours[Text] = {255, 255, 255, 255};
    colours[Outline] = {0, 0, 0, 255};
    colours[Blend] = {128, 128, 128, 255};
    colours[Rim] = {0, 0, 0, 96};
    // Each picture coded once and shared by the sets that show it, as the reader shares an object's code.
    std::vector<ostrel::PgsShownObject> pictures;
    for (int i = 0; i < Pictures; ++i) {
        pictures.push_back(ostrel::ShowWholeObject((1920 - ObjectWidth) / 2, 1080 - 60 - ObjectHeight, ObjectWidth,
                                                   ObjectHeight, TwoLines(static_cast<unsigned>(i) * 7919u + 1)));
    }
    ostrel::PgsStream stream;
    for (int i = 0; i < FilmSets; ++i) {
        ostrel::PgsDisplaySet set;
        set.pts = static_cast<std::uint32_t>(i) * 4 * 90000;
        set.composition.width = 1920;
        set.composition.height = 1080;
        set.colours = colours;
        set.shown.push_back(pictures[static_cast<std::size_t>(i) % Pictures]);
        stream.sets.push_back(std::move(set));
    }
    return stream;
}

const ostrel::PgsStream& Film() {
    static const ostrel::PgsStream stream = FilmStream();
    return stream;
}

// The film as a ".sup" holds it: per set a composition (an epoch start
// placing one object), a window, the palette, the object's definition (its
// run-length data cut into segments of at most MaxObjectPart bytes) and an
// end segment.
struct SegmentWriter {
    std::vector<std::uint8_t> bytes;

    void Big(unsigned value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    // The segment's head; its payload follows, `size` bytes.
    void Head(std::uint8_t type, std::uint32_t pts, std::size_t size) {
        bytes.insert(bytes.end(), {'P', 'G'});
        Big(pts, 4);
        Big(0, 4);
        Big(type, 1);
        Big(static_cast<unsigned>(size), 2);
    }
};

constexpr std::size_t MaxObjectPart = 65000;

std::vector<std::uint8_t> FilmBytes() {
    const ostrel::PgsStream& film = Film();
    std::vector<std::vector<std::uint8_t>> codes;
    for (int i = 0; i < Pictures; ++i) {
        const ostrel::PgsShownObject& object = film.sets[static_cast<std::size_t>(i)].shown[0];
        codes.push_back(ostrel::EncodePgsObject(ostrel::ShownEntries(object), object.width, object.height));
    }
    const std::pair<std::uint8_t, ostrel::PgsColour> entries[] = {
        {Clear, {16, 128, 128, 0}}, {Text, {235, 128, 128, 255}}, {Outline, {16, 128, 128, 255}},
        {Blend, {126, 128, 128, 255}}, {Rim, {16, 128, 128, 96}}};
    SegmentWriter out;
    for (std::size_t i = 0; i < film.sets.size(); ++i) {
        const ostrel::PgsDisplaySet& set = film.sets[i];
        const ostrel::PgsShownObject& object = set.shown[0];
        out.Head(ostrel::PgsCompositionType, set.pts, 19);
        out.Big(1920, 2), out.Big(1080, 2), out.Big(0x10, 1), out.Big(static_cast<unsigned>(i), 2);
        out.Big(ostrel::PgsEpochStart, 1), out.Big(0, 1), out.Big(0, 1), out.Big(1, 1);
        out.Big(0, 2), out.Big(0, 1), out.Big(0, 1), out.Big(static_cast<unsigned>(object.x), 2);
        out.Big(static_cast<unsigned>(object.y), 2);
        out.Head(ostrel::PgsWindowType, set.pts, 10);
        out.Big(1, 1), out.Big(0, 1), out.Big(static_cast<unsigned>(object.x), 2);
        out.Big(static_cast<unsigned>(object.y), 2), out.Big(ObjectWidth, 2), out.Big(ObjectHeight, 2);
        out.Head(ostrel::PgsPaletteType, set.pts, 2 + 5 * std::size(entries));
        out.Big(0, 2);
        for (const auto& [id, ycrcb] : entries) {
            out.Big(id, 1), out.Big(ycrcb.red, 1), out.Big(ycrcb.green, 1), out.Big(ycrcb.blue, 1);
            out.Big(ycrcb.alpha, 1);
        }
        const std::vector<std::uint8_t>& code = codes[i % Pictures];
        for (std::size_t from = 0; from < code.size(); from += MaxObjectPart) {
            const std::size_t part = std::min(MaxObjectPart, code.size() - from);
            const bool first = from == 0;
            const bool last = from + part == code.size();
            out.Head(ostrel::PgsObjectType, set.pts, 4 + (first ? 7 : 0) + part);
            out.Big(0, 2), out.Big(0, 1), out.Big((first ? 0x80 : 0) | (last ? 0x40 : 0), 1);
            if (first) out.Big(static_cast<unsigned>(code.size() + 4), 3), out.Big(ObjectWidth, 2), out.Big(ObjectHeight, 2);
            out.bytes.insert(out.bytes.end(), code.begin() + static_cast<std::ptrdiff_t>(from),
                             code.begin() + static_cast<std::ptrdiff_t>(from + part));
        }
        out.Head(ostrel::PgsEndType, set.pts, 0);
    }
    return out.bytes;
}

// Reading the film from its bytes: segments parsed, objects joined and their
// code checked and kept, every set's screen built (the objects it shows and
// its colours).
void BM_ReadFilm(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = FilmBytes();
    for (auto _ : state) {
        const ostrel::PgsStream stream = ostrel::ReadPgsStream(bytes);
        if (stream.sets.size() != FilmSets || !stream.problems.empty()) state.SkipWithError("the film does not read back");
        benchmark::DoNotOptimize(stream.sets.data());
    }
    state.SetItemsProcessed(state.iterations() * FilmSets);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFilm)->Unit(benchmark::kMillisecond);

// Reading the film and composing each screen as a picture of colours with
// alpha, as OstrelHTML's page shows it.
void BM_ReadAndComposeFilm(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = FilmBytes();
    for (auto _ : state) {
        const ostrel::PgsStream stream = ostrel::ReadPgsStream(bytes);
        if (stream.sets.size() != FilmSets || !stream.problems.empty()) state.SkipWithError("the film does not read back");
        for (const ostrel::PgsDisplaySet& set : stream.sets) {
            const ostrel::PgsScreen screen = ostrel::ComposePgsScreen(set);
            benchmark::DoNotOptimize(screen.pixels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * FilmSets);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadAndComposeFilm)->Unit(benchmark::kMillisecond);

// From the stream as read: each picture is decoded from its code here.
void BM_ReduceFilmForDvd(benchmark::State& state) {
    const ostrel::PgsStream& stream = Film();
    for (auto _ : state) {
        const ostrel::DvdSubPictures dvd = ostrel::ReduceForDvd(stream, ostrel::DvdFrame576);
        if (dvd.pictures.size() != FilmSets) state.SkipWithError("a picture went missing");
        benchmark::DoNotOptimize(dvd.pictures.data());
    }
    state.SetItemsProcessed(state.iterations() * FilmSets);
}
BENCHMARK(BM_ReduceFilmForDvd)->Unit(benchmark::kMillisecond);

// The film as the blocks the reading programs read: argument 0 on the DVD
// frame (the conversion, OstrelDecode), 1 on the frame OstrelOCR reads (540
// lines, one block per object).
void BM_MakeFilmBlocks(benchmark::State& state) {
    const ostrel::PgsStream& stream = Film();
    ostrel::PgsFrameChoice choice;
    if (state.range(0) == 1) choice = ostrel::PgsFrameChoice{.ownFrame = true, .maxLines = 540, .perPosition = true};
    for (auto _ : state) {
        const ostrel::PgsBlocks blocks = ostrel::MakePgsBlocks(stream, choice);
        if (blocks.blocks.size() != FilmSets) state.SkipWithError("a block went missing");
        benchmark::DoNotOptimize(blocks.blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * FilmSets);
}
BENCHMARK(BM_MakeFilmBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
