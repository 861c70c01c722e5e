// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs as streams of units: a ".sup" and a VobSub give the same units and
// blocks; streams are named for their outputs; problems name files.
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

// Two blocks shared by the comparison and framing tests, each with distinct even and odd field
// bytes, so that a swap or a cut shows up in ExpectSameBlock.
std::vector<FixtureBlock> ExampleBlocks() {
    FixtureBlock first = ShowHideBlock(900001, 0x3210, 0xFFF0, 10, 29, 500, 503, 176);
    first.evenField = {0x12, 0x34, 0x56};
    first.oddField = {0x78, 0x9A};
    FixtureBlock second = ShowHideBlock(1080089, 0x0123, 0xF0F0, 0, 719, 0, 575, 3);
    second.evenField = Bytes(3000, 0x55);  // a unit over two packs
    second.oddField = Bytes(10, 0xAA);
    return {first, second};
}

// Compares what both readers decode: the start time, the header count and, for each header, its
// delay, command, palette, bottom edge and both fields' bytes. The ASSERT on the count keeps the
// loop from indexing past b's headers.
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
    // Each VobSub unit goes in stream 0 at its block's start time and holds that block's own
    // bytes, so both inputs carry the same data in different framing.
    for (const FixtureBlock& block : blocks) units.push_back({0, block.startTime, UnitOfBlock(BuildSupBlock(block))});
    const FixtureVobSub vobsub = BuildVobSub({"en"}, units);
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);

    FileOutcome outcome;
    SubtitleInput sup;
    SubtitleInput idx;
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.sup").string(), &sup, &outcome));
    // Both opens share one outcome, so the empty-problems check covers both inputs.
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.idx").string(), &idx, &outcome));
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_FALSE(sup.isVobSub);
    EXPECT_TRUE(idx.isVobSub);
    ASSERT_EQ(sup.streams.size(), 1u);
    ASSERT_EQ(idx.streams.size(), 1u);
    // With one stream each, outputBase is the input path unchanged.
    EXPECT_EQ(sup.streams[0].outputBase, (folder.path / "movie.sup").string());
    EXPECT_EQ(idx.streams[0].outputBase, (folder.path / "movie.idx").string());
    EXPECT_EQ(idx.streams[0].id, "en");
    EXPECT_EQ(idx.index.palette[15], 0xFFFFFFu);

    // In the .sub the first unit begins at 0 and the second at 0x800, the start of the next pack.
    const std::uint64_t vobsubPositions[] = {0, 0x800};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        InputUnit a, b;
        SubtitleBlock blockA, blockB;
        ASSERT_TRUE(ReadInputUnit(&sup, 0, &a, &blockA));
        ASSERT_TRUE(ReadInputUnit(&idx, 0, &b, &blockB));
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.startTime, b.startTime);
        // supPosition is where the unit would sit in a .sup of the same blocks, so it matches
        // across the two inputs. filePosition is where the unit lies in the file read, which for a
        // .sup is that same offset.
        EXPECT_EQ(a.supPosition, b.supPosition);
        EXPECT_EQ(a.filePosition, a.supPosition);
        EXPECT_EQ(b.filePosition, vobsubPositions[i]);
        ExpectSameBlock(blockA, blockB);
    }
    InputUnit none;
    // Reads past the end, and reads from a stream index that does not exist, keep returning false
    // without adding problems, as checked after the loop.
    for (int again = 0; again < 2; ++again) {  // the end stays the end
        EXPECT_FALSE(ReadInputUnit(&sup, 0, &none));
        EXPECT_FALSE(ReadInputUnit(&sup, 1, &none));
        EXPECT_FALSE(ReadInputUnit(&idx, 0, &none));
        EXPECT_FALSE(ReadInputUnit(&idx, 1, &none));
    }
    EXPECT_TRUE(outcome.problems.empty());
}

// One stream keeps the input's name. Several streams get their id inserted before the extension,
// with the index added when ids repeat or used alone when ids are empty. Characters unfit for a
// file name become '_', so "../x" gives "___x".
TEST(SubtitleInput, StreamsAreNamedForTheirOutputs) {
    const struct {
        std::vector<std::pair<std::string, int>> streams;  // id, index
        std::vector<std::string> bases;
    } cases[] = {
        {{{"en", 0}}, {"movie.idx"}},
        {{{"en", 0}, {"de", 1}}, {"movie.en.idx", "movie.de.idx"}},
        {{{"en", 0}, {"en", 1}, {"de", 2}}, {"movie.en.0.idx", "movie.en.1.idx", "movie.de.idx"}},
        {{{"", 0}, {"", 1}}, {"movie.0.idx", "movie.1.idx"}},
        {{{"../x", 0}, {"a b", 1}}, {"movie.___x.idx", "movie.a_b.idx"}},
        // The same id and the same number twice: the place in the index tells them apart.
        {{{"en", 3}, {"en", 3}}, {"movie.en.3.idx", "movie.en.3.1.idx"}},
    };
    const std::string path = "/subs/movie.idx";
    for (const auto& c : cases) {
        std::vector<InputStream> streams;
        // The fields in order are id, index, an empty outputBase for NameStreams to fill, and an
        // empty last member.
        for (const auto& [id, index] : c.streams) streams.push_back({id, index, "", {}});
        NameStreams(path, &streams);
        ASSERT_EQ(streams.size(), c.bases.size());
        for (std::size_t i = 0; i < c.bases.size(); ++i) EXPECT_EQ(streams[i].outputBase, "/subs/" + c.bases[i]);
        // StreamOutputPath swaps the extension of the stream's base, so "movie.de.idx" becomes
        // "movie.de.txt".
        EXPECT_EQ(StreamOutputPath(streams.back(), ".txt"),
                  "/subs/" + fs::path(c.bases.back()).replace_extension(".txt").string());
    }
    // A disc's streams always carry their id.
    std::vector<InputStream> disc{{"fr", 1, "", {}}};
    // The third argument asks for a disc's naming, in which a lone stream still gets ".fr".
    NameStreams("MOVIE.dvd", &disc, true);
    EXPECT_EQ(disc[0].outputBase, "MOVIE.fr.dvd");
}

// An index's streams are named when it is opened.
TEST(SubtitleInput, AnIndexNamesItsStreams) {
    TempFolder folder;
    // Three streams with ids en, en and de, one unit each; the repeated id puts index suffixes on
    // the two "en" streams only.
    const FixtureVobSub vobsub = BuildVobSub({"en", "en", "de"}, {{0, 0, TestUnit(10)}, {1, 0, TestUnit(10)},
                                                                  {2, 0, TestUnit(10)}});
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);
    SubtitleInput input;
    FileOutcome outcome;
    ASSERT_TRUE(OpenSubtitleInput((folder.path / "movie.idx").string(), &input, &outcome));
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    ASSERT_EQ(input.streams.size(), 3u);
    EXPECT_EQ(FileNamePart(input.streams[0].outputBase), "movie.en.0.idx");
    EXPECT_EQ(FileNamePart(input.streams[1].outputBase), "movie.en.1.idx");
    EXPECT_EQ(FileNamePart(input.streams[2].outputBase), "movie.de.idx");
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
        // With no subs.sub beside the index, opening fails after reporting both problems, the
        // palette line first.
        EXPECT_FALSE(OpenSubtitleInput(idx, &input, &outcome));
        EXPECT_EQ(outcome.problems, (std::vector<std::string>{
                                        "palette not understood in line 2 of \"" + idx + "\"",
                                        "cannot open \"" + sub + "\", the .sub of \"" + idx + "\"",
                                    }));
    }
    // This one-byte .sub has no pack header and ends before filepos 0x800.
    WriteFileBytes(sub, Bytes{'x'});
    {  // its one unit spoiled, the stream holds none: nothing is left to read
        SubtitleInput input;
        FileOutcome outcome;
        EXPECT_FALSE(OpenSubtitleInput(idx, &input, &outcome));
        // Problems come in the order they are met: the index line, the .sub's start, the unit,
        // then the stream left empty.
        EXPECT_EQ(outcome.problems,
                  (std::vector<std::string>{
                      "palette not understood in line 2 of \"" + idx + "\"",
                      "no pack header at offset 0x0 in \"" + sub + "\"",
                      "unit at filepos 000000800: filepos past the end of the .sub in line 4 of \"" + idx + "\"",
                      "\"" + idx + "\" stream en (index 0) holds no subtitles",
                  }));
        EXPECT_EQ(outcome.status, FileStatus::Failed);
        // A stream without units is dropped, so no stream is left.
        EXPECT_TRUE(input.streams.empty());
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
    // A missing input reports only that it cannot be opened.
    EXPECT_FALSE(OpenSubtitleInput((folder.path / "missing.idx").string(), &input, &outcome));
    EXPECT_EQ(outcome.problems,
              std::vector<std::string>{"cannot open \"" + (folder.path / "missing.idx").string() + "\""});
}

TEST(SubtitleInput, SupFramingProblems) {
    const Bytes good = BuildSup(ExampleBlocks());
    // The first block's size is the offset where the second block begins, and a cut in the last
    // byte is reported there.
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
        // Every case begins with the "SP" marker, so opening succeeds and framing faults show up
        // only while reading.
        ASSERT_TRUE(OpenSubtitleInput(path, &input, &outcome));
        InputUnit unit;
        std::size_t units = 0;
        while (ReadInputUnit(&input, 0, &unit)) ++units;
        EXPECT_FALSE(ReadInputUnit(&input, 0, &unit));  // noted once, at the end
        // Each framing problem is followed by the input's quoted path, after " in ".
        if (c.problem.empty())
            EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        else
            EXPECT_EQ(outcome.problems, std::vector<std::string>{c.problem + " in \"" + path + "\""});
        EXPECT_GE(units, 1u);  // it began with a block marker
    }
}


}  // namespace
}  // namespace ostrel
