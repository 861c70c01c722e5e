// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR with the language data of nine languages in six scripts: the
// script of a stream found first, then its language, even on streams of one
// to three short lines; and a line in another script read in its own, as in
// the README's sample, whose fourth subtitle holds a Hebrew and an Arabic
// line among English ones.
#include <gtest/gtest.h>

#include "ocr_runs.h"
#include "support/encoder_fixture.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

// The languages the tests install, script detection data included.
const std::vector<std::string> NineLanguages = {"eng", "fra", "deu", "spa", "rus", "heb",
                                                "ara", "ell", "chi_sim", "chi_tra", "osd"};

struct ShortStream {
    const char* name;
    const char* code;                   // the language it must choose
    std::vector<const char*> subtitles; // one line each
};

// Streams of one, two and three lines of ordinary dialogue.
const ShortStream ShortStreams[] = {
    {"eng1", "eng", {"I don't know where he went."}},
    {"eng2", "eng", {"We waited for them all night.", "They are not coming back."}},
    {"eng3", "eng", {"Close the door, please.", "Is anyone there?", "It was only the wind."}},
    {"fra1", "fra", {"Je ne sais pas où il est parti."}},
    {"fra2", "fra", {"Nous les avons attendus toute la nuit.", "Ils ne reviendront pas."}},
    {"fra3", "fra", {"Ferme la porte, s'il te plaît.", "Il y a quelqu'un ?", "Ce n'était que le vent."}},
    {"deu1", "deu", {"Ich weiß nicht, wo er hingegangen ist."}},
    {"deu2", "deu", {"Wir haben die ganze Nacht gewartet.", "Sie kommen nicht zurück."}},
    {"deu3", "deu", {"Mach bitte die Tür zu.", "Ist da jemand?", "Es war nur der Wind."}},
};

TEST(LanguageByEvidence, ShortStreamsChooseTheirLanguageAmongNineInstalled) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const LanguageDataScope languages(NineLanguages);
    OSTREL_REQUIRE(languages.MissingPackage());
    std::vector<std::string> inputs;
    for (const ShortStream& stream : ShortStreams) {
        std::string source;
        for (std::size_t i = 0; i < stream.subtitles.size(); ++i) {
            const int from = 25 + FramesApart * static_cast<int>(i);
            source += "{" + std::to_string(from) + "}{" + std::to_string(from + FramesShown) + "}" +
                      stream.subtitles[i] + "\n";
        }
        ASSERT_EQ(EncodeSource(folder.path, stream.name, source).exitStatus, 0) << stream.name;
        inputs.push_back(std::string(stream.name) + ".sup");
    }
    // One run reads them all.
    const ProgramRun run = RunOcr(folder.path, inputs);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    for (const ShortStream& stream : ShortStreams) {
        const std::string chosen = std::string(stream.name) + ".sup\": language " + stream.code + " chosen";
        EXPECT_NE(run.standardError.find(chosen), std::string::npos) << chosen << "\n" << run.standardError;
        const auto entries = WrittenEntries(ReadFileText(folder.path / (std::string(stream.name) + ".srt")));
        EXPECT_EQ(entries.size(), stream.subtitles.size()) << stream.name;
    }
}

// The README's sample, encoded and read back without an option: English
// chosen, and all five entries, the Hebrew and Arabic lines of the fourth
// read in their own scripts, in the order they are read.
TEST(ScriptPerLine, TheSamplesLinesEachInTheirOwnScript) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const LanguageDataScope languages({"eng", "fra", "deu", "heb", "ara"});
    OSTREL_REQUIRE(languages.MissingPackage());
    const std::string sample = ReadFileText(fs::path(TestSources).parent_path() / "samples" / "movie.srt");
    WriteText(folder.path / "movie.srt", sample);
    const ProgramRun encode = RunProgram(EncodeProgram, {"movie.srt"}, folder.path);
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardError;
    const ProgramRun run = RunOcr(folder.path, {"-o:read.srt", "movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("language eng chosen"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find("no readable text"), std::string::npos) << run.standardError;
    const auto entries = WrittenEntries(ReadFileText(folder.path / "read.srt"));
    ASSERT_EQ(entries.size(), 5u) << run.standardError;
    EXPECT_EQ(entries[3].lines, (std::vector<std::string>{"שלום, וברוכים הבאים!", "مرحبا بكم"}));
    EXPECT_EQ(entries[4].lines, (std::vector<std::string>{"Goodbye."}));
    EXPECT_EQ(entries[0].lines.at(1), "This sample is SubRip text.");
}

}  // namespace
}  // namespace ostrel::ocrtest
