// The language choice with real language data folders, the threads that
// read a stream's pictures, and the progress line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "ocr/engine_threads.h"
#include "ocr/language_choice.h"
#include "ocr/progress_line.h"
#include "platform/ocr_engine.h"
#include "support/program_run.h"

namespace ostrel::ocr {
namespace {

namespace fs = std::filesystem;

// Points the engine at a data folder of the test's own for as long as it lives.
struct DataFolderScope {
    std::string saved;
    bool hadValue = false;
    explicit DataFolderScope(const fs::path& folder) {
        if (const char* value = std::getenv("TESSDATA_PREFIX")) saved = value, hadValue = true;
        setenv("TESSDATA_PREFIX", folder.c_str(), 1);
    }
    ~DataFolderScope() {
        if (hadValue) setenv("TESSDATA_PREFIX", saved.c_str(), 1); else unsetenv("TESSDATA_PREFIX");
    }
};

TEST(LanguageChoice, CodesAndPackages) {
    EXPECT_EQ(EngineLanguageCode("de"), "deu");
    EXPECT_EQ(EngineLanguageCode("EN"), "eng");
    EXPECT_EQ(EngineLanguageCode("zh"), "chi_sim");
    EXPECT_EQ(EngineLanguageCode("fra"), "fra");
    EXPECT_EQ(EngineLanguageCode("xx"), "");
    EXPECT_EQ(EngineLanguageCode(""), "");
    EXPECT_EQ(LanguagePackage("deu"), "tesseract-ocr-deu");
    EXPECT_EQ(LanguagePackage("chi_sim"), "tesseract-ocr-chi-sim");
}

TEST(LanguageChoice, StreamLanguageWhereItsDataIsInstalledElseEnglish) {
    const fs::path english = fs::path(platform::OcrDataFolder()) / "eng.traineddata";
    if (!fs::exists(english)) GTEST_SKIP() << "no English data at " << english;
    fixture::TempFolder folder;
    fs::create_symlink(english, folder.path / "eng.traineddata");
    fs::create_symlink(english, folder.path / "deu.traineddata");  // stands for installed German data
    DataFolderScope scope(folder.path);

    EXPECT_EQ(ChooseLanguage("", "de").languages, "deu");
    EXPECT_EQ(ChooseLanguage("", "fr").languages, "eng");
    EXPECT_EQ(ChooseLanguage("", "").languages, "eng");
    EXPECT_TRUE(ChooseLanguage("", "fr").missing.empty());
    EXPECT_EQ(ChooseLanguage("eng+deu", "fr").languages, "eng+deu");
    EXPECT_TRUE(ChooseLanguage("eng+deu", "").missing.empty());
    EXPECT_EQ(ChooseLanguage("fra+eng+ita", "").missing, (std::vector<std::string>{"fra", "ita"}));
    EXPECT_EQ(ChooseLanguage("../eng", "").missing, (std::vector<std::string>{"../eng"}));
    EXPECT_EQ(platform::CreateOcrEngine("fra"), nullptr);
    EXPECT_NE(platform::CreateOcrEngine("deu"), nullptr);
}

TEST(EngineThreads, EveryPictureOnceOnAnyNumberOfThreadsAndAnEngineThatCannotStartIsTheResult) {
    const fs::path english = fs::path(platform::OcrDataFolder()) / "eng.traineddata";
    if (!fs::exists(english)) GTEST_SKIP() << "no English data at " << english;
    fixture::TempFolder folder;
    fs::create_symlink(english, folder.path / "eng.traineddata");
    DataFolderScope scope(folder.path);

    ThreadSettings settings;
    settings.languages = "eng";
    for (int threads : {1, 3}) {
        settings.threads = threads;
        std::vector<int> taken(12, 0);
        const ThreadedRunResult result =
            RunOnThreads(taken.size(), settings, [&taken](platform::OcrEngine* engine, std::size_t index) {
                if (engine != nullptr) ++taken[index];
            });
        EXPECT_EQ(result, ThreadedRunResult::Done) << threads;
        EXPECT_EQ(taken, std::vector<int>(12, 1)) << threads;
    }
    EXPECT_EQ(RunOnThreads(0, settings, [](platform::OcrEngine*, std::size_t) {}), ThreadedRunResult::Done);

    settings.languages = "fra";  // not in the folder
    std::atomic<int> steps{0};
    EXPECT_EQ(RunOnThreads(5, settings, [&steps](platform::OcrEngine*, std::size_t) { ++steps; }),
              ThreadedRunResult::EngineCannotStart);
    EXPECT_EQ(steps, 0);
}

TEST(ProgressLine, DoneTotalRateAndTimeLeft) {
    EXPECT_EQ(ProgressText(12, 100, 3.0), "  12/100 subtitles, 4.0/s, 0:22 left");
    EXPECT_EQ(ProgressText(0, 100, 0.0), "  0/100 subtitles, 0.0/s");
    EXPECT_EQ(ProgressText(100, 100, 20.0), "  100/100 subtitles, 5.0/s");
    EXPECT_EQ(ProgressText(1, 8000, 1.0), "  1/8000 subtitles, 1.0/s, 2:13:19 left");
}

}  // namespace
}  // namespace ostrel::ocr
