// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode on a VobSub index: each stream gives the text and bitmaps
// that the same units give as a ".sup".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"
#include "support/vobsub_fixture.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Blocks with small pictures of four lines, each line one colour (a line
// end code fills a line with its colour).
std::vector<FixtureBlock> Blocks() {
    std::vector<FixtureBlock> blocks;
    for (int i = 0; i < 4; ++i) {
        // Start time, palette, position and delay all change with i, so no two blocks give the
        // same line, and since the palette differs from block to block each block is preceded by
        // its own Palette line.
        FixtureBlock block = ShowHideBlock(90000 + 45000 * i + i, 0x3210 + i, 0xFFF0, 10 * i, 10 * i + 19,
                                           400 + i, 403 + i, static_cast<std::uint16_t>(100 + i));
        block.evenField = {0x00, static_cast<std::uint8_t>(3 - i % 4), 0x00, 0x01};
        block.oddField = {0x00, 0x02, 0x00, static_cast<std::uint8_t>(i % 4)};
        blocks.push_back(block);
    }
    return blocks;
}

Bytes SupOf(const std::vector<FixtureBlock>& blocks) { return BuildSup(blocks); }

// Drops the comment line that names the input (";movie.idx" against ";movie.en.sup"); with no '\n'
// the search gives npos, npos + 1 wraps to 0 and the whole text is returned.
std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST(DecodeVobSub, StreamsGiveWhatTheirSupsGive) {
    const std::vector<FixtureBlock> blocks = Blocks();
    // English takes blocks 0, 2 and 3 and German block 1; the unit stream numbers below (1 only
    // for block 1) index the language list {"en", "de"} in that order.
    const std::vector<FixtureBlock> english = {blocks[0], blocks[2], blocks[3]};
    const std::vector<FixtureBlock> german = {blocks[1]};
    std::vector<FixtureUnit> units;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        units.push_back({i == 1 ? 1u : 0u, blocks[i].startTime, UnitOfBlock(BuildSupBlock(blocks[i]))});
    const FixtureVobSub vobsub = BuildVobSub({"en", "de"}, units);

    TempFolder folder;
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);
    const fs::path sups = folder.path / "sups";
    fs::create_directory(sups);
    // These .sup files carry the stems the VobSub streams' outputs get (movie.en, movie.de), so
    // the bitmap names inside the texts match and the bitmap files can be compared byte for byte.
    WriteFileBytes(sups / "movie.en.sup", SupOf(english));
    WriteFileBytes(sups / "movie.de.sup", SupOf(german));

    // Runs inside the folder with a relative name; standard output must show the index once for
    // each stream, English first, each pointing to its own text.
    const ProgramRun run = RunProgram(fixture::DecodeProgram, {"-bitmap", "-ntsc", "movie.idx"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string idx = (folder.path / "movie.idx").string();
    EXPECT_NE(run.standardOutput.find(idx + " --> " + (folder.path / "movie.en.txt").string() + "\n" + idx +
                                      " --> " + (folder.path / "movie.de.txt").string() + "\n"),
              std::string::npos);
    // The same options on the .sup files in their own folder give the reference texts and bitmaps.
    const ProgramRun fromSups = RunProgram(fixture::DecodeProgram, {"-bitmap", "-ntsc", "*.sup"}, sups);
    EXPECT_EQ(fromSups.exitStatus, 0) << fromSups.standardError;

    for (const char* stream : {"en", "de"}) {
        const std::string text = ReadFileText(folder.path / ("movie." + std::string(stream) + ".txt"));
        EXPECT_TRUE(text.starts_with(";movie.idx\r\n")) << text;
        const std::string fromSup = ReadFileText(sups / ("movie." + std::string(stream) + ".txt"));
        EXPECT_EQ(WithoutFirstLine(text), WithoutFirstLine(fromSup));
    }
    EXPECT_NE(ReadFileText(folder.path / "movie.en.txt").find("{movie.en_000003.bmp}"), std::string::npos);
    for (const char* bitmap : {"movie.en_000001.bmp", "movie.en_000002.bmp", "movie.en_000003.bmp",
                                     "movie.de_000001.bmp"}) {
        EXPECT_FALSE(ReadFileBytes(folder.path / bitmap).empty()) << bitmap;
        EXPECT_EQ(ReadFileBytes(folder.path / bitmap), ReadFileBytes(sups / bitmap)) << bitmap;
    }
    // English has three blocks, so no fourth bitmap is numbered.
    EXPECT_FALSE(fs::exists(folder.path / "movie.en_000004.bmp"));
}

// A VobSub with one stream names its outputs like a ".sup" does; its damaged
// units are reported and left out, the others decoded.
TEST(DecodeVobSub, OneStreamAndADamagedUnit) {
    const std::vector<FixtureBlock> blocks = Blocks();
    std::vector<FixtureUnit> units;
    for (const FixtureBlock& block : blocks) units.push_back({0, block.startTime, UnitOfBlock(BuildSupBlock(block))});
    FixtureVobSub vobsub = BuildVobSub({"en"}, units);
    // Cutting the .sub 20 bytes into the pack at 0x1800 leaves the first three units whole; the
    // fourth is reported twice, once by the .sub reader and once against its index line.
    vobsub.sub.resize(0x1800 + 20);  // the fourth unit's pack is cut short

    TempFolder folder;
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);
    WriteFileBytes(folder.path / "sup.sup", SupOf({blocks[0], blocks[1], blocks[2]}));
    // A single-stream index writes movie.txt rather than movie.en.txt, and the damaged unit makes
    // the exit status 1 while sup.sup decodes the three whole blocks as the reference.
    const ProgramRun run = RunProgram(fixture::DecodeProgram, {"movie.idx", "sup.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    const std::string sub = (folder.path / "movie.sub").string();
    const std::string idx = (folder.path / "movie.idx").string();
    EXPECT_EQ(run.standardError,
              "OstrelDecode: the .sub ends inside a packet at offset 0x180E in \"" + sub + "\"\n"
              "OstrelDecode: unit at filepos 000001800: no packet of the stream in the pack at filepos"
              " in line 10 of \"" +
                  idx + "\"\n");
    std::string fromSup = WithoutFirstLine(ReadFileText(folder.path / "sup.txt"));
    // Bitmap names differ only in their stem; each "{sup_" becomes "{movie_", and searching on
    // from the same place is safe because the replaced text no longer matches.
    for (std::size_t at = fromSup.find("{sup_"); at != std::string::npos; at = fromSup.find("{sup_", at))
        fromSup.replace(at, 5, "{movie_");
    EXPECT_EQ(WithoutFirstLine(ReadFileText(folder.path / "movie.txt")), fromSup);
}

}  // namespace
}  // namespace ostrel
