// SPDX-License-Identifier: GPL-3.0-or-later
// Running a step over many pictures on several threads. Each thread takes
// an engine once (one that an earlier step loaded, else a new one) and
// takes pictures one by one; the step writes each picture's result to that
// picture alone, so the outcome is the same for any number of threads. An
// engine reads each picture as if it were its first, so one that has read
// other pictures serves as well as a new one.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ocr_engine.h"

namespace ostrel {
struct OutputGate;
}

namespace ostrel::ocr {

// The engines that threaded steps have loaded and handed back, kept for the
// next step: loading one costs more than reading several pictures. Shared
// by the threads of a step.
class EngineShelf {
public:
    // An engine of `languages` ("eng", "eng+fra"): one handed back earlier,
    // else a new one. Null when the engine cannot start.
    platform::OcrEnginePtr Take(const std::string& languages);
    // Keeps `engine`, of `languages`, for a later Take.
    void HandBack(const std::string& languages, platform::OcrEnginePtr engine);

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, platform::OcrEnginePtr>> engines_;  // guarded by mutex_
};

struct ThreadSettings {
    std::string languages = "eng";  // what each thread's engine is started with
    int threads = 1;                // at least 1
    bool showProgress = false;      // draw a progress line on standard error
    // Where the run hears of the pictures read (run_progress.h): the
    // stream's pictures read before these and all of them.
    OutputGate* gate = nullptr;
    std::size_t picturesBefore = 0;
    std::size_t picturesTotal = 0;
};

// How a threaded run ended.
enum class ThreadedRunResult {
    Done,               // the step ran for every picture
    EngineCannotStart,  // a thread's engine could not be started; some pictures were not taken
};

// The work done on picture `index` with the engine of the thread that took it.
using PictureStep = std::function<void(platform::OcrEngine* engine, std::size_t index)>;

// Runs `step` once for every index below `count`, each thread with an
// engine taken from `engines` and handed back to it at the end.
ThreadedRunResult RunOnThreads(std::size_t count, const ThreadSettings& settings, const PictureStep& step,
                               EngineShelf* engines);

// The work done with an engine of `languages[index]` (see RunPerLanguage).
using LanguageStep = std::function<void(platform::OcrEngine* engine, std::size_t index)>;

// The work of a thread that finds no language left to take while others
// still work on theirs: called again and again until every language is done
// or it returns false. It takes the engines it needs from `engines`.
using SpareStep = std::function<bool(EngineShelf* engines)>;

// Whether language `index` is still to be read, asked when every language
// before it is done (see RunPerLanguage): it may judge by what they found.
using LanguageWanted = std::function<bool(std::size_t index)>;

// Runs `step` once for each of `languages` ("eng", "fra" ...), each time with
// an engine of that language taken from `engines` for it alone (and handed
// back after), on up to `threads` threads at once; a thread left without a
// language runs `spare` (when given) until the last language is done. With
// `wanted`, the first languages, one per thread, start at once, and each
// later one waits until every language before it is done; a language that
// `wanted` turns down is passed over, its engine not loaded.
ThreadedRunResult RunPerLanguage(const std::vector<std::string>& languages, int threads, const LanguageStep& step,
                                 EngineShelf* engines, const SpareStep& spare = nullptr,
                                 const LanguageWanted& wanted = nullptr);

}  // namespace ostrel::ocr
