// Benchmarks of the PGS conversion's picture work: a film's worth of 1080p
// two-line subtitles (1500 display sets of white letters, antialiased, in a
// black edge) scaled onto the DVD frame and reduced to four colours, and
// made into the sub-picture blocks the reading programs read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "reader/pgs_input.h"
#include "supkit/pgs_dvd_pictures.h"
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
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < Pictures; ++i) pictures.push_back(TwoLines(static_cast<unsigned>(i) * 7919u + 1));
    ostrel::PgsStream stream;
    for (int i = 0; i < FilmSets; ++i) {
        ostrel::PgsDisplaySet set;
        set.pts = static_cast<std::uint32_t>(i) * 4 * 90000;
        set.composition.width = 1920;
        set.composition.height = 1080;
        set.colours = colours;
        ostrel::PgsShownObject object;
        object.x = (1920 - ObjectWidth) / 2;
        object.y = 1080 - 60 - ObjectHeight;
        object.width = ObjectWidth;
        object.height = ObjectHeight;
        object.pixels = pictures[static_cast<std::size_t>(i) % Pictures];
        set.shown.push_back(std::move(object));
        stream.sets.push_back(std::move(set));
    }
    return stream;
}

const ostrel::PgsStream& Film() {
    static const ostrel::PgsStream stream = FilmStream();
    return stream;
}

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
