// SPDX-License-Identifier: GPL-3.0-or-later
// The language choice with language data folders the tests name, the
// threads that read a stream's pictures, and the progress line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ocr/engine_threads.h"
#include "ocr/common_words.h"
#include "ocr/language_choice.h"
#include "ocr/language_scripts.h"
#include "ocr/progress_line.h"
#include "ocr/read_ahead.h"
#include "platform/ocr_engine.h"
#include "ocr_runs.h"
#include "support/program_run.h"

namespace ostrel::ocr {
namespace {

namespace fs = std::filesystem;

using ocrtest::LanguageDataScope;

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

TEST(LanguageChoice, StreamLanguageWhereItsDataIsInstalledElseEvidenceAmongTheInstalled) {
    const LanguageDataScope languages({"eng", "deu"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EXPECT_EQ(platform::InstalledLanguages(), (std::vector<std::string>{"deu", "eng"}));
    EXPECT_EQ(ChooseLanguage("", "de").languages, "deu");
    EXPECT_TRUE(ChooseLanguage("", "de").candidates.empty());
    // Without a language, or with one without data: each installed language
    // is tried, English first.
    for (const char* id : {"fr", "", "und"}) {
        const LanguageChoice choice = ChooseLanguage("", id);
        EXPECT_EQ(choice.languages, "") << id;
        EXPECT_EQ(choice.candidates, (std::vector<std::string>{"eng", "deu"})) << id;
        EXPECT_TRUE(choice.missing.empty()) << id;
    }
    EXPECT_EQ(ChooseLanguage("eng+deu", "fr").languages, "eng+deu");
    EXPECT_TRUE(ChooseLanguage("eng+deu", "").missing.empty());
    EXPECT_EQ(ChooseLanguage("fra+eng+ita", "").missing, (std::vector<std::string>{"fra", "ita"}));
    EXPECT_EQ(ChooseLanguage("../eng", "").missing, (std::vector<std::string>{"../eng"}));
    EXPECT_EQ(platform::CreateOcrEngine("fra"), nullptr);
    EXPECT_NE(platform::CreateOcrEngine("deu"), nullptr);

    // One language installed: that one, without trying.
    const LanguageDataScope english({"eng", "osd"});
    OSTREL_REQUIRE(english.MissingPackage());
    EXPECT_EQ(platform::InstalledLanguages(), (std::vector<std::string>{"eng"}));
    EXPECT_EQ(ChooseLanguage("", "").languages, "eng");
    EXPECT_TRUE(ChooseLanguage("", "fr").candidates.empty());
    const LanguageDataScope none({});
    EXPECT_EQ(ChooseLanguage("", "").missing, (std::vector<std::string>{"eng"}));
}

TEST(LanguageChoice, TheSurestLanguageAndWhy) {
    const std::vector<LanguageScore> scores = {{"eng", 74.4}, {"fra", 91.2}, {"deu", 70.0}};
    EXPECT_EQ(SurestLanguage(scores), 1u);
    EXPECT_EQ(EvidenceNote(scores, 1, 10),
              "language fra chosen (mean word confidence 91 against eng 74, deu 70 on the first 10 pictures)");
    EXPECT_EQ(SurestLanguage({{"eng", 80}, {"fra", 80}}), 0u);  // a tie keeps the first
    EXPECT_EQ(EvidenceNote({{"eng", 90}, {"fra", 60}}, 0, 1),
              "language eng chosen (mean word confidence 90 against fra 60 on the first 1 picture)");
}

TEST(LanguageChoice, CommonWordsAndTheWordListTellLanguagesOfAScriptApart) {
    // English dialogue as each Latin candidate would read it.
    const std::vector<std::string> english = {"Where", "did", "you", "put", "the", "keys?", "I", "don't", "know."};
    const auto common = [](const char* code) {
        return [code](const std::string& word) { return IsCommonWord(code, word); };
    };
    std::size_t counted = 0;
    EXPECT_NEAR(KnownShare(english, common("eng"), &counted), 7.0 / 9, 1e-9);  // all but "put" and "keys"
    EXPECT_EQ(counted, 9u);
    EXPECT_EQ(KnownShare(english, common("deu")), 0.0);
    // Marks around words, elisions and capitals beyond ASCII.
    const std::vector<std::string> french = {"«Où", "est", "l'affaire", "qu'il", "À", "12", "—", "…"};
    EXPECT_NEAR(KnownShare(french, common("fra"), &counted), 1.0, 1e-9);
    EXPECT_EQ(counted, 5u);  // numbers and marks alone are no words
    EXPECT_EQ(KnownShare({"42", "?"}, common("fra")), -1.0);
    EXPECT_FALSE(HasCommonWords("rus"));
    EXPECT_FALSE(IsCommonWord("rus", "the"));

    // The common words outweigh a higher confidence and a fuller word list.
    const std::vector<LanguageScore> scores = {{"eng", 80, 0.82, 0.38}, {"deu", 84, 0.9, 0.03}};
    EXPECT_EQ(SurestLanguage(scores), 0u);
    EXPECT_EQ(EvidenceNote(scores, 0, 5),
              "language eng chosen (common words, words known and mean word confidence 38% 82% 80 against deu 3% "
              "90% 84 on the first 5 pictures)");
    // A language without a list of common words is scored by the rest.
    EXPECT_GT(EvidenceOf({"rus", 90, 0.9, -1}), EvidenceOf({"rus", 90, 0.5, -1}));
    EXPECT_TRUE(DecisiveEvidence(scores[0], 4));
    EXPECT_FALSE(DecisiveEvidence(scores[0], 3));  // too few words to end the choice
    EXPECT_FALSE(DecisiveEvidence(scores[1], 9));
}

TEST(LanguageScripts, ScriptsOfLanguagesLettersAndReadings) {
    EXPECT_EQ(ScriptOfLanguage("eng"), Script::Latin);
    EXPECT_EQ(ScriptOfLanguage("heb+eng"), Script::Hebrew);
    EXPECT_EQ(ScriptOfLanguage("chi_tra"), Script::Han);
    EXPECT_EQ(ScriptOfLanguage("rus"), Script::Cyrillic);
    EXPECT_EQ(ScriptOfLetter(U'é'), Script::Latin);
    EXPECT_EQ(ScriptOfLetter(U'ש'), Script::Hebrew);
    EXPECT_EQ(ScriptOfLetter(U'ب'), Script::Arabic);
    EXPECT_EQ(ScriptOfLetter(U'λ'), Script::Greek);
    EXPECT_EQ(ScriptOfLetter(U'中'), Script::Han);
    EXPECT_EQ(ScriptOfLetter(U'!'), Script::Other);

    // One group per script, English first, in the order of the first of each.
    EXPECT_EQ(LanguagesByScript({"ara", "chi_sim", "chi_tra", "deu", "eng", "heb", "rus", "spa"}),
              (std::vector<std::vector<std::string>>{
                  {"eng", "deu", "spa"}, {"ara"}, {"chi_sim", "chi_tra"}, {"heb"}, {"rus"}}));
    EXPECT_EQ(OtherScriptLanguages("eng+fra", LanguagesByScript({"deu", "eng", "heb", "rus"})),
              (std::vector<std::string>{"heb", "rus"}));
    EXPECT_EQ(OtherScriptLanguages("heb", LanguagesByScript({"deu", "eng", "heb"})),
              (std::vector<std::string>{"eng"}));

    // Latin letters read with middling confidence by a Hebrew engine fit
    // Hebrew less than Hebrew letters read with less confidence.
    const std::vector<RecognisedLine> latin = {RecognisedLine{{RecognisedWord{"Io'xan", 60}, {"D'9M21", 55}}}};
    const std::vector<RecognisedLine> hebrew = {RecognisedLine{{RecognisedWord{"שלום,", 50}, {"הבאים!", 50}}}};
    EXPECT_EQ(ScriptFit(latin, Script::Hebrew), 0.0);
    EXPECT_NEAR(ScriptFit(hebrew, Script::Hebrew), 50.0, 1e-9);
    EXPECT_NEAR(ScriptFit(latin, Script::Latin), 57.5, 1e-9);
    EXPECT_EQ(ScriptFit({}, Script::Latin), 0.0);
}

TEST(LanguageScripts, MarksTheEngineMisplacesInEachScript) {
    struct Case {
        Script script;
        std::vector<const char*> read;
        const char* text;
    };
    for (const Case& c : {
             // Stops of right-to-left lines move to the end, in reading order.
             Case{Script::Hebrew, {".חיפשתי", "אותם", "במטבח"}, "חיפשתי אותם במטבח."},
             Case{Script::Hebrew, {"?!איפה", "אתה"}, "איפה אתה!?"},
             Case{Script::Arabic, {"؟", "أين", "تركت"}, "أين تركت؟"},
             Case{Script::Hebrew, {"שלום,", "וברוכים", "הבאים!"}, "שלום, וברוכים הבאים!"},  // in place
             Case{Script::Hebrew, {".Hello", "there"}, ".Hello there"},  // Latin letters: left alone
             Case{Script::Greek, {"Δεν", "µου"}, "Δεν μου"},
             Case{Script::Latin, {"5", "µm"}, "5 µm"},
             Case{Script::Han, {"哪里了", "?"}, "哪里了？"},
             Case{Script::Han, {"找過", ",", "但是"}, "找過，但是"},
             Case{Script::Han, {"OK?", "好"}, "OK? 好"},
         }) {
        RecognisedLine line;
        for (const char* word : c.read) line.words.push_back(RecognisedWord{word, 90});
        FixMarksOfScript(c.script, &line);
        EXPECT_EQ(line.Text(), c.text) << ScriptName(c.script);
    }
}

TEST(LanguageScripts, ChineseLettersAreJoinedWithoutSpaces) {
    struct Case {
        std::vector<const char*> words;
        const char* text;
    };
    for (const Case& c : {Case{{"我们", "明天", "见。"}, "我们明天见。"}, Case{{"OK", "我们"}, "OK 我们"},
                          Case{{"「你好」", "他说"}, "「你好」他说"}, Case{{"Good", "bye."}, "Good bye."},
                          Case{{"שלום,", "וברוכים"}, "שלום, וברוכים"}}) {
        RecognisedLine line;
        for (const char* word : c.words) line.words.push_back(RecognisedWord{word, 90});
        EXPECT_EQ(line.Text(), c.text);
    }
}

TEST(LanguageChoice, EvidenceIsTheFirstPicturesThatHoldEightLinesAndAtMostTen) {
    struct Case {
        std::size_t pictures, lines;
        bool enough;
    };
    for (const Case c : {Case{0, 0, false}, Case{4, 7, false}, Case{5, 8, true}, Case{3, 9, true},
                         Case{9, 0, false}, Case{10, 0, true}, Case{10, 3, true}}) {
        EXPECT_EQ(EnoughEvidence(c.pictures, c.lines), c.enough) << c.pictures << " pictures, " << c.lines << " lines";
    }
}

TEST(EngineThreads, EveryPictureOnceOnAnyNumberOfThreadsAndAnEngineThatCannotStartIsTheResult) {
    const LanguageDataScope languages({"eng"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf engines;

    ThreadSettings settings;
    settings.languages = "eng";
    for (int threads : {1, 3}) {
        settings.threads = threads;
        std::vector<int> taken(12, 0);
        const ThreadedRunResult result =
            RunOnThreads(taken.size(), settings, [&taken](platform::OcrEngine* engine, std::size_t index) {
                if (engine != nullptr) ++taken[index];
            }, &engines);
        EXPECT_EQ(result, ThreadedRunResult::Done) << threads;
        EXPECT_EQ(taken, std::vector<int>(12, 1)) << threads;
    }
    EXPECT_EQ(RunOnThreads(0, settings, [](platform::OcrEngine*, std::size_t) {}, &engines), ThreadedRunResult::Done);

    settings.languages = "fra";  // not in the folder
    std::atomic<int> steps{0};
    EXPECT_EQ(RunOnThreads(5, settings, [&steps](platform::OcrEngine*, std::size_t) { ++steps; }, &engines),
              ThreadedRunResult::EngineCannotStart);
    EXPECT_EQ(steps, 0);

    // One engine for each language, each of its own language.
    for (int threads : {1, 2}) {
        std::vector<int> taken(3, 0);
        EXPECT_EQ(RunPerLanguage({"eng", "eng", "eng"}, threads,
                                 [&taken](platform::OcrEngine* engine, std::size_t index) {
                                     if (engine != nullptr) ++taken[index];
                                 }, &engines),
                  ThreadedRunResult::Done);
        EXPECT_EQ(taken, std::vector<int>(3, 1)) << threads;
    }
    EXPECT_EQ(RunPerLanguage({"eng", "fra"}, 1, [](platform::OcrEngine*, std::size_t) {}, &engines),
              ThreadedRunResult::EngineCannotStart);
}

TEST(EngineThreads, AnEngineHandedBackIsTakenAgainForItsLanguagesOnly) {
    const LanguageDataScope languages({"eng", "deu"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf shelf;
    platform::OcrEnginePtr english = shelf.Take("eng");
    ASSERT_NE(english, nullptr);
    const platform::OcrEngine* const loaded = english.get();
    shelf.HandBack("eng", std::move(english));
    const platform::OcrEnginePtr german = shelf.Take("deu");
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german.get(), loaded);
    EXPECT_EQ(shelf.Take("eng").get(), loaded);
    EXPECT_EQ(shelf.Take("fra"), nullptr);  // not in the folder
}

TEST(EngineThreads, TheEnginesOfTheLanguagesTriedReadOnWithoutALoadOfTheirOwn) {
    const LanguageDataScope languages({"eng", "deu"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf engines;
    std::vector<const platform::OcrEngine*> tried(2, nullptr);
    ASSERT_EQ(RunPerLanguage({"eng", "deu"}, 2,
                             [&tried](platform::OcrEngine* engine, std::size_t index) { tried[index] = engine; },
                             &engines),
              ThreadedRunResult::Done);
    // One thread: the German engine that was tried reads every picture.
    ThreadSettings settings;
    settings.languages = "deu";
    std::vector<const platform::OcrEngine*> readers(6, nullptr);
    ASSERT_EQ(RunOnThreads(readers.size(), settings,
                           [&readers](platform::OcrEngine* engine, std::size_t index) { readers[index] = engine; },
                           &engines),
              ThreadedRunResult::Done);
    EXPECT_EQ(readers, std::vector<const platform::OcrEngine*>(6, tried[1]));
    // Two threads: one of them takes it, the other loads a second one; both
    // are handed back, and the English one stays on the shelf.
    settings.threads = 2;
    ASSERT_EQ(RunOnThreads(4, settings, [](platform::OcrEngine*, std::size_t) {}, &engines), ThreadedRunResult::Done);
    const platform::OcrEnginePtr first = engines.Take("deu");
    const platform::OcrEnginePtr second = engines.Take("deu");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.get() == tried[1] || second.get() == tried[1]);
    EXPECT_EQ(engines.Take("eng").get(), tried[0]);
}

TEST(EngineThreads, AThreadWithoutALanguageWorksOnTheSpareStepUntilTheLastLanguageIsDone) {
    const LanguageDataScope languages({"eng"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf engines;
    // The thread that takes the first language holds it until the other
    // thread, done with the second, has run the spare step.
    std::atomic<int> spareSteps{0};
    bool heldUntilSpare = false;
    const LanguageStep step = [&](platform::OcrEngine*, std::size_t index) {
        if (index != 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (spareSteps == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        heldUntilSpare = spareSteps > 0;
    };
    const SpareStep spare = [&spareSteps](EngineShelf*) {
        ++spareSteps;
        return true;
    };
    ASSERT_EQ(RunPerLanguage({"eng", "eng"}, 2, step, &engines, spare), ThreadedRunResult::Done);
    EXPECT_TRUE(heldUntilSpare);
    // One thread has a language until the last is done: no spare step.
    spareSteps = 0;
    EXPECT_EQ(RunPerLanguage({"eng", "eng"}, 1, [](platform::OcrEngine*, std::size_t) {}, &engines, spare),
              ThreadedRunResult::Done);
    EXPECT_EQ(spareSteps, 0);
}

TEST(EngineThreads, ALaterLanguageIsAskedForOnlyOnceThoseBeforeItAreDone) {
    const LanguageDataScope languages({"eng"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf engines;
    for (int threads : {1, 2}) {
        std::mutex mutex;
        std::vector<std::size_t> read;        // guarded by mutex
        std::vector<std::size_t> askedAfter;  // guarded by mutex: how many were read when each was asked for
        const LanguageStep step = [&](platform::OcrEngine*, std::size_t index) {
            std::this_thread::sleep_for(std::chrono::milliseconds(index == 0 ? 50 : 0));  // the first is slow
            const std::lock_guard<std::mutex> lock(mutex);
            read.push_back(index);
        };
        // The second language read decides: none after it is wanted.
        const LanguageWanted wanted = [&](std::size_t index) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (index >= static_cast<std::size_t>(threads)) askedAfter.push_back(read.size());
            return read.size() < 2;
        };
        ASSERT_EQ(RunPerLanguage({"eng", "eng", "eng", "eng"}, threads, step, &engines, nullptr, wanted),
                  ThreadedRunResult::Done);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, (std::vector<std::size_t>{0, 1})) << threads << " threads";
        // Each later language was asked for once all before it were done.
        EXPECT_EQ(askedAfter, threads == 1 ? (std::vector<std::size_t>{1, 2, 2}) : (std::vector<std::size_t>{2, 2}))
            << threads << " threads";
    }
}

TEST(ReadAhead, ReadsOnWithTheLeadingLanguageAndKeepsOnlyTheChosenOnesReadings) {
    const LanguageDataScope languages({"eng", "deu"});
    OSTREL_REQUIRE(languages.MissingPackage());
    EngineShelf engines;
    std::vector<PictureRecord> pictures(4);
    for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i].blockNumber = static_cast<int>(i + 11);
    // Each reading names the language it was made with.
    const ReadAhead::ReadStep read = [](platform::OcrEngine* engine, const std::string& code, PictureRecord* picture) {
        if (engine != nullptr) picture->lines = {RecognisedLine{{RecognisedWord{code}}}};
    };
    const auto readWith = [](const std::vector<PictureRecord>& readings) {
        std::vector<std::pair<int, std::string>> made;
        for (const PictureRecord& reading : readings) made.emplace_back(reading.blockNumber, reading.lines.at(0).Text());
        return made;
    };
    using Made = std::vector<std::pair<int, std::string>>;

    ReadAhead ahead(pictures, {"eng", "deu"}, read);
    ASSERT_TRUE(ahead.ReadNext(&engines));  // no candidate done yet: the first leads
    ahead.NoteScore(1, 90);
    ahead.NoteScore(0, 80);
    EXPECT_TRUE(ahead.ReadNext(&engines));  // German leads: the English reading is dropped
    EXPECT_TRUE(ahead.ReadNext(&engines));
    EXPECT_TRUE(pictures[0].lines.empty());  // the stream's own records are left as they are
    EXPECT_TRUE(ahead.TakeReadings("eng").empty());
    EXPECT_EQ(readWith(ahead.TakeReadings("deu")), (Made{{11, "deu"}, {12, "deu"}}));

    ReadAhead tie(pictures, {"eng", "deu"}, read);
    tie.NoteScore(1, 85);
    tie.NoteScore(0, 85);  // a tie: the first candidate leads
    while (tie.ReadNext(&engines)) {}
    EXPECT_EQ(readWith(tie.TakeReadings("eng")), (Made{{11, "eng"}, {12, "eng"}, {13, "eng"}, {14, "eng"}}));

    ReadAhead missing(pictures, {"fra"}, read);  // not in the folder
    EXPECT_FALSE(missing.ReadNext(&engines));
    EXPECT_TRUE(missing.TakeReadings("fra").empty());
}

TEST(ProgressLine, DoneTotalRateAndTimeLeft) {
    EXPECT_EQ(ProgressText(12, 100, 3.0), "  12/100 subtitles, 4.0/s, 0:22 left");
    EXPECT_EQ(ProgressText(0, 100, 0.0), "  0/100 subtitles, 0.0/s");
    EXPECT_EQ(ProgressText(100, 100, 20.0), "  100/100 subtitles, 5.0/s");
    EXPECT_EQ(ProgressText(1, 8000, 1.0), "  1/8000 subtitles, 1.0/s, 2:13:19 left");
}

}  // namespace
}  // namespace ostrel::ocr
