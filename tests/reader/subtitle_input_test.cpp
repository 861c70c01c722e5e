// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs as streams of units: a ".sup" and a VobSub give the same units and
// blocks; VobSub streams are named for their outputs; problems name files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/path_text.h"
#include "reader/subtitle_input.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/vobsub_fixture.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

std::vector<FixtureBlock> ExampleBlocks() {
    FixtureBlock first = ShowHideBlock(900001, 0x3210, 0xFFF0, 10, 29, 500, 503, 176);
    first.evenField = {0x12, 0x34, 0x56};
    first.oddField = {0x78, 0x9A};
    FixtureBlock second = ShowHideBlock(1080089, 0x0123, 0xF0F0, 0, 719, 0, 575, 3);
    second.evenField = Bytes(3000, 0x55);  // a unit over two packs
    second.oddField = Bytes(10, 0xAA);
    return {first, second};
}

void ExpectSameBlock(const SubtitleBlock& a, const SubtitleBlock& b) {
    EXPECT_EQ(a.startTime, b.startTime);
    ASSERT_EQ(a.headerCount, b.headerCount);
    for (int i = 0; i < a.headerCount; ++i) {
        EXPECT_EQ(a.headers[i].delay, b.headers[i].delay);
        EXPECT_EQ(a.headers[i].command, b.headers[i].command);
        EXPECT_EQ(a.headers[i].palette, b.headers[i].palette);
        EXPECT_EQ(a.headers[i].rect.bottom, b.headers[i].rect.bottom);
        EXPECT_EQ(a.headers[i].fields[0].bytes, b.headers[i].fields[0].bytes);
        EXPECT_EQ(a.headers[i].fields[1].bytes, b.headers[i].fields[1].bytes);
    }
}

TEST(SubtitleInput, SupAndVobSubGiveTheSameUnits) {
    TempFolder folder;
    const std::vector<FixtureBlock> blocks = ExampleBlocks();
    WriteFileBytes(folder.path / "movie.sup", BuildSup(blocks));
    std::vector<FixtureUnit> units;
    for (const FixtureBlock& block : blocks) units.push_back({0, block.startTime, UnitOfBlock(BuildSupBlock(block))});
    const FixtureVobSub vobsub = BuildVobSub({"en"}, units);
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);

    FileOutcome outcome;
    SubtitleInput sup;
    SubtitleInput idx;
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.sup").string(), &sup, &outcome));
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.idx").string(), &idx, &outcome));
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_FALSE(sup.isVobSub);
    EXPECT_TRUE(idx.isVobSub);
    ASSERT_EQ(sup.streams.size(), 1u);
    ASSERT_EQ(idx.streams.size(), 1u);
    EXPECT_EQ(sup.streams[0].outputBase, (folder.path / "movie.sup").string());
    EXPECT_EQ(idx.streams[0].outputBase, (folder.path / "movie.idx").string());
    EXPECT_EQ(idx.streams[0].id, "en");
    EXPECT_EQ(idx.index.palette[15], 0xFFFFFFu);

    const std::uint64_t vobsubPositions[] = {0, 0x800};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        InputUnit a, b;
        SubtitleBlock blockA, blockB;
        ASSERT_TRUE(ReadInputUnit(&sup, 0, &a, &blockA));
        ASSERT_TRUE(ReadInputUnit(&idx, 0, &b, &blockB));
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.startTime, b.startTime);
        EXPECT_EQ(a.supPosition, b.supPosition);
        EXPECT_EQ(a.filePosition, a.supPosition);
        EXPECT_EQ(b.filePosition, vobsubPositions[i]);
        ExpectSameBlock(blockA, blockB);
    }
    InputUnit none;
    for (int again = 0; again < 2; ++again) {  // the end stays the end
        EXPECT_FALSE(ReadInputUnit(&sup, 0, &none));
        EXPECT_FALSE(ReadInputUnit(&sup, 1, &none));
        EXPECT_FALSE(ReadInputUnit(&idx, 0, &none));
        EXPECT_FALSE(ReadInputUnit(&idx, 1, &none));
    }
    EXPECT_TRUE(outcome.problems.empty());
}

TEST(SubtitleInput, StreamsAreNamedForTheirOutputs) {
    const struct {
        std::vector<std::string> ids;
        std::vector<std::string> bases;
    } cases[] = {
        {{"en"}, {"movie.idx"}},
        {{"en", "de"}, {"movie.en.idx", "movie.de.idx"}},
        {{"en", "en", "de"}, {"movie.en.0.idx", "movie.en.1.idx", "movie.de.idx"}},
        {{"", ""}, {"movie.0.idx", "movie.1.idx"}},
        {{"../x", "a b"}, {"movie.___x.idx", "movie.a_b.idx"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const FixtureVobSub vobsub = BuildVobSub(c.ids, {});
        WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
        WriteFileBytes(folder.path / "movie.sub", {});
        SubtitleInput input;
        FileOutcome outcome;
        ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.idx").string(), &input, &outcome));
        ASSERT_EQ(input.streams.size(), c.bases.size());
        for (std::size_t i = 0; i < c.bases.size(); ++i)
            EXPECT_EQ(input.streams[i].outputBase, (folder.path / c.bases[i]).string());
        EXPECT_EQ(StreamOutputPath(input.streams.back(), ".txt"),
                  (folder.path / fs::path(c.bases.back()).replace_extension(".txt")).string());
    }
    // The same id and the same number twice: the place in the index tells them apart.
    TempFolder folder;
    const std::string text = "# VobSub index file, v7 (do not modify this line!)\nid: en, index: 3\nid: en, index: 3\n";
    WriteFileBytes(folder.path / "twice.idx", Bytes(text.begin(), text.end()));
    WriteFileBytes(folder.path / "twice.sub", {});
    SubtitleInput input;
    FileOutcome outcome;
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "twice.idx").string(), &input, &outcome));
    EXPECT_EQ(FileNamePart(input.streams[0].outputBase), "twice.en.3.idx");
    EXPECT_EQ(FileNamePart(input.streams[1].outputBase), "twice.en.3.1.idx");
}

// The index is known by its first line: here it is named ".txt", and its
// ".sub" is found beside it.
TEST(SubtitleInput, ProblemsNameTheirFiles) {
    TempFolder folder;
    const std::string idx = (folder.path / "subs.txt").string();
    const std::string sub = (folder.path / "subs.sub").string();
    const std::string text =
        "# VobSub index file, v7 (do not modify this line!)\n"
        "palette: 1, 2\n"
        "id: en, index: 0\n"
        "timestamp: 00:00:01:000, filepos: 000000800\n";
    WriteFileBytes(idx, Bytes(text.begin(), text.end()));
    {
        SubtitleInput input;
        FileOutcome outcome;
        EXPECT_FALSE(OpenSubtitleInput(idx, &input, &outcome));
        EXPECT_EQ(outcome.problems, (std::vector<std::string>{
                                        "palette not understood in line 2 of \"" + idx + "\"",
                                        "cannot open \"" + sub + "\", the .sub of \"" + idx + "\"",
                                    }));
    }
    WriteFileBytes(sub, Bytes{'x'});
    {
        SubtitleInput input;
        FileOutcome outcome;
        EXPECT_TRUE(OpenSubtitleInput(idx, &input, &outcome));
        EXPECT_EQ(outcome.problems,
                  (std::vector<std::string>{
                      "palette not understood in line 2 of \"" + idx + "\"",
                      "no pack header at offset 0x0 in \"" + sub + "\"",
                      "unit at filepos 000000800: filepos past the end of the .sub in line 4 of \"" + idx + "\"",
                  }));
        ASSERT_EQ(input.streams.size(), 1u);
        InputUnit unit;
        EXPECT_FALSE(ReadInputUnit(&input, 0, &unit));
    }
    {  // a ".sub" given alone is refused, and said to want its index
        SubtitleInput input;
        FileOutcome outcome;
        WriteFileBytes(sub, Pack({SubPicturePes(0x20, 0, TestUnit(10))}));
        EXPECT_FALSE(OpenSubtitleInput(sub, &input, &outcome));
        EXPECT_EQ(outcome.problems, std::vector<std::string>{"\"" + sub + "\" is a VobSub .sub: give its .idx"});
    }
    SubtitleInput input;
    FileOutcome outcome;
    EXPECT_FALSE(OpenSubtitleInput((folder.path / "missing.idx").string(), &input, &outcome));
    EXPECT_EQ(outcome.problems,
              std::vector<std::string>{"cannot open \"" + (folder.path / "missing.idx").string() + "\""});
}

TEST(SubtitleInput, SupFramingProblems) {
    const Bytes good = BuildSup(ExampleBlocks());
    const std::size_t secondBlock = BuildSupBlock(ExampleBlocks()[0]).size();
    const struct {
        Bytes bytes;
        std::string problem;  // empty: none
    } cases[] = {
        {good, ""},
        {Bytes(good.begin(), good.end() - 1), "truncated block at byte " + std::to_string(secondBlock)},
        {Join({good, Bytes{'x', 'y'}}), "foreign data at byte " + std::to_string(good.size())},
        {Bytes{'S', 'P', 1}, "truncated block at byte 0"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = (folder.path / "movie.sup").string();
        WriteFileBytes(path, c.bytes);
        SubtitleInput input;
        FileOutcome outcome;
        ASSERT_TRUE(OpenSubtitleInput(path, &input, &outcome));
        InputUnit unit;
        std::size_t units = 0;
        while (ReadInputUnit(&input, 0, &unit)) ++units;
        EXPECT_FALSE(ReadInputUnit(&input, 0, &unit));  // noted once, at the end
        if (c.problem.empty())
            EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        else
            EXPECT_EQ(outcome.problems, std::vector<std::string>{c.problem + " in \"" + path + "\""});
        EXPECT_EQ(HeldNoBlock(input), units == 0 && !c.bytes.empty());
    }
}

// Files that are no subtitle stream are refused on opening, named by their kind.
TEST(SubtitleInput, OtherKindsOfFileAreRefusedByKind) {
    const struct {
        Bytes bytes;
        const char* kind;
    } cases[] = {
        {{}, "is empty: it holds no subtitles"},
        {{'S'}, "is plain text, not a subtitle stream"},
        {{'1', '\r', '\n', '0', '0', ':', '0', '0'}, "is plain text, not a subtitle stream"},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "is a PNG picture, not a subtitle stream"},
        {{'B', 'M', 0x36, 0x10, 0, 0}, "is a BMP picture, not a subtitle stream"},
        {{0x00, 0x00, 0x01, 0xBA, 0x44}, "is a VobSub .sub: give its .idx"},
        {{0x1A, 0x45, 0xDF, 0xA3}, "is not a subtitle stream: it does not begin with a block (\"SP\")"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = (folder.path / "movie.sup").string();
        WriteFileBytes(path, c.bytes);
        SubtitleInput input;
        FileOutcome outcome;
        EXPECT_FALSE(OpenSubtitleInput(path, &input, &outcome)) << c.kind;
        EXPECT_EQ(outcome.problems, std::vector<std::string>{"\"" + path + "\" " + c.kind});
    }
}

// An output never replaces a file its input is read from, under any name.
TEST(SubtitleInput, OutputsThatWouldReplaceTheInput) {
    TempFolder folder;
    const FixtureVobSub vobsub = BuildVobSub({"en"}, {});
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);
    WriteFileBytes(folder.path / "movie.sup", BuildSup(ExampleBlocks()));
    fs::create_symlink(folder.path / "movie.sub", folder.path / "link.sup");
    fs::create_hard_link(folder.path / "movie.sup", folder.path / "hard.html");
    SubtitleInput idx;
    SubtitleInput sup;
    FileOutcome outcome;
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.idx").string(), &idx, &outcome));
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.sup").string(), &sup, &outcome));
    const struct {
        const SubtitleInput* input;
        const char* output;
        bool replaces;
    } cases[] = {
        {&idx, "movie.idx", true}, {&idx, "movie.sub", true},  {&idx, "link.sup", true},
        {&idx, "movie.sup", false}, {&idx, "new.sup", false},  {&sup, "movie.sup", true},
        {&sup, "hard.html", true},  {&sup, "movie.sub", false}, {&sup, "movie.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WouldReplaceInput(*c.input, (folder.path / c.output).string()), c.replaces) << c.output;
}

}  // namespace
}  // namespace ostrel
