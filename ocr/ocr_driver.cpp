// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR's command line: its options, its texts and its hooks; each input
// goes through the pipeline (ocr_pipeline.h).
#include "ocr/ocr_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ocr/ocr_pipeline.h"
#include "ocr/output_formats.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "platform/ocr_engine.h"
#include "reader/reader_options.h"
#include "reader/subtitle_input.h"

namespace ostrel::ocr {

// An absent -j: gives the machine's core count. A present one must parse in full as a base-10
// whole number within 1..MaxThreads: "8" gives 8, "8x" fails because strtol stops at the x, and
// "0" or "300" fail the range.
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

namespace {

using platform::IsAsciiDigit;
using platform::IsAsciiLower;

// One engine code: three lowercase letters, then "_" parts of lowercase
// letters or digits.
bool IsEngineCode(const std::string& code) {
    // The first three characters must be lowercase letters, and a fourth, if there is one, must
    // open a "_" part: "eng" and "chi_sim" pass, "Eng" and "engl" fail.
    if (code.size() < 3 || !IsAsciiLower(code[0]) || !IsAsciiLower(code[1]) || !IsAsciiLower(code[2])) return false;
    if (code.size() == 3) return true;
    if (code[3] != '_') return false;
    // True while the current part has no character yet. code[3] has just opened one, so "chi__sim"
    // fails at the second underscore and "chi_" fails at the end.
    bool partEmpty = true;
    for (std::size_t i = 4; i < code.size(); ++i) {
        if (code[i] == '_') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if (IsAsciiLower(code[i]) || IsAsciiDigit(code[i])) {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

}  // namespace

// Wraps the value as a one-entry "j:" option list, so the check made while the options are read
// and the one RecogniseFile makes cannot disagree.
std::string ThreadCountProblem(const std::string& value) {
    OptionList options;
    options.entries.push_back("j:" + value);
    int threads = 0;
    if (ReadThreadCount(options, &threads)) return {};
    return "-j: takes a number of threads from 1 to " + std::to_string(MaxThreads);
}

// Splits at each '+' and checks every piece, so an empty piece fails. "eng+fra" checks "eng", then
// "fra", and passes; "eng+" or "" ends on an empty code and is refused.
std::string LanguageCodesProblem(const std::string& value) {
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = value.find('+', start);
        const std::string code = value.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (!IsEngineCode(code)) return "-lang: takes the engine's language codes (eng, deu, eng+fra ...)";
        if (plus == std::string::npos) return {};
        start = plus + 1;
    }
}

std::string HearingImpairedProblem(const std::string& value) {
    if (value == "drop" || value == "keep") return {};
    return "-hi: takes drop (sound descriptions and speaker labels left out) or keep";
}

// The middle field is true for exactly the four options that also carry a check of their value.
// The shared disc and library options follow the program's own.
std::vector<OptionSpec> OcrOptions() {
    std::vector<OptionSpec> options = {
        {"h", false, nullptr},          {"help", false, nullptr},
        {"version", false, nullptr},    {"review", false, nullptr},
        {"lang", true, LanguageCodesProblem}, {"j", true, ThreadCountProblem},
        {"format", true, FormatsProblem},     {"hi", true, HearingImpairedProblem},
    };
    for (const OptionSpec& option : DiscOptions()) options.push_back(option);
    for (const OptionSpec& option : LibraryOptions()) options.push_back(option);
    return options;
}

// Checks the options in a fixed order. The first bad one is noted, and the handler returns before
// any input is opened.
FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, OutputGate* gate) {
    FileOutcome outcome;
    const std::string inputPath = fullPath != nullptr ? fullPath : "";
    RunOptions run;
    if (!ReadThreadCount(options, &run.threads)) {
        NoteProblem(&outcome, "-j: takes a number of threads from 1 to " + std::to_string(MaxThreads));
        return outcome;
    }
    // Only an empty -lang: value is refused here; the codes themselves are checked by
    // LanguageCodesProblem when the options are read.
    if (GetOptionValue(&options, "lang:", &run.language) != 0 && run.language.empty()) {
        NoteProblem(&outcome, "-lang: takes the engine's language codes (eng, deu, eng+fra ...)");
        return outcome;
    }
    run.review = HasOption(&options, "review") != 0;
    std::string value;
    if (GetOptionValue(&options, "format:", &value) != 0 && !ParseFormats(value, &run.formats)) {
        NoteProblem(&outcome, FormatsProblem(value));
        return outcome;
    }
    value.clear();
    if (GetOptionValue(&options, "hi:", &value) != 0) {
        if (!HearingImpairedProblem(value).empty()) {
            NoteProblem(&outcome, HearingImpairedProblem(value));
            return outcome;
        }
        run.dropHearingImpaired = value == "drop";
    }
    run.commandLine = &options;
    run.gate = gate;
    // One shelf for the whole run, shared by inputs read at once (it is
    // thread-safe); never freed: the engine's own globals may be gone when
    // the program's statics are destroyed.
    static EngineShelf* const runEngines = new EngineShelf;
    run.engines = runEngines;
    // Reading takes long: a folder that takes no output fails now. (A
    // disc's outputs go into the current folder, named after the disc.)
    const bool disc = platform::IsFolder(inputPath) || platform::IsDeviceOrPipe(inputPath);
    // Only the first format's output is tried here. The pipeline claims every format's file for
    // each stream before that stream's pictures are read.
    if (!disc && !CanCreateOutput(*gate, inputPath, FormatExtension(run.formats.front()), &outcome)) return outcome;
    InputSource source = OpenInput(options, inputPath, &outcome);
    // Parts are read one after another, sharing the run's settings, its engine shelf and one
    // outcome.
    for (const InputPart& part : source.parts) RecogniseInput(&source, part, run, &outcome);
    return outcome;
}

}  // namespace ostrel::ocr
