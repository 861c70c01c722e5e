// Running a step over many pictures on several threads. Each thread loads
// its own engine once and takes pictures one by one; the step writes each
// picture's result to that picture alone, so the outcome is the same for any
// number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ocr_engine.h"

namespace ostrel::ocr {

struct ThreadSettings {
    std::string languages = "eng";  // what each thread's engine is started with
    int threads = 1;                // at least 1
    bool showProgress = false;      // draw a progress line on standard error
};

// How a threaded run ended.
enum class ThreadedRunResult {
    Done,               // the step ran for every picture
    EngineCannotStart,  // a thread's engine could not be started; some pictures were not taken
};

// The work done on picture `index` with the engine of the thread that took it.
using PictureStep = std::function<void(platform::OcrEngine* engine, std::size_t index)>;

// Runs `step` once for every index below `count`.
ThreadedRunResult RunOnThreads(std::size_t count, const ThreadSettings& settings, const PictureStep& step);

// The work done with an engine of `languages[index]` (see RunPerLanguage).
using LanguageStep = std::function<void(platform::OcrEngine* engine, std::size_t index)>;

// Runs `step` once for each of `languages` ("eng", "fra" ...), each time with
// an engine of that language loaded for it alone, on up to `threads`
// threads at once.
ThreadedRunResult RunPerLanguage(const std::vector<std::string>& languages, int threads, const LanguageStep& step);

}  // namespace ostrel::ocr
