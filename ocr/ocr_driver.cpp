// OstrelOCR's command line: its options, its texts and its hooks; each input
// goes through the pipeline (ocr_pipeline.h).
#include "ocr/ocr_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ocr/ocr_pipeline.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

bool ReadThreadCount(const OptionList& options, int* threads) {
    std::string value;
    if (GetOptionValue(&options, "j:", &value) == 0) {
        *threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        return true;
    }
    char* end = nullptr;
    const long count = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || count < 1 || count > MaxThreads) return false;
    *threads = static_cast<int>(count);
    return true;
}

FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, const char* /*fileName*/) {
    FileOutcome outcome;
    const std::string inputPath = fullPath != nullptr ? fullPath : "";
    RunOptions run;
    if (!ReadThreadCount(options, &run.threads)) {
        NoteProblem(&outcome, "-j: takes a number of threads from 1 to " + std::to_string(MaxThreads));
        return outcome;
    }
    if (GetOptionValue(&options, "lang:", &run.language) != 0 && run.language.empty()) {
        NoteProblem(&outcome, "-lang: takes the engine's language codes (eng, deu, eng+fra ...)");
        return outcome;
    }
    run.review = HasOption(&options, "review") != 0;
    RecogniseInput(inputPath, run, &outcome);
    return outcome;
}

}  // namespace ostrel::ocr
