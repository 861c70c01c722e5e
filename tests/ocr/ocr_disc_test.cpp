// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on a DVD-Video disc made by the real authoring tools: one
// SubRip per stream of each title read, named after the disc, with the text
// and times of the SubRip that spumux drew, each stream read in its own
// language where its data is installed.
#include <gtest/gtest.h>

#include "ocr_runs.h"
#include "support/dvd_fixture.h"

namespace ostrel::ocrtest {
namespace {

using fixture::SharedTestDisc;

constexpr long OneMillisecond = 1;
constexpr long DelayStepMs = 12;  // a hide command's delay counts in 1024 ticks of 90 kHz
constexpr long FirstVobMs = 4000;  // title 1's second VOB starts its clock anew, 4 s in

// The cues of a SubRip the disc was made from, with their text as words
// (the pictures wrap lines where they please).
struct Cue {
    long startMs = 0;
    long endMs = 0;
    std::string words;
};

std::string JoinWords(const std::vector<std::string>& lines) {
    std::string words;
    for (const std::string& line : lines)
        for (const std::string& word : WordsOf(line)) words += (words.empty() ? "" : " ") + word;
    return words;
}

std::vector<Cue> SourceCues(const std::string& name, long shiftMs = 0) {
    std::vector<Cue> cues;
    for (const WrittenEntry& entry : WrittenEntries(fixture::ReadFileText(SharedTestDisc().folder / name)))
        cues.push_back({entry.startMs + shiftMs, entry.endMs + shiftMs, JoinWords(entry.lines)});
    return cues;
}

std::vector<Cue> SourceCues(const std::string& first, const std::string& second) {
    std::vector<Cue> cues = SourceCues(first);
    for (const Cue& cue : SourceCues(second, FirstVobMs)) cues.push_back(cue);
    return cues;
}

void ExpectSubRip(const fs::path& file, const std::vector<Cue>& cues) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<WrittenEntry> entries = WrittenEntries(fixture::ReadFileText(file));
    ASSERT_EQ(entries.size(), cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(JoinWords(entries[i].lines), cues[i].words) << "entry " << i + 1;
        EXPECT_NEAR(entries[i].startMs, cues[i].startMs, OneMillisecond) << "entry " << i + 1;
        EXPECT_NEAR(entries[i].endMs, cues[i].endMs, DelayStepMs) << "entry " << i + 1;
    }
}

class OcrDiscTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log; }
};

// Every stream names its language and its data is there: each is read in
// it, none by the evidence of its pictures.
TEST_F(OcrDiscTest, EachStreamIsReadInItsLanguage) {
    LanguageDataScope data({"eng", "deu", "fra"});
    OSTREL_REQUIRE(data.MissingPackage());
    fixture::TempFolder folder;
    const fixture::ProgramRun run = RunOcr(folder.path, {"-title:all", SharedTestDisc().image.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError.find("chosen"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardOutput.find(SharedTestDisc().image.string() + " --> OSTREL_TEST.de.srt\n"), std::string::npos)
        << run.standardOutput;
    const fs::path& out = folder.path;
    ExpectSubRip(out / "OSTREL_TEST.en.srt", SourceCues("t1a.en.srt", "t1b.en.srt"));
    ExpectSubRip(out / "OSTREL_TEST.de.srt", SourceCues("t1a.de.srt", "t1b.de.srt"));
    ExpectSubRip(out / "OSTREL_TEST.de.forced.srt", SourceCues("t1a.de.srt", "t1b.de.srt"));
    ExpectSubRip(out / "OSTREL_TEST.t02.en.srt", SourceCues("t2.en.srt"));
    ExpectSubRip(out / "OSTREL_TEST.t02.de.srt", SourceCues("t2.de.srt"));
    ExpectSubRip(out / "OSTREL_TEST.t03.fr.srt", SourceCues("t3.wide.srt"));
    EXPECT_FALSE(fs::exists(out / "OSTREL_TEST.en.forced.srt"));
}

// Without German data the German stream is read by the evidence of its
// pictures, which says so; the English one still by its id.
TEST_F(OcrDiscTest, AStreamWithoutItsDataIsReadByEvidence) {
    LanguageDataScope data({"eng", "fra"});
    OSTREL_REQUIRE(data.MissingPackage());
    fixture::TempFolder folder;
    const fixture::ProgramRun run = RunOcr(folder.path, {SharedTestDisc().disc.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("stream de (index 1): language"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find("stream en"), std::string::npos) << run.standardError;
    ExpectSubRip(folder.path / "DISC.en.srt", SourceCues("t1a.en.srt", "t1b.en.srt"));
}

}  // namespace
}  // namespace ostrel::ocrtest
