// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the reading side on a film-length stream: 2000 blocks of
// full-frame (720x572) subtitle pictures, decoded to text with bitmaps, and
// described in an HTML page with bitmaps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "decoder/text_export.h"
#include "frontend/command_line.h"
#include "htmlview/html_report.h"
#include "tools/sample_stream.h"
#include "frontend/output_gate.h"

namespace {

namespace fs = std::filesystem;
// This count sets the size of the sample stream and is also the per-pass amount behind each
// blocks/s counter.
constexpr int FilmBlocks = 2000;

// A folder with the film-length stream, made once for all benchmarks and
// removed when the program ends.
struct FilmStream {
    fs::path folder;
    FilmStream() {
        // The random suffix lets separate runs at the same time use separate folders.
        folder = fs::temp_directory_path() / ("ostrel_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        ostrel::WriteSampleStream((folder / "film.sup").c_str(), FilmBlocks, true);
    }
    ~FilmStream() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& FilmFolder() {
    // This function-local static writes the stream on the first call only and is shared by all
    // three benchmarks. Its destructor removes the folder when the program ends.
    static const FilmStream stream;
    return stream.folder;
}

// Removes everything in the folder but the stream itself.
void RemoveOutputs(const fs::path& folder) {
    // Only "film.sup" is kept, so the next pass or benchmark reads the same input next to no
    // earlier outputs.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "film.sup") fs::remove(entry.path());
}

ostrel::OptionList BitmapOption() {
    ostrel::OptionList options;
    options.entries.push_back("bitmap");
    return options;
}

void BM_DecodeFilmWithBitmaps(benchmark::State& state) {
    const fs::path& folder = FilmFolder();
    const std::string input = (folder / "film.sup").string();
    const ostrel::OptionList options = BitmapOption();
    for (auto _ : state) {
        // The folder is cleared with timing paused, so each timed pass starts from a folder
        // holding only the stream and the clearing is not counted.
        state.PauseTiming();
        RemoveOutputs(folder);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ostrel::RunFileHandler(ostrel::DecodeToText, options, input.c_str()));
    }
    // kIsIterationInvariantRate multiplies by the iterations and divides by the elapsed time. For
    // example, 5 passes in 2 s give 2000 × 5 / 2 = 5000 blocks/s.
    state.counters["blocks/s"] = benchmark::Counter(FilmBlocks, benchmark::Counter::kIsIterationInvariantRate);
    // The outputs are cleared after the loop so that the next benchmark starts with only the
    // stream.
    RemoveOutputs(folder);
}
BENCHMARK(BM_DecodeFilmWithBitmaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HtmlReportWithBitmaps(benchmark::State& state) {
    const fs::path& folder = FilmFolder();
    const std::string input = (folder / "film.sup").string();
    const ostrel::OptionList options = BitmapOption();
    // Outputs are not removed between passes here, only after the loop, so later passes run with
    // the earlier passes' outputs present.
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::RunFileHandler(ostrel::WriteHtmlReport, options, input.c_str()));
    state.counters["blocks/s"] = benchmark::Counter(FilmBlocks, benchmark::Counter::kIsIterationInvariantRate);
    RemoveOutputs(folder);
}
BENCHMARK(BM_HtmlReportWithBitmaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HtmlReportText(benchmark::State& state) {
    const fs::path& folder = FilmFolder();
    const std::string input = (folder / "film.sup").string();
    // An empty option list means no "bitmap", so this run gives the text-only report to compare
    // with BM_HtmlReportWithBitmaps.
    const ostrel::OptionList options;
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::RunFileHandler(ostrel::WriteHtmlReport, options, input.c_str()));
    state.counters["blocks/s"] = benchmark::Counter(FilmBlocks, benchmark::Counter::kIsIterationInvariantRate);
    RemoveOutputs(folder);
}
BENCHMARK(BM_HtmlReportText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
