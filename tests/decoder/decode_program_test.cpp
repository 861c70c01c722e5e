// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode run as a program: screens, exit status and files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Printed before every screen and before each file's report line. The tests compare standard
// output exactly, so any change here must be matched in the expectations.
const std::string Banner =
    "OstrelDecode version 1.5 (2003-10-01) - DVD subtitle decoder.\n"
    "Part of the Ostrel subtitle tools (see README.md).\n"
    "\n";

// Shown on its own when there are no arguments, and ahead of Help for -help.
const std::string Usage =
    "Usage:  OstrelDecode  [-options] subtitle1.sup [subtitle2.sup ...]\n\n"
    "          where subtitle1.sup is VobEdit subtitle file\n"
    "          options\n"
    "                -help         display help\n"
    "                -bitmap       create bitmap file for every subtitle block\n"
    "                -fr:N         set up frame rate to  N fps (N=25, 29.97)\n"
    "                -pal          set up frame rate to 25 fps\n"
    "                -ntsc         set up frame rate to 29.97 fps\n"
    "                -version      display version info\n"
    "                -title:N      read title N of a disc (all: every title)\n"
    "                -list         list the titles and subtitle streams of a disc\n"
    "                -track:N      read track N of a video file (all: every track)\n"
    "                -o:NAME       name the output (with one input only)\n"
    "                -d:FOLDER     write the outputs into FOLDER\n"
    "                -r            walk folders given: films, discs, sup-files, indexes\n"
    "                -skip         leave alone an input whose outputs exist\n"
    "                -json         report in JSON Lines on standard output\n"
    "\n";

// Appended after Usage by both -help and -H.
const std::string Help =
    "DVD subtitle decoder creates text files from subtitle sup-file\n"
    "(result of VobEdit demultiplexor).\n"
    "\n"
    "Result is text file in format\n"
    "{frame_from}{frame_to}{VTS_01_0.20_000001.bmp}\n"
    "\n"
    "With option -bitmap are also created related bmp-files.\n\n";

const std::string Version =
    "Home page (see README.md)\n"
    "Bug report send to the project's issue tracker (see README.md)\n"
    "\n"
    "2003-10-01      1.5 new build.\n"
    "2003-06-30      1.3 modified color setting.\n"
    "2003-05-20      1.2 corrected NTSC support.\n"
    "2003-05-05      1.1 new build.\n"
    "2003-04-27      1.0 main release.\n\n";

// Two blocks starting at 900000 and 1080000 ticks, which at 90 kHz are 10 s and 12 s. At 25 fps
// these become frames 250 and 300, the "from" frames the text below expects. The palette and alpha
// words reappear in the text as Palette=3210 and Alpha=FFF0.
Bytes ExampleSup() {
    return BuildSup({ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176),
                     ShowHideBlock(1080000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176)});
}

// Every case shares one folder, exits 0 and writes nothing to standard error. With several
// options, the screens still come out in the order Usage, Help, Version.
TEST(DecodeProgram, ScreensAndExitStatus) {
    TempFolder folder;
    const struct {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{}, Banner + Usage},
        {{"-help"}, Banner + Usage + Help},
        {{"-H"}, Banner + Usage + Help},
        {{"-version"}, Banner + Version},
        {{"-help", "-version"}, Banner + Usage + Help + Version},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(fixture::DecodeProgram, c.arguments, folder.path);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, c.output);
        EXPECT_EQ(run.standardError, "");
    }
}

TEST(DecodeProgram, DecodesTheExampleWithBitmaps) {
    TempFolder folder;
    WriteFileBytes(folder.path / "movie.sup", ExampleSup());
    const ProgramRun run = RunProgram(fixture::DecodeProgram, {"-bitmap", "movie.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string stem = (folder.path / "movie").string();
    EXPECT_EQ(run.standardOutput, Banner + stem + ".sup --> " + stem + ".txt\n");
    EXPECT_EQ(ReadFileText(folder.path / "movie.txt"),
              ";movie.sup\r\nFrameRate=25\r\nPalette=3210\r\nAlpha=FFF0\r\n"
              "{250}{300}{movie_000001.bmp}\r\n{300}{350}{movie_000002.bmp}\r\n\r\n");
    // Both bitmaps come from identical pictures, so they must have the same byte size.
    EXPECT_EQ(ReadFileBytes(folder.path / "movie_000001.bmp").size(), 1114u);
    EXPECT_EQ(ReadFileBytes(folder.path / "movie_000002.bmp").size(), 1114u);

    // A second run takes the next free name.
    const ProgramRun again = RunProgram(fixture::DecodeProgram, {"movie.sup"}, folder.path);
    // movie.txt already exists, so the next free name takes a two-digit number before the
    // extension.
    EXPECT_EQ(again.standardOutput, Banner + stem + ".sup --> " + stem + ".01.txt\n");
}

TEST(DecodeProgram, FileThatFailsGivesNonZeroStatusAndTheOthersAreStillDone) {
    TempFolder folder;
    // movie.txt is taken and movie.01.txt would be longer than a file name may be.
    const std::string stem = "0" + std::string(248, 'n');
    WriteFileBytes(folder.path / (stem + ".sup"), ExampleSup());
    WriteFileBytes(folder.path / (stem + ".txt"), {'k'});
    WriteFileBytes(folder.path / "a.sup", ExampleSup());
    // The program expands the pattern itself. One input failing sets status 1, but a.sup must
    // still be decoded.
    const ProgramRun run = RunProgram(fixture::DecodeProgram, {"*.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("OstrelDecode: cannot create \""), std::string::npos) << run.standardError;
    EXPECT_TRUE(fs::exists(folder.path / "a.txt"));
}

// Each case gets a fresh folder. movie.txt must exist exactly when movie.sup is named, whether
// first or last, so a bad argument next to it never stops it from being decoded.
TEST(DecodeProgram, PatternThatMatchesNothingGivesStatusOneAndTheOthersAreStillDone) {
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string standardError;
    } cases[] = {
        {{"movie.sup"}, 0, ""},
        {{"nothere.sup"}, 1, "OstrelDecode: \"nothere.sup\" not found\n"},
        {{"n*.sup", "movie.sup"}, 1, "OstrelDecode: no file matches \"n*.sup\"\n"},
        {{"movie.sup", "folder.sup"}, 1, "OstrelDecode: \"folder.sup\" is a folder, not a subtitle file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TempFolder folder;
        WriteFileBytes(folder.path / "movie.sup", ExampleSup());
        fs::create_directory(folder.path / "folder.sup");
        const ProgramRun run = RunProgram(fixture::DecodeProgram, c.arguments, folder.path);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.standardError, c.standardError);
        EXPECT_EQ(fs::exists(folder.path / "movie.txt"), c.arguments.back() == "movie.sup" ||
                                                             c.arguments.front() == "movie.sup");
    }
}

// a.sup is plain text and yields no output. b.sup holds good blocks followed by text, so the error
// names the byte where the blocks end, while b.txt still gets both lines.
TEST(DecodeProgram, BytesThatAreNotBlocksGiveStatusOneAndTheTextAsBefore) {
    TempFolder folder;
    const Bytes text = {'{', '1', '}', '{', '2', '}', 'H', 'i', '\n'};
    WriteFileBytes(folder.path / "a.sup", text);                       // no block at all: plain text
    WriteFileBytes(folder.path / "b.sup", Join({ExampleSup(), text}));  // garbage after the blocks
    WriteFileBytes(folder.path / "c.sup", ExampleSup());
    const ProgramRun run = RunProgram(fixture::DecodeProgram, {"*.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "OstrelDecode: \"" + (folder.path / "a.sup").string() + "\" is plain text, not a subtitle stream\n" +
              "OstrelDecode: foreign data at byte " + std::to_string(ExampleSup().size()) + " in \"" +
              (folder.path / "b.sup").string() + "\"\n");
    EXPECT_FALSE(fs::exists(folder.path / "a.txt"));
    EXPECT_EQ(ReadFileText(folder.path / "b.txt"),
              ";b.sup\r\nFrameRate=25\r\nPalette=3210\r\nAlpha=FFF0\r\n"
              "{250}{300}{b_000001.bmp}\r\n{300}{350}{b_000002.bmp}\r\n\r\n");

    // Removing c.txt makes the rerun write c.txt again rather than c.01.txt. Its status 0 and
    // empty standard error show that the earlier status 1 came from a.sup and b.sup alone.
    fs::remove(folder.path / "c.txt");
    const ProgramRun clean = RunProgram(fixture::DecodeProgram, {"c.sup"}, folder.path);
    EXPECT_EQ(clean.exitStatus, 0);
    EXPECT_EQ(clean.standardError, "");
}

}  // namespace
}  // namespace ostrel
