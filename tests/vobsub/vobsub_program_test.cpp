// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub run as a program: screens, exact round trips both ways,
// streams and their names, outputs that replace older ones but never the
// input, and damaged inputs that are named while every good unit converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "supkit/vobsub_index.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"
#include "support/vobsub_fixture.h"
#include "tools/sample_stream.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// The lines the program prints first on standard output; a successful conversion prints only these
// and its "input --> output" line.
const std::string Banner =
    "OstrelVobSub version 1.5 (2003-10-01) - DVD subtitle VobSub converter.\n"
    "Part of the Ostrel subtitle tools (see README.md).\n"
    "\n";

// The tests pass bare file names and expect the results, and the full paths printed for them,
// under folder.
ProgramRun RunVobSub(const std::vector<std::string>& arguments, const fs::path& folder) {
    return RunProgram(fixture::VobSubProgram, arguments, folder);
}

// Copies the text's characters unchanged, so CRLF line ends in an index reach the file as written.
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Three blocks of one stream: small, over two packs, small; times that are
// no whole milliseconds.
std::vector<FixtureBlock> Blocks() {
    FixtureBlock a = ShowHideBlock(90001, 0x3210, 0xFFF0, 10, 29, 500, 503, 176);
    a.evenField = {0x12, 0x34, 0x56};
    a.oddField = {0x78};
    FixtureBlock b = ShowHideBlock(450089, 0x3210, 0xFFF0, 0, 719, 400, 575, 100);
    // Block b's 2990 + 7 field bytes make its unit too large for one pack, so it takes the two
    // packs from 0x800 to 0x1800 in GoodVobSub.
    b.evenField = Bytes(2990, 0x55);
    b.oddField = Bytes(7, 0xAA);
    // Block c has a different palette word and alpha word from a and b.
    FixtureBlock c = ShowHideBlock(900045, 0x0123, 0xF0F0, 100, 199, 10, 19, 50);
    c.evenField = {1, 2, 3, 4};
    c.oddField = {5, 6, 7, 8};
    return {a, b, c};
}

// The ".sup" of the blocks whose numbers are given.
Bytes SupOf(const std::vector<int>& numbers) {
    const std::vector<FixtureBlock> blocks = Blocks();
    Bytes sup;
    for (const int n : numbers) {
        // n picks one of the three blocks, and the blocks are joined in the order given: SupOf({0,
        // 2}) is block a followed directly by block c.
        const Bytes block = BuildSupBlock(blocks[static_cast<std::size_t>(n)]);
        sup.insert(sup.end(), block.begin(), block.end());
    }
    return sup;
}

// The blocks as a VobSub of one stream: units at 0x0, 0x800 (two packs), 0x1800.
FixtureVobSub GoodVobSub() {
    std::vector<FixtureUnit> units;
    // Every unit goes to stream 0 at its block's start time and is built from that block's ".sup"
    // bytes, so converting this VobSub back must give SupOf({0, 1, 2}).
    for (const FixtureBlock& block : Blocks()) units.push_back({0, block.startTime, UnitOfBlock(BuildSupBlock(block))});
    return BuildVobSub({"en"}, units);
}

void WriteVobSub(const fs::path& folder, const std::string& index, const Bytes& sub) {
    WriteFileBytes(folder / "movie.idx", TextBytes(index));
    WriteFileBytes(folder / "movie.sub", sub);
}

// The "index options:" that a conversion to ".sup" printed.
std::vector<std::string> PrintedOptions(const std::string& output) {
    const std::string mark = "  index options: ";
    const std::size_t start = output.find(mark);
    // Output without the mark gives an empty list.
    if (start == std::string::npos) return {};
    std::vector<std::string> options;
    // Takes the text from after the mark up to the next newline; with no newline, find gives npos
    // and the unsigned count wraps to a huge value, which substr limits to the end of the output.
    std::string line = output.substr(start + mark.size(), output.find('\n', start) - start - mark.size());
    // Each pass takes the text before the next space and erases up to and including it; the rest
    // after the last space is the final option, so "-lang:de -palette:... -size:720x480" gives
    // three entries.
    for (std::size_t space; (space = line.find(' ')) != std::string::npos; line.erase(0, space + 1))
        options.push_back(line.substr(0, space));
    options.push_back(line);
    return options;
}

TEST(VobSubProgram, Screens) {
    TempFolder folder;
    // With no arguments the program prints its usage screen and exits with 0.
    const ProgramRun bare = RunVobSub({}, folder.path);
    EXPECT_EQ(bare.exitStatus, 0);
    EXPECT_EQ(bare.standardOutput.substr(0, Banner.size()), Banner);
    EXPECT_NE(bare.standardOutput.find("Usage:  OstrelVobSub  [-options] subtitle1.sup|subtitle1.idx"),
              std::string::npos);
    // "--help" and "-version" together give one screen with the option list and the version
    // history, and nothing on standard error.
    const ProgramRun help = RunVobSub({"--help", "-version"}, folder.path);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.standardOutput.find("-palette:P"), std::string::npos);
    EXPECT_NE(help.standardOutput.find("2003-10-01      1.5 new build."), std::string::npos);
    EXPECT_EQ(help.standardError, "");
}

// ".sup" -> VobSub -> ".sup" gives the same file, spare bytes included; and
// the VobSub -> ".sup" -> VobSub, with the options printed on the way, gives
// the same two files.
TEST(VobSubProgram, RoundTripsAreExact) {
    TempFolder folder;
    // A 12-block stream from the shared sample generator; the last argument asks for full-frame
    // pictures, as in make_sample_sup.
    ASSERT_TRUE(WriteSampleStream((folder.path / "sample.sup").c_str(), 12, true));
    Bytes sup = ReadFileBytes(folder.path / "sample.sup");
    // Bytes 6 and 9 get nonzero values, so the test shows they travel through the index as "#
    // spare: 01 00 00 fe" and come back in the ".sup".
    sup[6] = 0x01;  // spare bytes of the first block
    sup[9] = 0xFE;
    WriteFileBytes(folder.path / "movie.sup", sup);
    const ProgramRun toVobSub = RunVobSub({"-lang:de", "-size:720x480", "movie.sup"}, folder.path);
    EXPECT_EQ(toVobSub.exitStatus, 0) << toVobSub.standardError;
    EXPECT_EQ(toVobSub.standardOutput, Banner + (folder.path / "movie.sup").string() + " --> " +
                                           (folder.path / "movie.idx").string() + "\n");
    const std::string index = ReadFileText(folder.path / "movie.idx");
    EXPECT_NE(index.find("\r\nsize: 720x480\r\n"), std::string::npos);
    // Index lines end in CRLF, the stream line carries the -lang value and index 0, and the spare
    // bytes are kept as a comment just before the first timestamp line, at filepos 0.
    EXPECT_NE(index.find("\r\nid: de, index: 0\r\n# spare: 01 00 00 fe\r\n"
                         "timestamp: 00:00:01:000, filepos: 000000000\r\n"),
              std::string::npos);

    const fs::path back = folder.path / "back";
    fs::create_directory(back);
    // The copies go into a fresh folder, so the ".sup" written there cannot meet the original
    // movie.sup.
    fs::copy(folder.path / "movie.idx", back / "movie.idx");
    fs::copy(folder.path / "movie.sub", back / "movie.sub");
    const ProgramRun toSup = RunVobSub({"movie.idx"}, back);
    EXPECT_EQ(toSup.exitStatus, 0) << toSup.standardError;
    EXPECT_EQ(ReadFileBytes(back / "movie.sup"), sup);

    const std::vector<std::string> options = PrintedOptions(toSup.standardOutput);
    // Three options are expected: lang, palette and size, with the size set to 720x480 for the
    // first conversion.
    EXPECT_EQ(options.size(), 3u);
    const fs::path again = folder.path / "again";
    fs::create_directory(again);
    fs::copy(back / "movie.sup", again / "movie.sup");
    // The printed options are passed back as arguments; the second VobSub must equal the first, so
    // the options have to carry all the index settings that the ".sup" does not hold.
    std::vector<std::string> arguments = options;
    arguments.push_back("movie.sup");
    const ProgramRun toVobSubAgain = RunVobSub(arguments, again);
    EXPECT_EQ(toVobSubAgain.exitStatus, 0) << toVobSubAgain.standardError;
    EXPECT_EQ(ReadFileBytes(again / "movie.idx"), ReadFileBytes(folder.path / "movie.idx"));
    EXPECT_EQ(ReadFileBytes(again / "movie.sub"), ReadFileBytes(folder.path / "movie.sub"));
}

TEST(VobSubProgram, EachStreamGivesItsOwnSup) {
    const std::vector<FixtureBlock> blocks = Blocks();
    const auto unitOf = [&blocks](int n) { return UnitOfBlock(BuildSupBlock(blocks[static_cast<std::size_t>(n)])); };
    const struct {
        std::vector<std::string> ids;
        std::vector<std::string> names;
    } cases[] = {
        {{"en", "de"}, {"movie.en.sup", "movie.de.sup"}},
        {{"en", "en"}, {"movie.en.0.sup", "movie.en.1.sup"}},
    };
    // Different ids name the outputs by id alone; repeated ids also add the stream number, as in
    // movie.en.0.sup.
    for (const auto& c : cases) {
        TempFolder folder;
        // Interleaved: stream 0 gets blocks 0 and 2, stream 1 block 1.
        const FixtureVobSub vobsub = BuildVobSub(
            c.ids, {{0, blocks[0].startTime, unitOf(0)}, {1, blocks[1].startTime, unitOf(1)},
                    {0, blocks[2].startTime, unitOf(2)}});
        WriteVobSub(folder.path, vobsub.index, vobsub.sub);
        const ProgramRun run = RunVobSub({"MOVIE.IDX"}, folder.path);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        // Each stream's ".sup" holds only its own blocks, in order, although the units are
        // interleaved in the .sub.
        EXPECT_EQ(ReadFileBytes(folder.path / c.names[0]), SupOf({0, 2}));
        EXPECT_EQ(ReadFileBytes(folder.path / c.names[1]), SupOf({1}));
        // Each output has its own line with that stream's index options: -lang is the stream's id,
        // and the palette begins with the fixture index's colours.
        EXPECT_NE(run.standardOutput.find("movie.idx --> " + (folder.path / c.names[1]).string() +
                                          "\n  index options: -lang:" + c.ids[1] + " -palette:000000,111111,"),
                  std::string::npos);
        // With the streams split into separate outputs, no plain movie.sup is written.
        EXPECT_FALSE(fs::exists(folder.path / "movie.sup"));
    }
}

// An older index (edited by hand, perhaps) is kept: the new one takes the
// next free name, with its ".sub" beside it. A ".sup" made from an index is
// made again, so an older one is replaced. Inputs are never written over.
TEST(VobSubProgram, OlderIndexKeptOlderSupReplacedInputsNever) {
    TempFolder folder;
    WriteFileBytes(folder.path / "movie.sup", SupOf({0, 1, 2}));
    // The names "movie" and "movie.01" are both taken, the second by its .sub alone, so the next
    // name free for both .idx and .sub is movie.02.
    WriteFileBytes(folder.path / "movie.idx", Bytes(50000, 'x'));
    WriteFileBytes(folder.path / "movie.01.sub", Bytes(50000, 'y'));
    const ProgramRun first = RunVobSub({"movie.sup"}, folder.path);
    EXPECT_EQ(first.exitStatus, 0);
    // The kept index is reported on standard error, yet the exit status stays 0.
    EXPECT_EQ(first.standardError, "OstrelVobSub: \"" + (folder.path / "movie.idx").string() +
                                       "\" is kept: the output is \"" + (folder.path / "movie.02.idx").string() +
                                       "\"\n");
    const FixtureVobSub expected = GoodVobSub();
    EXPECT_EQ(ReadFileBytes(folder.path / "movie.idx"), Bytes(50000, 'x'));
    EXPECT_EQ(ReadFileBytes(folder.path / "movie.01.sub"), Bytes(50000, 'y'));
    EXPECT_EQ(ReadFileBytes(folder.path / "movie.02.sub"), expected.sub);
    // No plain movie.sub appears; the new .sub takes the movie.02 name beside its index.
    EXPECT_FALSE(fs::exists(folder.path / "movie.sub"));

    Bytes olderSup(50000, 0);
    olderSup[0] = 'S';
    olderSup[1] = 'P';
    WriteFileBytes(folder.path / "movie.02.sup", olderSup);
    EXPECT_EQ(RunVobSub({"movie.02.idx"}, folder.path).exitStatus, 0);
    // The larger older file is replaced entirely, down to exactly the three blocks.
    EXPECT_EQ(ReadFileBytes(folder.path / "movie.02.sup"), SupOf({0, 1, 2}));

    // An index named ".sup" would become its own output.
    TempFolder other;
    // Index text stored under a ".sup" name is still read as an index, and its output would then
    // be movie.sup itself; the run fails with status 1 and leaves the file as it was.
    WriteFileBytes(other.path / "movie.sup", TextBytes(expected.index));
    WriteFileBytes(other.path / "movie.sub", expected.sub);
    const ProgramRun run = RunVobSub({"movie.sup"}, other.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "OstrelVobSub: \"" + (other.path / "movie.sup").string() +
                                     "\" is an input of this run: it is not written over\n");
    EXPECT_EQ(ReadFileText(other.path / "movie.sup"), expected.index);
}

// Each damaged VobSub: the problem on standard error, naming its file,
// exit status 1, and the good units in the ".sup".
TEST(VobSubProgram, DamagedVobSubsKeepTheirGoodUnits) {
    const FixtureVobSub good = GoodVobSub();
    // Builds index text in which every entry's filepos moves by shift, and the entry given (below
    // 3) is then set to position; entry 3 moves none. For example, withFilepos(3, 0, 5) shifts all
    // three units by 5 to match five junk bytes.
    const auto withFilepos = [&good](std::size_t entry, std::uint64_t position, std::uint64_t shift) {
        VobSubIndex index;
        ParseVobSubIndex(good.index, &index, nullptr);
        for (VobSubIndexEntry& e : index.streams[0].entries) e.filePosition += shift;
        if (entry < 3) index.streams[0].entries[entry].filePosition = position;
        return FormatVobSubIndex(index);
    };
    Bytes longPes = good.sub;
    // Changes one byte in the second pack of unit b (the pack at 0x1000), which gives the
    // PES-length problem; unit b is lost while a and c convert.
    longPes[0x1000 + 18] = 0x09;
    Bytes sizeWord = good.sub;
    // Changes the first unit's size word so that it no longer matches its packets; only block 0 is
    // lost.
    sizeWord[29 + 1] += 2;
    Bytes garbage = TextBytes("junk!");
    // Five junk bytes come before the first pack. With every filepos shifted by 5, all three units
    // are still found, and only the leading bytes are reported.
    garbage.insert(garbage.end(), good.sub.begin(), good.sub.end());
    const struct {
        std::string index;
        Bytes sub;
        std::vector<std::string> problems;  // the file's name follows each
        std::vector<int> goodBlocks;
    } cases[] = {
        {good.index,
         Bytes(good.sub.begin(), good.sub.begin() + 0x1000 + 100),
         {"the .sub ends inside a packet at offset 0x100E in \"movie.sub\"",
          "unit at filepos 000000800: the unit's packets end before the unit does in line 8 of \"movie.idx\"",
          "unit at filepos 000001800: filepos past the end of the .sub in line 9 of \"movie.idx\""},
         {0}},
        {withFilepos(2, 0x4000, 0), good.sub,
         {"unit at filepos 000004000: filepos past the end of the .sub in line 9 of \"movie.idx\""}, {0, 1}},
        {withFilepos(2, 0x1810, 0), good.sub,
         {"unit at filepos 000001810: filepos not on a pack in line 9 of \"movie.idx\""}, {0, 1}},
        {good.index, longPes,
         {"PES length runs past its pack at offset 0x100E in \"movie.sub\"",
          "unit at filepos 000000800: the unit's size word disagrees with its packets in line 8 of \"movie.idx\""},
         {0, 2}},
        {good.index, sizeWord,
         {"unit at filepos 000000000: the unit's size word disagrees with its packets in line 7 of \"movie.idx\""},
         {1, 2}},
        {withFilepos(3, 0, 5), garbage, {"bytes before the first pack at offset 0x0 in \"movie.sub\""}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteVobSub(folder.path, c.index, c.sub);
        const ProgramRun run = RunVobSub({"movie.idx"}, folder.path);
        EXPECT_EQ(run.exitStatus, 1);
        std::string expected;
        // The expected problems name files bare; each quoted name is replaced by its full path in
        // this folder, and substr(1, 9) drops the quotes from the 9-character name.
        for (std::string problem : c.problems) {
            for (const std::string name : {"\"movie.sub\"", "\"movie.idx\""})
                if (const std::size_t at = problem.find(name); at != std::string::npos)
                    problem.replace(at, name.size(), "\"" + (folder.path / name.substr(1, 9)).string() + "\"");
            expected += "OstrelVobSub: " + problem + "\n";
        }
        // Problems come one per line, in the listed order, each with the program's name in front.
        EXPECT_EQ(run.standardError, expected);
        // Even with failures, the ".sup" holds exactly the good blocks, in order.
        EXPECT_EQ(ReadFileBytes(folder.path / "movie.sup"), SupOf(c.goodBlocks)) << c.problems.front();
    }
}

TEST(VobSubProgram, MissingHalvesAndDamagedSups) {
    TempFolder folder;
    const FixtureVobSub good = GoodVobSub();
    WriteFileBytes(folder.path / "movie.idx", TextBytes(good.index));
    // An index without its .sub fails with status 1, names both files, and writes no ".sup".
    ProgramRun run = RunVobSub({"movie.idx"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "OstrelVobSub: cannot open \"" + (folder.path / "movie.sub").string() +
                                     "\", the .sub of \"" + (folder.path / "movie.idx").string() + "\"\n");
    EXPECT_FALSE(fs::exists(folder.path / "movie.sup"));

    fs::remove(folder.path / "movie.idx");
    WriteFileBytes(folder.path / "movie.sub", good.sub);
    // A .sub given alone is refused and left unchanged, and no index is created.
    run = RunVobSub({"movie.sub"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "OstrelVobSub: \"" + (folder.path / "movie.sub").string() + "\" is a VobSub .sub: give its .idx\n");
    EXPECT_EQ(ReadFileBytes(folder.path / "movie.sub"), good.sub);
    EXPECT_FALSE(fs::exists(folder.path / "movie.idx"));

    // A ".sup" cut inside its last block, or with other bytes after its
    // blocks: the whole blocks are converted.
    const Bytes sup = SupOf({0, 1, 2});
    // The size of blocks 0 and 1 together is the byte offset where block 2 starts, which is the
    // position reported for a cut last block.
    const std::size_t lastBlock = SupOf({0, 1}).size();
    const struct {
        Bytes bytes;
        std::string problem;
        std::vector<int> goodBlocks;
    } cases[] = {
        {Bytes(sup.begin(), sup.end() - 3), "truncated block at byte " + std::to_string(lastBlock), {0, 1}},
        {Join({sup, TextBytes("trailer")}), "foreign data at byte " + std::to_string(sup.size()), {0, 1, 2}},
    };
    for (const auto& c : cases) {
        TempFolder damaged;
        WriteFileBytes(damaged.path / "movie.sup", c.bytes);
        run = RunVobSub({"movie.sup"}, damaged.path);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardError,
                  "OstrelVobSub: " + c.problem + " in \"" + (damaged.path / "movie.sup").string() + "\"\n");
        std::vector<FixtureUnit> units;
        for (const int n : c.goodBlocks)
            units.push_back({0, Blocks()[static_cast<std::size_t>(n)].startTime,
                             UnitOfBlock(BuildSupBlock(Blocks()[static_cast<std::size_t>(n)]))});
        // The .sub must equal the one BuildVobSub makes from the good blocks alone.
        EXPECT_EQ(ReadFileBytes(damaged.path / "movie.sub"), BuildVobSub({"en"}, units).sub);
    }
    // Bytes that are no ".sup" at all give no VobSub.
    TempFolder foreign;
    // Text with no block at all gives status 1 and no index.
    WriteFileBytes(foreign.path / "notes.sup", TextBytes("just text"));
    run = RunVobSub({"notes.sup"}, foreign.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_FALSE(fs::exists(foreign.path / "notes.idx"));
}

}  // namespace
}  // namespace ostrel
