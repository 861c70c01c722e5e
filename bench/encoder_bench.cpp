// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the whole encoder on film-length inputs: 1500 two-line
// subtitles in a 720x576 frame with Contour 2, through both passes, as
// source text and as the same subtitles in a SubRip file, with and without
// italic words inside the lines; and that SubRip file as a 1920x1080 PGS stream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "encoder/encoder_driver.h"
#include "frontend/command_line.h"
#include "subrip/subrip_time.h"
#include "frontend/output_gate.h"

namespace {

namespace fs = std::filesystem;
constexpr int FilmSubtitles = 1500;
constexpr int FrameMs = 40;  // 25 frames per second

const char* const FirstLines[] = {
    "Where were you when the lights went out?",
    "I told you, I was at the station all night.",
    "Nobody leaves this room until we know.",
    "The train to Lyon leaves at half past nine.",
};
const char* const SecondLines[] = {
    "Don't lie to me, not again.",
    "Ask the porter, he saw me there.",
    "Sit down, all of you.",
    "We still have time for a coffee.",
};

// The line with its third word in italics.
std::string WithItalicWord(const std::string& line) {
    std::size_t start = 0;
    for (int word = 0; word < 2; ++word) start = line.find(' ', start) + 1;
    const std::size_t end = line.find(' ', start);
    return line.substr(0, start) + "<i>" + line.substr(start, end - start) + "</i>" + line.substr(end);
}

// A folder with the inputs and an empty profile, removed at the end. Every
// input holds the same subtitles: from frame 25 + 100 i to 75 frames later.
struct FilmInputs {
    fs::path folder;
    FilmInputs() {
        folder = fs::temp_directory_path() / ("ostrel_encbench_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        setenv("USERPROFILE", folder.c_str(), 1);
        std::ofstream text(folder / "film.txt", std::ios::binary);
        std::ofstream plain(folder / "plain.srt", std::ios::binary);
        std::ofstream italic(folder / "italic.srt", std::ios::binary);
        text << "; film-length benchmark text\nContour=2\n";
        for (int i = 0; i < FilmSubtitles; ++i) {
            const int from = 25 + 100 * i;
            const std::string first = FirstLines[i % 4];
            const std::string second = SecondLines[(i / 4) % 4];
            text << '{' << from << "}{" << from + 75 << '}' << first << '|' << second << '\n';
            const std::string times = ostrel::FormatSubRipTime(static_cast<std::int64_t>(from) * FrameMs) + " --> " +
                                      ostrel::FormatSubRipTime(static_cast<std::int64_t>(from + 75) * FrameMs);
            plain << i + 1 << '\n' << times << '\n' << first << '\n' << second << "\n\n";
            italic << i + 1 << '\n' << times << '\n' << WithItalicWord(first) << '\n' << second << "\n\n";
        }
    }
    ~FilmInputs() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const FilmInputs& Inputs() {
    static const FilmInputs inputs;
    return inputs;
}

void EncodeFile(benchmark::State& state, const char* name, ostrel::OptionList options = {}) {
    const std::string source = (Inputs().folder / name).string();
    for (auto _ : state) {
        const ostrel::FileOutcome outcome = ostrel::RunFileHandler(ostrel::EncodeSourceFile, options, source.c_str());
        if (outcome.status != ostrel::FileStatus::Ok) state.SkipWithError("encoding reported problems");
    }
    state.counters["subtitles/s"] =
        benchmark::Counter(FilmSubtitles, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EncodeFilm(benchmark::State& state) { EncodeFile(state, "film.txt"); }
void BM_EncodeFilmSubRip(benchmark::State& state) { EncodeFile(state, "plain.srt"); }
void BM_EncodeFilmSubRipItalics(benchmark::State& state) { EncodeFile(state, "italic.srt"); }
// The same SubRip file as a Blu-ray PGS stream in a 1920x1080 frame.
void BM_EncodeFilmSubRipPgs(benchmark::State& state) { EncodeFile(state, "plain.srt", ostrel::OptionList{{"pgs"}}); }
BENCHMARK(BM_EncodeFilm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeFilmSubRip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeFilmSubRipItalics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeFilmSubRipPgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
