// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of OstrelVobSub on a film-length stream: 2000 units of
// full-frame (720x572) pictures converted from ".sup" to VobSub, and from
// VobSub back to ".sup". Counters give units per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <random>
#include <string>

#include "frontend/command_line.h"
#include "tools/sample_stream.h"
#include "vobsub/vobsub_convert.h"
#include "frontend/output_gate.h"

namespace {

namespace fs = std::filesystem;
constexpr int FilmUnits = 2000;

// A folder with the stream as "film.sup" and as "film.idx" and "film.sub",
// made once and removed when the program ends.
struct FilmVobSub {
    fs::path folder;
    FilmVobSub() {
        folder = fs::temp_directory_path() / ("ostrel_vobsub_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "sup");
        fs::create_directories(folder / "vobsub");
        ostrel::WriteSampleStream((folder / "sup" / "film.sup").c_str(), FilmUnits, true);
        fs::copy(folder / "sup" / "film.sup", folder / "vobsub" / "film.sup");
        ostrel::RunFileHandler(ostrel::ConvertVobSub, ostrel::OptionList{}, (folder / "vobsub" / "film.sup").c_str());
        fs::remove(folder / "vobsub" / "film.sup");
    }
    ~FilmVobSub() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& FilmFolder() {
    static const FilmVobSub film;
    return film.folder;
}

// `kept`: outputs that the next pass would keep (an index and its ".sub" are
// never replaced), removed between passes so that each pass writes the same
// names, as a single run does.
void Convert(benchmark::State& state, const fs::path& input, const std::vector<fs::path>& kept = {}) {
    for (auto _ : state) {
        const ostrel::FileOutcome outcome = ostrel::RunFileHandler(ostrel::ConvertVobSub, ostrel::OptionList{}, input.c_str());
        if (outcome.status != ostrel::FileStatus::Ok) state.SkipWithError("the conversion failed");
        if (kept.empty()) continue;
        state.PauseTiming();
        for (const fs::path& path : kept) fs::remove(path);
        state.ResumeTiming();
    }
    std::fflush(stdout);
    state.counters["units/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FilmUnits,
                                                   benchmark::Counter::kIsRate);
}

void BM_SupToVobSub(benchmark::State& state) {
    const fs::path sup = FilmFolder() / "sup";
    Convert(state, sup / "film.sup", {sup / "film.idx", sup / "film.sub"});
}
void BM_VobSubToSup(benchmark::State& state) { Convert(state, FilmFolder() / "vobsub" / "film.idx"); }

BENCHMARK(BM_SupToVobSub)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VobSubToSup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
