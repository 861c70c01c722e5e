// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelEncode run as a program: console output, exit status, profiles and
// files on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "encoder/settings.h"
#include "encoder/text_renderer.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
#include "support/encoder_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Gives each test its own folder with a profile scope on it. folder is declared first, so it is
// built before profile reads its path.
struct ProgramFolder {
    TempFolder folder;
    ProfileScope profile{folder.path};

    // Writes the string byte for byte, so zero bytes held inside a test string reach the file.
    void Write(const std::string& name, const std::string& text) const {
        WriteFileBytes(folder.path / name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    ProgramRun Run(const std::vector<std::string>& arguments, const fs::path& where = {}) const {
        // Runs in the test folder unless another working directory is given; relative names in the
        // arguments resolve there.
        return RunProgram(fixture::EncodeProgram, arguments, where.empty() ? folder.path : where);
    }
    std::string Path(const std::string& name) const { return (folder.path / name).string(); }
};

const std::string BannerFirstLine = "OstrelEncode version 1.5 (2003-10-10) - DVD subtitle encoder.\n";

// Compared whole after the banner, so any change to the help screen must change this text.
const std::string Usage =
    "Usage:  OstrelEncode  [-options] subtitle1.txt [subtitle2.txt ...]\n\n"
    "          where subtitle1.txt is source subtitle text\n"
    "          options\n"
    "                -help         display help\n"
    "                -nolog        suppress log-file generation\n"
    "                -force        force encoding regardless errors\n"
    "                -p:profile    load setting from profile (in OstrelEncode.ini)\n"
    "                -version      display version info\n"
    "                -pixel        read the drawn text back pixel by pixel (slower)\n"
    "                -charset:CP   code page of a SubRip file that is not UTF-8 (default 1252)\n"
    "                -pgs          write a Blu-ray PGS stream instead of a DVD one\n"
    "                -size:WxH     frame of the PGS stream (1920x1080, 1280x720, 720x480, 720x576)\n"
    "                -fr:N         frame rate the PGS stream names (23.976, 24, 25, 29.97, 50, 59.94)\n"
    "                -o:NAME       name the output (with one input only)\n"
    "                -d:FOLDER     write the outputs into FOLDER\n"
    "\n";

// The banner: its first line, one line of any wording, an empty line.
std::string Banner(const std::string& output) {
    // The search starts past the first line, so second is the end of the second line. second + 2
    // keeps that newline and the empty line's. Output with fewer lines is returned whole, and the
    // comparison then fails on Usage.
    const std::size_t second = output.find('\n', BannerFirstLine.size());
    return second == std::string::npos ? output : output.substr(0, second + 2);
}

// A line of DejaVu Sans and its font size whose text block is wider than
// 95 % of a 720 frame but fits it.
struct WideLine {
    std::string text;
    int fontSize = 0;
    int width = 0;
};

// Tries each font size from 12 to 60 for the sentence, then adds an "o" and tries again, up to 20
// times. It returns the first width over 684, which is 95 % of 720, and not over 720. A width of 0
// means no line was found.
WideLine FindWideLine() {
    const EncoderSettings builtIn = BuiltInSettings();
    EncoderSettings s = builtIn;
    LoadProfileSection(&s, "/nonexistent/OstrelEncode.ini", "Default", builtIn);
    ApplyCommand(&s, "FontName=DejaVu Sans", builtIn, 0);
    std::string text = "The quick brown fox jumps over the lazy dog";
    for (int extra = 0; extra < 20; ++extra, text += "o") {
        for (int size = 12; size <= 60; ++size) {
            ApplyCommand(&s, ("FontSize=" + std::to_string(size)).c_str(), builtIn, 0);
            TextRect rect;
            IndexedBitmap picture;
            // Measured with the system's fonts, as the program measures.
            static RenderResources systemFonts = MakeRenderResources();
            RenderSettings settings;
            settings.measureOnly = true;
            settings.font = s.Font;
            settings.contour = 2;
            settings.size = FrameSize{720, 572};
            settings.resources = &systemFonts;
            RenderSubtitleText(PlainSubtitleText(TextLines{{text}, 1250}), settings, &rect, &picture);
            const int width = rect.right - rect.left;
            if (width > 684 && width <= 720) return {text, size, width};
        }
    }
    return {};
}

TEST(EncodeProgram, BannerAndUsageWithoutArguments) {
    ProgramFolder f;
    const ProgramRun run = f.Run({});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.standardOutput.starts_with(BannerFirstLine));
    EXPECT_EQ(run.standardOutput, Banner(run.standardOutput) + Usage);
}

TEST(EncodeProgram, TextWiderThan95PercentOfTheFrame) {
    const WideLine wide = FindWideLine();
    ASSERT_GT(wide.width, 0) << "no line of the wanted width";
    // The source's commands choose the same font and the size found above, so the program measures
    // the same line at the same width.
    const std::string source = "FontName=DejaVu Sans\nFontSize=" + std::to_string(wide.fontSize) + "\n{10}{20}" +
                               wide.text + "\n";
    // The frame settings and the width warning reach standard output only in the -nolog cases;
    // when a log is written they are not printed.
    const std::string checkLines = "\n  FrameW    = 720\n  FrameH    = 576\n  FrameRate = 25\n  Delay     = 0\n\n"
                                   "  warning: {10} - width  = " + std::to_string(wide.width) + "\n";
    const std::string detected = "\n  Encoding process detected errors in source text.\n";
    // Without -force nothing is written and the exit status is 1; with -force the one subtitle is
    // written and the status is 0. /NOLOG is taken as -nolog.
    const struct {
        std::vector<std::string> options;
        bool log;
        std::string afterArrow;  // standard output after the "-->" line
        int exitStatus;
        std::size_t blocks;
    } cases[] = {
        {{"-nolog"}, false, checkLines + detected + "  Encoding interrupted.\n", 1, 0},
        {{"/NOLOG", "-force"}, false, checkLines + detected + "  Encoding forced.\n", 0, 1},
        {{}, true, detected + "  Encoding interrupted.\n", 1, 0},
        {{"-force"}, true, detected + "  Encoding forced.\n", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.size());
        ProgramFolder f;
        f.Write("movie.txt", source);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("movie.txt");
        const ProgramRun run = f.Run(arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        // Both paths on the arrow line are full paths inside the test folder.
        const std::string arrow = f.Path("movie.txt") + " --> " + f.Path("movie.sup") + "\n";
        EXPECT_EQ(run.standardOutput, Banner(run.standardOutput) + arrow + c.afterArrow);
        EXPECT_EQ(fs::exists(f.folder.path / "movie.log"), c.log);
        EXPECT_EQ(fs::exists(f.folder.path / "movie.sup"), c.blocks > 0);
        // With no .sup file the count must be 0, so this line holds for the interrupted cases too.
        EXPECT_EQ(ReadAllBlocks(f.folder.path / "movie.sup").size(), c.blocks);
    }
}

TEST(EncodeProgram, ExitStatusIsOneWhenAnyFileFailsOrAnyPatternMatchesNothing) {
    const std::string missingBitmap = "OstrelEncode: cannot load bitmap \"nothere.bmp\" named in \"";
    // b.txt sets FrameW=10, so its text cannot fit and it fails; m.txt names a bitmap that does
    // not exist. A failing named file does not stop the others: c.txt still gets its log after
    // b.txt or m.txt fails.
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        std::vector<std::string> logs;
        std::string standardError;  // its beginning
    } cases[] = {
        {{"a.txt", "c.txt"}, 0, {"a.log", "c.log"}, ""},
        // b.txt is not encoded: standard error names it and its log.
        {{"a.txt", "b.txt"}, 1, {"a.log", "b.log"}, "OstrelEncode: \""},
        {{"b.txt", "a.txt"}, 1, {"a.log", "b.log"}, "OstrelEncode: \""},
        {{"*.TXT"}, 1, {"a.log", "b.log"}, "OstrelEncode: \""},  // the error of b.txt ends the expansion before c.txt
        {{"nothere.txt", "c.txt"}, 1, {"c.log"}, "OstrelEncode: \"nothere.txt\" not found\n"},
        // A bitmap that cannot be loaded ends its file, with nothing reported before.
        {{"m.txt", "c.txt"}, 1, {"c.log", "m.log"}, missingBitmap},
        {{"c.txt", "m.txt"}, 1, {"c.log", "m.log"}, missingBitmap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + std::to_string(c.arguments.size()));
        ProgramFolder f;
        f.Write("a.txt", "FontName=DejaVu Sans\n{1}{2}fine\n");
        f.Write("b.txt", "FontName=DejaVu Sans\nFrameW=10\n{1}{2}too wide\n");
        f.Write("c.txt", "FontName=DejaVu Sans\n{1}{2}fine\n");
        f.Write("m.txt", "{1}{2}{nothere.bmp}\n");
        const ProgramRun run = f.Run(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        // Under the leak checker standard error may end with its summary.
        EXPECT_TRUE(run.standardError.starts_with(c.standardError)) << run.standardError;
        // Standard error names the program exactly when an error is expected.
        EXPECT_EQ(run.standardError.find("OstrelEncode:") == std::string::npos, c.standardError.empty())
            << run.standardError;
        std::vector<std::string> logs;
        // The names are checked in a fixed order, so logs is compared as a sorted list.
        for (const char* name : {"a.log", "b.log", "c.log", "m.log"})
            if (fs::exists(f.folder.path / name)) logs.push_back(name);
        EXPECT_EQ(logs, c.logs);
    }
}

TEST(EncodeProgram, UnreadableSourceFailsButOthersAreEncoded) {
    ProgramFolder f;
    f.Write("a.txt", "{1}{2}fine\n");
    f.Write("b.txt", "{1}{2}fine\n");
    // With no permissions the file cannot be opened; a user who can still read it makes the test
    // skip.
    fs::permissions(f.folder.path / "a.txt", fs::perms::none);
    if (std::ifstream(f.folder.path / "a.txt")) GTEST_SKIP() << "this user can read any file";
    const ProgramRun run = f.Run({"a.txt", "b.txt"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.starts_with("OstrelEncode: cannot open \"" + f.Path("a.txt") + "\"\n"))
        << run.standardError;
    // A source that cannot be opened gets no log, and b.txt after it is still encoded.
    EXPECT_FALSE(fs::exists(f.folder.path / "a.log"));
    EXPECT_EQ(ReadAllBlocks(f.folder.path / "b.sup").size(), 1u);
}

TEST(EncodeProgram, BitmapReferenceBesideTheSourceWithBackslashes) {
    ProgramFolder f;
    // The source sits in subs, the picture in subs/pics, and the program runs from elsewhere.
    fs::create_directories(f.folder.path / "subs" / "pics");
    fs::create_directories(f.folder.path / "elsewhere");
    // 2 x 2 pixels, 24 bits: file header, info header, two rows of 6 bytes padded to 8.
    const std::vector<std::uint8_t> bitmap = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                          40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          255, 255, 255, 0, 0, 0, 0, 0,
                          0, 0, 0, 255, 255, 255, 0, 0};
    WriteFileBytes(f.folder.path / "subs" / "pics" / "a.bmp", bitmap);
    // The reference uses a backslash and is relative to the source's folder, not to the working
    // directory. The .sup is written beside the source.
    f.Write("subs/movie.txt", "{1}{2}{pics\\a.bmp}\n");
    const ProgramRun run = f.Run({"../subs/movie.txt"}, f.folder.path / "elsewhere");
    EXPECT_EQ(run.exitStatus, 0);
    const auto blocks = ReadAllBlocks(f.folder.path / "subs" / "movie.sup");
    ASSERT_EQ(blocks.size(), 1u);
    const DisplayRect& rect = blocks[0].headers[0].rect;
    // The display rectangle's corners are inclusive, so a 2-pixel side gives right - left + 1 = 2.
    EXPECT_EQ(rect.right - rect.left + 1, 2);
    EXPECT_EQ(rect.bottom - rect.top + 1, 2);
}

TEST(EncodeProgram, AFileThatIsNotEncodedIsNamedWithItsLogAndTheFilesThePatternSkipped) {
    ProgramFolder f;
    f.Write("a.txt", "FontName=DejaVu Sans\n{1}{2}fine\n");
    f.Write("b.txt", "FontName=DejaVu Sans\nFrameW=10\n{1}{2}too wide\n");
    f.Write("c.txt", "FontName=DejaVu Sans\n{1}{2}fine\n");
    f.Write("d.txt", "FontName=DejaVu Sans\n{1}{2}fine\n");
    // The program expands *.txt to a, b, c and d itself. b.txt fails, so c.txt and d.txt are
    // listed as skipped and get no log.
    ProgramRun run = f.Run({"*.txt"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardOutput.find("  Encoding interrupted.\n") != std::string::npos);
    EXPECT_TRUE(run.standardError.starts_with(
        "OstrelEncode: \"" + f.Path("b.txt") + "\": nothing written; the problems are listed in \"" +
        f.Path("b.log") + "\" (-force writes the subtitles that fit)\n"
        "OstrelEncode: skipped \"c.txt\", \"d.txt\" (the pattern stops at the first file that fails)\n"))
        << run.standardError;
    EXPECT_FALSE(fs::exists(f.folder.path / "c.log"));

    // With -nolog the message points to the problems printed on standard output instead of to a
    // log file.
    run = f.Run({"-nolog", "b.txt"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.starts_with("OstrelEncode: \"" + f.Path("b.txt") +
                                              "\": nothing written; the problems are listed above"))
        << run.standardError;
}

// Files that are no subtitle text are refused before anything is written:
// each stays as it was, and no ".sup" or ".log" appears beside it.
TEST(EncodeProgram, SubPictureStreamsPicturesAndTextWithoutSubtitlesAreRefusedUntouched) {
    const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    const std::string bmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0", 16);
    const std::string sup = std::string("SP\0\0\0\0\0\0\0\0\0\x20\0\x10", 14);
    const std::string pgs = std::string("PG\0\0\x03\x84\0\0\0\0\x16\0\x13", 13);
    const std::string pack = std::string("\0\0\x01\xBA\x44\0\x04\0\x04\x01", 10);
    // Under .sup and .bmp the name alone decides: text.sup holding subtitle text is still called a
    // stream, and the empty empty.bmp a picture. Under .txt the bytes decide, and the parentheses
    // give the file's own extension.
    const struct {
        const char* name;
        std::string bytes;
        std::string says;  // after the quoted path
    } cases[] = {
        {"keep.sup", sup,
         " is a subtitle stream (.sup): OstrelDecode, OstrelHTML, OstrelOCR and OstrelVobSub read it; "
         "OstrelEncode reads subtitle text (.txt, .srt)"},
        {"text.sup", "{1}{2}text named .sup\n", " is a subtitle stream (.sup): "},
        {"stream.txt", sup, " is a subtitle stream (.txt): "},
        {"movie.idx", "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n",
         " is a VobSub index (.idx): OstrelDecode, OstrelHTML, OstrelOCR and OstrelVobSub read it with its .sub; "},
        {"renamed.txt", "# VobSub index file, v7 (do not modify this line!)\n", " is a VobSub index (.txt): "},
        {"movie.sub", pack, " holds VobSub packs (.sub): "},
        {"blu.txt", pgs, " is a PGS subtitle stream (.txt): "},
        {"picture.png", png, " is a picture (.png): "},
        {"picture.txt", bmp, " is a picture (.txt): "},
        {"empty.bmp", "", " is a picture (.bmp): "},
        {"movie.log", "movie.txt --> movie.sup\n", " is an encoder log (.log): "},
        {"prose.txt", "Dear reader,\nthis file holds no subtitles.\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder f;
        f.Write(c.name, c.bytes);
        const ProgramRun run = f.Run({c.name});
        EXPECT_EQ(run.exitStatus, 1);
        // prose.txt has no says: plain text with no subtitle lines gets the general message.
        const std::string expected = c.says.empty() ? "OstrelEncode: no subtitles in \"" + f.Path(c.name) + "\"\n"
                                                    : "OstrelEncode: \"" + f.Path(c.name) + "\"" + c.says;
        EXPECT_TRUE(run.standardError.starts_with(expected)) << run.standardError;
        EXPECT_EQ(run.standardOutput.find("-->"), std::string::npos);
        // The input must be byte for byte as it was written.
        EXPECT_TRUE(ReadFileText(f.folder.path / c.name) == c.bytes);
        std::vector<std::string> made;
        // Anything in the folder besides the input and the profile file counts as written output.
        for (const auto& entry : fs::directory_iterator(f.folder.path))
            if (entry.path().filename() != c.name && entry.path().filename() != "OstrelEncode.ini")
                made.push_back(entry.path().filename().string());
        EXPECT_TRUE(made.empty()) << made.front();
    }
}

// A source of comments and commands alone holds no subtitles: exit 1, a
// message, and an older stream of its name left as it was.
TEST(EncodeProgram, CommentsAndCommandsAloneWriteNothing) {
    ProgramFolder f;
    // Only a comment, a setting and a lower-case command: no subtitle line.
    f.Write("setup.txt", ";only settings\nFrameRate=25\nfontname = DejaVu Sans\n");
    // An older stream under the output's name must survive untouched.
    f.Write("setup.sup", "SP\x01older");
    f.Write("empty.txt", "");
    // A .sub file holding MicroDVD lines is source text, unlike movie.sub holding packs above, so
    // it is encoded.
    f.Write("frames.sub", "{1}{25}A MicroDVD line is source text\n");
    const ProgramRun run = f.Run({"setup.txt", "empty.txt", "frames.sub"});
    EXPECT_EQ(run.exitStatus, 1);
    // Standard error holds exactly the two refusals; frames.sub adds nothing to it.
    EXPECT_EQ(run.standardError, "OstrelEncode: \"" + f.Path("setup.txt") + "\" holds no subtitles: nothing written\n" +
                                     "OstrelEncode: \"" + f.Path("empty.txt") + "\" holds no subtitles: nothing written\n");
    EXPECT_EQ(ReadFileText(f.folder.path / "setup.sup"), "SP\x01older");
    EXPECT_FALSE(fs::exists(f.folder.path / "setup.log"));
    EXPECT_FALSE(fs::exists(f.folder.path / "empty.sup"));
    EXPECT_EQ(ReadAllBlocks(f.folder.path / "frames.sup").size(), 1u);
}

// Settings whose values do not parse are named with their line or profile
// section, on standard error and in the log; the encoding goes on.
TEST(EncodeProgram, SettingsThatDoNotParseAreNamedWithTheirLineOrSection) {
    ProgramFolder f;
    // [Default] has two values that do not parse. The bad FrameRate in [ntsc] is reported only
    // when that section is named.
    f.Write("OstrelEncode.ini", "[Default]\nFontName=DejaVu Sans\nFontSize=abc\nPalette=xyz\n[ntsc]\nFrameRate=fast\n");
    f.Write("movie.txt", ";settings\nFontName=DejaVu Sans\nFontSize=big\nContour\n{1}{2}text\nIndent=-\n");
    const ProgramRun run = f.Run({"movie.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string profile = "\"" + f.Path("OstrelEncode.ini") + "\" [Default]";
    const std::string source = "\"" + f.Path("movie.txt") + "\" line ";
    // The profile's messages come before the source's, each in line order.
    EXPECT_EQ(run.standardError, "OstrelEncode: " + profile + ": FontSize=abc is not a number\n"
                                 "OstrelEncode: " + profile + ": Palette=xyz is not a hexadecimal number\n"
                                 "OstrelEncode: " + source + "3: FontSize=big is not a number\n"
                                 "OstrelEncode: " + source + "6: Indent=- is not a number\n");
    const std::string log = ReadFileText(f.folder.path / "movie.log");
    // The log uses \r\n line ends, and the profile's note follows the profile, code page and font
    // lines.
    EXPECT_NE(log.find("  Profile   = \"" + f.Path("OstrelEncode.ini") + "\" [Default]\r\n"
                       "  Code page = Windows-1250 (FontCharSet 238)\r\n"
                       "  Font      = DejaVu Sans Book\r\n"
                       "  note:    " + profile + " - FontSize=abc is not a number\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  note:    " + source + "3 - FontSize=big is not a number\r\n"), std::string::npos) << log;
    EXPECT_EQ(ReadAllBlocks(f.folder.path / "movie.sup").size(), 1u);

    // -p:NTSC finds the [ntsc] section, so section names match without regard to case.
    const ProgramRun named = f.Run({"-p:NTSC", "movie.txt"});
    EXPECT_NE(named.standardError.find("\" [NTSC]: FrameRate=fast is not a number\n"), std::string::npos)
        << named.standardError;
}

TEST(EncodeProgram, AFontNameThatMatchesNoFontIsNamedWithTheFaceDrawnInstead) {
    ProgramFolder f;
    f.Write("OstrelEncode.ini", "[Default]\nFontName=NoSuchFontXYZ\n");
    f.Write("movie.txt", "{1}{2}text\nfontname=NoSuchFontABC\n{3}{4}more\nFontName=DejaVu Sans\n{5}{6}last\n");
    const ProgramRun run = f.Run({"movie.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::regex expected(
        "OstrelEncode: \"[^\"]*OstrelEncode.ini\" \\[Default\\]: FontName=NoSuchFontXYZ matches no font: drawn with .+\n"
        "OstrelEncode: \"[^\"]*movie.txt\" line 2: FontName=NoSuchFontABC matches no font: drawn with .+\n");
    EXPECT_TRUE(std::regex_match(run.standardError, expected)) << run.standardError;
    const std::string log = ReadFileText(f.folder.path / "movie.log");
    EXPECT_NE(log.find("  note:    \"" + f.Path("movie.txt") + "\" line 2 - FontName=NoSuchFontABC matches no font"),
              std::string::npos)
        << log;
}

TEST(EncodeProgram, AProfileSectionThatDoesNotExistRefusesEveryFileBeforeTouchingIt) {
    ProgramFolder f;
    f.Write("OstrelEncode.ini", "[Default]\nFontName=DejaVu Sans\n");
    f.Write("a.txt", "{1}{2}text\n");
    f.Write("a.sup", "keep");
    // An unknown section stops the run before any source is read: a.sup keeps its old contents and
    // no log is made.
    const ProgramRun run = f.Run({"-p:nosuch", "a.txt"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.starts_with("OstrelEncode: -p:nosuch: the profile file \"" +
                                              f.Path("OstrelEncode.ini") + "\" has no section [nosuch]; nothing encoded\n"))
        << run.standardError;
    EXPECT_EQ(ReadFileText(f.folder.path / "a.sup"), "keep");
    EXPECT_FALSE(fs::exists(f.folder.path / "a.log"));
    EXPECT_EQ(f.Run({"-p:", "a.txt"}).exitStatus, 0);  // an empty name: the built-in values
}

TEST(EncodeProgram, ProfileSectionsAndFrameRateFallback) {
    // [Default] sets FrameRate=0 and [broken] a rate that does not parse; in both cases the log
    // shows 25.
    const std::string profile =
        "[Default]\nFrameRate=0\nFrameW=704\n"
        "[ntsc]\nFrameRate=29.97\nFrameH=480\n"
        "[broken]\nFrameRate=fast\n";
    const struct {
        std::vector<std::string> options;
        std::string settings;
        std::uint32_t startTime;  // of the subtitle at frame 10
    } cases[] = {
        {{}, "FrameW    = 704\r\n  FrameH    = 576\r\n  FrameRate = 25\r\n", 36000},
        // A named section is read over [Default]: FrameW stays 704.
        {{"-p:ntsc"}, "FrameW    = 704\r\n  FrameH    = 480\r\n  FrameRate = 29.97\r\n", 30030},
        {{"-p:broken"}, "FrameW    = 704\r\n  FrameH    = 576\r\n  FrameRate = 25\r\n", 36000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ProgramFolder f;
        f.Write("OstrelEncode.ini", profile);
        f.Write("movie.txt", "FontName=DejaVu Sans\n{10}{20}text\n");
        std::vector<std::string> arguments = c.options;
        arguments.push_back("movie.txt");
        const ProgramRun run = f.Run(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        // The log lists the settings in effect, with \r\n line ends.
        EXPECT_NE(ReadFileText(f.folder.path / "movie.log").find(c.settings), std::string::npos);
        const auto blocks = ReadAllBlocks(f.folder.path / "movie.sup");
        ASSERT_EQ(blocks.size(), 1u);
        // Start times count 90000 per second. Frame 10 at 25 fps is 0.4 s, which gives 36000; at
        // 29.97 fps it is 10 × 1001 / 30000 s, which gives 30030.
        EXPECT_EQ(blocks[0].startTime, c.startTime);
    }
}

}  // namespace
}  // namespace ostrel
