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

void PrintBanner() {
    std::fputs("OstrelOCR version 1.5 - DVD subtitle text recognition.\n"
               "Part of the Ostrel subtitle tools (see README.md).\n"
               "\n",
               stdout);
}

void PrintUsage() {
    std::fputs("Usage:  OstrelOCR  [-options] subtitle1.sup [subtitle2.sup ...]\n\n"
               "          where subtitle1.sup is a sub-picture stream (.sup) or a VobSub index (.idx)\n"
               "          options\n"
               "                -help         display help\n"
               "                -lang:L       recognition language (eng, deu, fra, eng+fra ...)\n"
               "                -review       also write name.ocr.html: every picture beside its text\n"
               "                -j:N          read N pictures at once (default: one per core)\n"
               "                -version      display version info\n"
               "\n",
               stdout);
}

void ShowHelpAndVersion(const OptionList& options) {
    if (HasOption(&options, "h") || HasOption(&options, "help")) {
        PrintUsage();
        std::fputs("DVD subtitle text recognition reads the pictures of sub-picture streams\n"
                   "and writes their text as SubRip, beside each input:\n"
                   "\n"
                   "  movie.sup        -->  movie.srt (UTF-8, times in milliseconds)\n"
                   "  forced subtitles -->  movie.forced.srt (only when the stream has any)\n"
                   "  -review          -->  movie.ocr.html (every picture beside its text)\n"
                   "  movie.idx        -->  one .srt per stream (movie.en.srt, movie.de.srt ...)\n"
                   "\n"
                   "Italic lines are written as <i>...</i>, and subtitles in the upper part\n"
                   "of the frame begin with {\\an8}. Entries with doubtful words and pictures\n"
                   "without readable text are listed on standard error.\n"
                   "\n"
                   "The language is -lang:, else the VobSub stream's own when its data is\n"
                   "installed, else eng. Data for other languages comes in Debian packages\n"
                   "named tesseract-ocr-<code> (tesseract-ocr-deu, tesseract-ocr-fra ...).\n\n",
                   stdout);
    }
    if (HasOption(&options, "version")) {
        std::fprintf(stdout,
                     "Home page (see README.md)\n"
                     "Bug report send to the project's issue tracker (see README.md)\n"
                     "\n"
                     "Text engine: %s\n"
                     "\n",
                     platform::OcrEngineVersion().c_str());
    }
}

ProgramHooks Hooks() {
    ProgramHooks hooks;
    hooks.programName = ProgramName;
    hooks.PrintBanner = PrintBanner;
    hooks.PrintUsage = PrintUsage;
    hooks.ShowHelpAndVersion = ShowHelpAndVersion;
    hooks.fileHandler = RecogniseFile;
    return hooks;
}

}  // namespace ostrel::ocr
