// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML run as a program: screens, exit status and files on disk.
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

// The banner opens standard output on every run, including the one given only "-", where it is all
// that is printed.
const std::string Banner =
    "OstrelHTML version 1.5 (2003-10-01) - DVD subtitle HTML viewer.\n"
    "Part of the Ostrel subtitle tools (see README.md).\n"
    "\n";

// Printed after the banner when help is asked for, and also when no argument is given at all.
const std::string Usage =
    "Usage:  OstrelHTML  [-options] subtitle1.sup  [subtitle2.sup ...]\n\n"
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

// Printed only after the usage text, for a help request ("-help", "/h" or "--help"); it never
// appears on its own.
const std::string Help =
    "DVD subtitle HTML viewer creates html-files from subtitle sup-file\n"
    "(result of VobEdit demultiplexor).\n"
    "This html-file contains useful information about every subtitle block\n"
    "such as address, size, timing, subtitle position on the screen, \n"
    "palette, alpha-channel setting etc..\n"
    "\n"
    "With option -bitmap are also created bitmaps for every subtitle screen.\n\n";

// Printed after the banner for "-version"; when a help option is in the same run, it comes after
// the help text.
const std::string Version =
    "Home page (see README.md)\n"
    "Bug report send to the project's issue tracker (see README.md)\n"
    "\n"
    "2003-10-01      1.5 new build.\n"
    "2003-06-30      1.3 modified color setting.\n"
    "2003-05-20      1.2 corrected NTSC support.\n"
    "2003-05-05      1.1 new build.\n"
    "2003-04-27      1.0 main release.\n\n";

// Each case runs the program in an empty folder. Each must end with status 0 and an empty standard
// error, so printing a screen never counts as a failure. The "--help" "-VERSION" case shows that
// options match whatever their case and with a doubled dash. It also shows both screens printed in
// one run: usage, then help, then version.
TEST(HtmlProgram, ScreensAndExitStatus) {
    TempFolder folder;
    const struct {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{}, Banner + Usage},
        {{"-help"}, Banner + Usage + Help},
        {{"/h"}, Banner + Usage + Help},
        {{"-version"}, Banner + Version},
        {{"--help", "-VERSION"}, Banner + Usage + Help + Version},
        {{"-"}, Banner},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(fixture::HtmlProgram, c.arguments, folder.path);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, c.output);
        EXPECT_EQ(run.standardError, "");
    }
}

TEST(HtmlProgram, WritesAPageBesideEachMatchingFile) {
    TempFolder folder;
    const Bytes sup = BuildSupBlock(ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    WriteFileBytes(folder.path / "a.sup", sup);
    WriteFileBytes(folder.path / "b.SUP", sup);
    // The folder is the working directory, so the pattern is resolved there. It matches "b.SUP" as
    // well as "a.sup", so matching ignores case. Each input gets one "input --> page" line after
    // the banner.
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"-bitmap", "*.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0);
    const fs::path a = folder.path / "a";
    const fs::path b = folder.path / "b";
    EXPECT_EQ(run.standardOutput, Banner + a.string() + ".sup --> " + a.string() + ".html\n" + b.string() +
                                      ".SUP --> " + b.string() + ".html\n");
    EXPECT_TRUE(ReadFileText(folder.path / "a.html").starts_with("<HTML>\r\n<HEAD>\r\n<TITLE>a.sup</TITLE>\r\n"));
    // The block is 10 pixels wide (0..9) and 3 high (0..2). 1078 bytes is an 8-bit BMP head with a
    // 256-colour palette (14 + 40 + 1024). Each row of 10 pixels is padded to 12 bytes.
    EXPECT_EQ(ReadFileBytes(folder.path / "b_page_000001.bmp").size(), 1078u + 12u * 3u);
}

TEST(HtmlProgram, FileThatFailsGivesNonZeroStatusAndTheOthersAreStillDone) {
    TempFolder folder;
    const Bytes sup = BuildSupBlock(ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    // Its page's name would be longer than a file name may be.
    const std::string longName = "0" + std::string(250, 'n') + ".sup";
    // "0", then 250 "n", then ".sup" makes 255 bytes, so the input can be written; its ".html"
    // page would need 256.
    WriteFileBytes(folder.path / longName, sup);
    WriteFileBytes(folder.path / "a.sup", sup);
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"*.sup"}, folder.path);
    // The failed page alone gives status 1; "a.sup" still gets its page, so one bad input does not
    // stop the run.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.starts_with("OstrelHTML: cannot create \"")) << run.standardError;
    EXPECT_TRUE(fs::exists(folder.path / "a.html"));
}

TEST(HtmlProgram, PatternThatMatchesNothingGivesStatusOneAndTheOthersAreStillDone) {
    TempFolder folder;
    WriteFileBytes(folder.path / "a.sup", BuildSupBlock(ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176)));
    // A pattern matching nothing, an existing file and a missing name. Both misses are reported in
    // argument order, each on its own line, and the file between them is still converted.
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"x*.sup", "a.sup", "nothere.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError,
              "OstrelHTML: no file matches \"x*.sup\"\nOstrelHTML: \"nothere.sup\" not found\n");
    EXPECT_TRUE(fs::exists(folder.path / "a.html"));
}

TEST(HtmlProgram, TruncatedBlockGivesStatusOneWithItsOffset) {
    TempFolder folder;
    const Bytes block = BuildSupBlock(ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    // Two whole blocks less their last byte: the second block is cut. The message names where that
    // block starts, which is the size of one block.
    Bytes cut = Join({block, block});
    cut.pop_back();
    WriteFileBytes(folder.path / "cut.sup", cut);
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"-bitmap", "cut.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "OstrelHTML: truncated block at byte " + std::to_string(block.size()) + " in \"" +
                                     (folder.path / "cut.sup").string() + "\"\n");
    // The cut second block still gets its bitmap, numbered 2, so what was read of it is kept.
    EXPECT_TRUE(fs::exists(folder.path / "cut_page_000002.bmp"));
}

// A block of HostileUnit.
Bytes HostileBlock() { return Join({{'S', 'P', 0, 0, 0, 0, 0, 0, 0, 0}, HostileUnit()}); }

// Four such blocks (256 KiB) once made the readers hold 64 MB; what they hold
// now does not depend on how often a unit's sequences name its bytes.
TEST(HtmlProgram, UnitsWhoseSequencesNameLargeFieldsTakeLittleMemory) {
#ifdef OSTREL_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: only the optimised build measures";
#endif
    // 48 MiB of peak memory, allowed to each program on an input of four hostile blocks.
    constexpr std::int64_t LimitKiB = 48 * 1024;
    TempFolder folder;
    const Bytes block = HostileBlock();
    WriteFileBytes(folder.path / "hostile.sup", Join({block, block, block, block}));
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } runs[] = {
        {fixture::HtmlProgram, {"hostile.sup"}},
        {fixture::DecodeProgram, {"-bitmap", "hostile.sup"}},
    };
    // The HTML viewer and the decoder with "-bitmap" read the same file, so the bound is checked
    // for both readers.
    for (const auto& run : runs) {
        const std::int64_t peak = PeakMemoryKiB(run.program, run.arguments, folder.path);
        // A negative peak means the measuring tool is missing. The whole test is then skipped,
        // even if an earlier program was already measured.
        if (peak < 0) GTEST_SKIP() << "GNU time (/usr/bin/time) is not installed";
        EXPECT_LT(peak, LimitKiB) << run.program;
    }
}

}  // namespace
}  // namespace ostrel
