// SPDX-License-Identifier: GPL-3.0-or-later
// A disc through the shared input, on the disc made by the real authoring
// tools: its streams with their ids, palette, frame size and units on the
// title's clock; the titles the options choose; the names of its outputs;
// and what cannot be read, said with the file and the place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dvd_disc.h"
#include "reader/disc_input.h"
#include "reader/input_probes.h"
#include "reader/subtitle_input.h"
#include "supkit/dvd_palette.h"
#include "supkit/sub_picture_unit.h"
#include "support/dvd_fixture.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::SharedTestDisc;

constexpr std::int64_t OneMillisecond = 90;
constexpr long FirstVobMs = 4000;  // title 1's second VOB starts its clock anew, 4 s in

OptionList Options(std::vector<std::string> entries) { return OptionList{std::move(entries)}; }

std::vector<fixture::SubRipCue> Cues(const std::string& first, const std::string& second = "") {
    std::vector<fixture::SubRipCue> cues = fixture::TestDiscCues(first);
    if (!second.empty())
        for (const fixture::SubRipCue& cue : fixture::TestDiscCues(second))
            cues.push_back({cue.startMs + FirstVobMs, cue.endMs + FirstVobMs});
    return cues;
}

std::string Problems(const FileOutcome& outcome) {
    std::string text;
    for (const std::string& problem : outcome.problems) text += problem + "\n";
    return text;
}

// The units of every stream, as ReadInputUnit gives them: time and bytes.
std::vector<std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>> AllUnits(SubtitleInput* input) {
    std::vector<std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>> streams(input->streams.size());
    for (std::size_t s = 0; s < input->streams.size(); ++s) {
        InputUnit unit;
        while (ReadInputUnit(input, s, &unit)) streams[s].push_back({unit.startTime, unit.bytes});
    }
    return streams;
}

bool ShowsForced(const SubtitleBlock& block) {
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i)
        if (block.headers[i].forced) return true;
    return false;
}

class DiscInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log; }
};

TEST_F(DiscInputTest, TheMainTitleReadsLikeAVobSub) {
    FileOutcome outcome;
    SubtitleInput input;
    ASSERT_TRUE(OpenSubtitleInput(SharedTestDisc().disc.string(), &input, &outcome)) << Problems(outcome);
    EXPECT_TRUE(outcome.problems.empty()) << Problems(outcome);
    EXPECT_EQ(input.kind, InputKind::DvdDisc);
    EXPECT_TRUE(input.isVobSub);
    EXPECT_EQ(input.title, 1);  // the longest
    EXPECT_EQ(input.outputBase, "DISC.dvd");
    EXPECT_EQ(input.index.width, 720);
    EXPECT_EQ(input.index.height, 576);
    ASSERT_TRUE(input.index.hasPalette);
    const platform::DvdOpenResult opened = platform::OpenDvdDisc(SharedTestDisc().disc.string());
    const std::array<std::uint32_t, 16> palette = DvdPaletteToRgb(opened.info.titles[0].palette);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), input.index.palette.begin()));

    const struct {
        std::string id;
        int index;
        std::string outputBase;
        std::vector<fixture::SubRipCue> cues;
        bool forced;
    } cases[] = {
        {"en", 0, "DISC.en.dvd", Cues("t1a.en.srt", "t1b.en.srt"), false},
        {"de", 1, "DISC.de.dvd", Cues("t1a.de.srt", "t1b.de.srt"), true},
    };
    ASSERT_EQ(input.streams.size(), std::size(cases));
    for (std::size_t s = 0; s < std::size(cases); ++s) {
        SCOPED_TRACE(cases[s].id);
        EXPECT_EQ(input.streams[s].id, cases[s].id);
        EXPECT_EQ(input.streams[s].index, cases[s].index);
        EXPECT_EQ(input.streams[s].outputBase, cases[s].outputBase);
        InputUnit unit;
        SubtitleBlock block;
        std::size_t count = 0;
        for (; ReadInputUnit(&input, s, &unit, &block); ++count) {
            ASSERT_LT(count, cases[s].cues.size());
            EXPECT_NEAR(unit.startTime, cases[s].cues[count].startMs * OneMillisecond, OneMillisecond) << count;
            EXPECT_EQ(ShowsForced(block), cases[s].forced) << count;
        }
        EXPECT_EQ(count, cases[s].cues.size());
    }
}

// The folder above VIDEO_TS, VIDEO_TS itself and the image give the same
// units; the image is named after its volume label, the folders after the
// folder above VIDEO_TS.
TEST_F(DiscInputTest, FolderAndImageGiveTheSameStreams) {
    const struct {
        fs::path path;
        std::string base;
    } cases[] = {
        {SharedTestDisc().disc, "DISC.dvd"},
        {SharedTestDisc().disc / "VIDEO_TS", "DISC.dvd"},
        {SharedTestDisc().image, "OSTREL_TEST.dvd"},
    };
    FileOutcome first;
    SubtitleInput reference;
    ASSERT_TRUE(OpenSubtitleInput(cases[0].path.string(), &reference, &first));
    const auto expected = AllUnits(&reference);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        FileOutcome outcome;
        SubtitleInput input;
        ASSERT_TRUE(OpenSubtitleInput(c.path.string(), &input, &outcome)) << Problems(outcome);
        EXPECT_EQ(input.outputBase, c.base);
        EXPECT_EQ(AllUnits(&input), expected);
    }
}

TEST_F(DiscInputTest, TheOptionsChooseTheTitles) {
    const std::string disc = SharedTestDisc().disc.string();
    const struct {
        std::vector<std::string> options;
        std::vector<int> titles;
    } cases[] = {
        {{}, {0}},  // the main title, found on opening
        {{"title:2"}, {2}},
        {{"TITLE:3"}, {3}},
        {{"title:all"}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "none" : c.options[0]);
        FileOutcome outcome;
        const InputSource source = OpenInput(Options(c.options), disc, &outcome);
        EXPECT_EQ(source.kind, InputKind::DvdDisc);
        std::vector<int> titles;
        for (const InputPart& part : source.parts) titles.push_back(part.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(outcome.problems.empty()) << Problems(outcome);
    }
    // A file is one part whatever the title; it is no disc to list, and is
    // not even opened for "-list".
    fixture::TempFolder temp;
    const std::string sup = (temp.path / "movie.sup").string();
    fixture::WriteFileBytes(sup, {'S', 'P', 1});
    FileOutcome outcome;
    EXPECT_EQ(OpenInput(Options({"title:2"}), sup, &outcome).parts.size(), 1u);
    EXPECT_TRUE(OpenInput(Options({"list"}), "movie.sup", &outcome).parts.empty());
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(outcome.problems[0], "-list lists the titles of a DVD-Video disc; \"movie.sup\" is none");
}

// A title other than the main one carries its number in its names; a
// 16:9 title's stream is read from its wide form.
TEST_F(DiscInputTest, OtherTitlesAreNamedWithTheirNumber) {
    FileOutcome outcome;
    SubtitleInput input;
    ASSERT_TRUE(OpenSubtitleInput(SharedTestDisc().image.string(), &input, &outcome, {3}));
    EXPECT_EQ(input.title, 3);
    EXPECT_EQ(input.outputBase, "OSTREL_TEST.t03.dvd");
    ASSERT_EQ(input.streams.size(), 1u);
    EXPECT_EQ(input.streams[0].outputBase, "OSTREL_TEST.t03.fr.dvd");
    InputUnit unit;
    ASSERT_TRUE(ReadInputUnit(&input, 0, &unit));
    EXPECT_NEAR(unit.startTime, fixture::TestDiscCues("t3.wide.srt")[0].startMs * OneMillisecond, OneMillisecond);
    EXPECT_FALSE(ReadInputUnit(&input, 0, &unit));
}

TEST_F(DiscInputTest, TitleValues) {
    for (const char* good : {"1", "3", "99", "all", "ALL"}) EXPECT_EQ(TitleValueProblem(good), "") << good;
    for (const char* bad : {"", "0", "-1", "x", "1x", "1000", "al"})
        EXPECT_EQ(TitleValueProblem(bad), "-title: takes a title number from 1 to 999, or all") << bad;
}

TEST_F(DiscInputTest, DiscFoldersAreTold) {
    fixture::TempFolder temp;
    fs::create_directories(temp.path / "empty");
    EXPECT_TRUE(IsDiscFolder(SharedTestDisc().disc.string()));
    EXPECT_TRUE(IsDiscFolder((SharedTestDisc().disc / "VIDEO_TS").string()));
    EXPECT_FALSE(IsDiscFolder((temp.path / "empty").string()));
    EXPECT_FALSE(IsDiscFolder(SharedTestDisc().image.string()));  // a file: matched as one
    InputProbe probe;
    const InputKindRow* image = ProbeInput(SharedTestDisc().image.string(), true, &probe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, InputKind::DvdDisc);
    // A pipe named like an image is no disc: it is refused, never read.
    const fs::path pipe = temp.path / "pipe.iso";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(IsDiscFolder(pipe.string()));
    InputProbe pipeProbe;
    EXPECT_EQ(ProbeInput(pipe.string(), true, &pipeProbe), nullptr);
}

// What cannot be read is a problem that names the disc, the file and the
// place; nothing is opened where nothing can be read.
TEST_F(DiscInputTest, WhatCannotBeReadIsSaid) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    fs::remove(disc / "VIDEO_TS" / "VTS_02_1.VOB");
    const struct {
        int title;
        std::string says;
    } cases[] = {
        {7, "\"" + disc.string() + "\" has no title 7 (it has titles 1 to 3)"},
        {3, "cannot open \"VTS_02_1.VOB\" of \"" + disc.string() + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FileOutcome outcome;
        SubtitleInput input;
        EXPECT_FALSE(OpenSubtitleInput(disc.string(), &input, &outcome, {c.title}));
        ASSERT_EQ(outcome.problems.size(), 1u) << Problems(outcome);
        EXPECT_EQ(outcome.problems[0].find(c.says), 0u) << outcome.problems[0];
    }
    // The other title set's titles are still read.
    FileOutcome outcome;
    SubtitleInput input;
    EXPECT_TRUE(OpenSubtitleInput(disc.string(), &input, &outcome, {2}));
    EXPECT_TRUE(outcome.problems.empty()) << Problems(outcome);
}

// The disc is opened once for all its titles; each damaged IFO is said
// once, however many titles are read.
TEST_F(DiscInputTest, TheDiscsProblemsAreSaidOnce) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    fs::resize_file(disc / "VIDEO_TS" / "VTS_01_0.IFO", 100);
    FileOutcome outcome;
    InputSource source = OpenInput(Options({"title:all"}), disc.string(), &outcome);
    EXPECT_FALSE(source.parts.empty());
    for (const InputPart& part : source.parts) {
        SubtitleInput input;
        EXPECT_TRUE(OpenInputPart(&source, part, &input, &outcome));
    }
    ASSERT_EQ(outcome.problems.size(), 1u) << Problems(outcome);
    EXPECT_NE(outcome.problems[0].find("\"VTS_01_0.IFO\" of \"" + disc.string() + "\" is damaged"), std::string::npos)
        << outcome.problems[0];
}

}  // namespace
}  // namespace ostrel
