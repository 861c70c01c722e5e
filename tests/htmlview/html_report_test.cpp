// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML page of OstrelHTML, written by its file handler.
#include "htmlview/html_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reader/html_text.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// The text with every "\n" written as "\r\n", as the page's lines end.
std::string Crlf(const std::string& text) {
    // A "\r" is put before each "\n", and a "\r" already there is left alone, so text holding
    // "\r\n" would become "\r\r\n". Expected pages are therefore written with "\n" alone and
    // converted once.
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// Searches for the part exactly as given; callers convert it with Crlf themselves when it spans
// lines.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds the option list the file handler reads. Its entries are option names without the dash,
// such as "bitmap" or "ntsc".
OptionList Options(const std::vector<std::string>& entries) {
    OptionList options;
    options.entries = entries;
    return options;
}

// The head of the page for an input named "movie.sup" at the default 25 fps. A whole expected page
// is this head, the block texts, one rule and PageFoot, all passed through Crlf.
const std::string PageHead =
    "<HTML>\n<HEAD>\n<TITLE>movie.sup</TITLE>\n</HEAD>\n\n"
    "<BODY>\n<FONT face=\"Verdana, Arial, Helvetica, Sans-Serif\" size=2>\n"
    "Frame Rate = 25 fps\n"
    "<HR align=center size=1 width=\"99%\">\n";
const std::string PageFoot = "</FONT>\n</BODY>\n</HTML>\n";

// The block of the documented example: 900000 ticks, shown with palette 3210
// in 209..509 x 436..535, hidden 176 delay units later; 0x07F6 unit bytes.
FixtureBlock ExampleBlock() {
    // Two fields of 1002 bytes make the unit 0x07F6 bytes. The page's "Size = 0800" is those bytes
    // plus ten.
    FixtureBlock block = ShowHideBlock(900000, 0x3210, 0xFFF0, 209, 509, 436, 535, 176);
    block.evenField.assign(1002, 0);
    block.oddField.assign(1002, 0);
    return block;
}

// 900000 ticks at 90000 a second are 10 s, which is frame 250 at 25 fps. "A0 BB 0D 00" is 900000
// (0x000DBBA0) written lowest byte first. The hide 176 units later prints as 2.00 s, so the
// picture ends at [00:00:12:00]. The width 509 - 209 + 1 = 301 and the height 535 - 436 + 1 = 100
// count both edges.
const std::string ExampleBlockText =
    "# 1\n<BR>\n"
    "SP: 900000\n"
    "(= A0 BB 0D 00)\n"
    "    [00:00:10:00]\n"
    "<BR>\n"
    "Address = 00000000, Size = 0800\n"
    "<BR>\n"
    "time = 0.00 s  (wait-time before applying this control header)<BR>\n"
    "-- &ltshow&gt, palette = 3210, alpha   = FFF0<BR>\n"
    "-- rect:\nleft   = 209,\nright  = 509,\ntop    = 436,\nbottom = 535\n"
    "<BR>\n"
    "time = 2.00 s  (wait-time before applying this control header)<BR>\n"
    "-- &lthide&gt, palette = 0000, alpha   = FFF0<BR>\n"
    "-- rect:\nleft   =   0,\nright  =   0,\ntop    =   0,\nbottom =   0\n"
    "<BR>\n"
    "width  = 301, height = 100\n"
    "<BR>\n"
    "[00:00:10:00] - [00:00:12:00]\n"
    "<BR><BR>\n";

const std::string RuleLine = "<HR align=center size=1 width=\"99%\">\n";

// Writes the ".sup" bytes into the folder and returns the page made of them.
std::string ReportOf(const TempFolder& folder, const Bytes& sup, const std::vector<std::string>& options = {},
                     const std::string& name = "movie.sup", FileStatus expected = FileStatus::Ok) {
    // The page is read back even when the handler reports a problem. A page that was never written
    // reads as "", which the empty-file cases rely on.
    const fs::path input = folder.path / name;
    WriteFileBytes(input, sup);
    // The status is checked here against the one the caller expects, so a caller that expects a
    // problem has to name it.
    EXPECT_EQ(ostrel::RunFileHandler(WriteHtmlReport, Options(options), input.c_str()).status, expected);
    fs::path page = input;
    page.replace_extension(".html");
    return ReadFileText(page);
}

TEST(FormatTimeCode, CountsFramesAtTheWholeRate) {
    // At 25 fps an hour is 90000 frames, a minute 1500 and a second 25. 250 frames at 29.97 are
    // counted at the whole rate 30, giving 8 s and 10 frames, the same as at 30. Frame 0xFFFFFFFF
    // at 25 fps is 171798691 s and 20 frames, and the hours do not wrap at 24. Rate 0.2 turns
    // frame 7 into 7 s, so a rate below one counts as one frame a second.
    const struct {
        std::uint32_t frame;
        double rate;
        const char* text;
    } cases[] = {
        {0, 25, "00:00:00:00"},
        {250, 25, "00:00:10:00"},
        {250, 29.97, "00:00:08:10"},
        {250, 30, "00:00:08:10"},
        {2 * 90000 + 3 * 1500 + 4 * 25 + 7, 25, "02:03:04:07"},
        {0xFFFFFFFFu, 25, "47721:51:31:20"},
        {7, 0.2, "00:00:07:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatTimeCode(c.frame, c.rate), c.text) << c.frame << " at " << c.rate;
}

TEST(HtmlReport, ExampleBlockGivesTheDocumentedPage) {
    TempFolder folder;
    const std::string page = ReportOf(folder, BuildSupBlock(ExampleBlock()));
    // The whole page has to match byte for byte, line endings included.
    EXPECT_EQ(page, Crlf(PageHead + ExampleBlockText + RuleLine + PageFoot));
}

TEST(HtmlReport, EmptyForeignAndTruncatedFiles) {
    TempFolder folder;
    // An empty file, and one that does not begin with a block, hold no
    // subtitles: no page is written.
    EXPECT_EQ(ReportOf(folder, {}, {}, "movie.sup", FileStatus::Problem), "");
    EXPECT_FALSE(fs::exists(folder.path / "movie.html"));
    EXPECT_EQ(ReportOf(folder, {'R', 'I', 'F', 'F', 0, 0, 0, 0}, {}, "movie.sup", FileStatus::Problem), "");
    EXPECT_FALSE(fs::exists(folder.path / "movie.html"));

    // A block cut short is described with zeros for what is missing.
    Bytes cut = BuildSupBlock(ExampleBlock());
    // Cut to 100 bytes, inside the only block. The status is Problem, yet a page is written that
    // describes that block and ends with the footer.
    cut.resize(100);
    const std::string page = ReportOf(folder, cut, {}, "movie.sup", FileStatus::Problem);
    EXPECT_TRUE(Contains(page, Crlf("# 1\n"))) << page;
    EXPECT_FALSE(Contains(page, "# 2"));
    EXPECT_TRUE(page.ends_with(Crlf(PageFoot)));
}

TEST(HtmlReport, ForcedShowIsMarkedOnItsLine) {
    TempFolder folder;
    FixtureBlock forced = ExampleBlock();
    // Setting the show sequence's first command byte to 0x00 adds "(forced)" to the show line, and
    // nothing else in the block text changes.
    forced.sequences[0].commands[0] = 0x00;
    std::string expected = ExampleBlockText;
    const std::string show = "-- &ltshow&gt, palette";
    expected.replace(expected.find(show), show.size(), "-- &ltshow&gt (forced), palette");
    EXPECT_EQ(ReportOf(folder, BuildSupBlock(forced)), Crlf(PageHead + expected + RuleLine + PageFoot));
}

TEST(HtmlReport, DelayOf100UnitsWaits112AtTwentyFive) {
    TempFolder folder;
    // 100 units print as 1.12 s, which is 28 whole frames of 0.04 s. The example's 176 units print
    // as 2.00 s, which is 50 frames.
    const std::string page = ReportOf(folder, BuildSupBlock(ShowHideBlock(0, 0, 0, 0, 9, 0, 1, 100)));
    EXPECT_TRUE(Contains(page, "time = 1.12 s  (wait-time")) << page;
}

TEST(HtmlReport, NtscUsesFrameLength3003AndWholeRate30) {
    TempFolder folder;
    // 9009000 ticks are frame 3000 at 3003 ticks a frame (3003 at 3000).
    const std::string page = ReportOf(folder, BuildSupBlock(ShowHideBlock(9009000, 0, 0, 0, 9, 0, 1, 176)), {"ntsc"});
    // "ntsc" prints 29.97 fps, but the time codes count at the whole rate 30. Frame 3000 is 100 s,
    // [00:01:40:00], and the hide 2 s later ends at [00:01:42:00].
    EXPECT_TRUE(Contains(page, "Frame Rate = 29.97 fps\r\n"));
    EXPECT_TRUE(Contains(page, "    [00:01:40:00]\r\n")) << page;
    EXPECT_TRUE(Contains(page, "[00:01:40:00] - [00:01:42:00]\r\n")) << page;
}

TEST(HtmlReport, ColContrastBytesAreLeftAlignedHex) {
    TempFolder folder;
    FixtureBlock block = ShowHideBlock(0, 0, 0, 0, 9, 0, 1, 10);
    // Appends a ColContrast command with five bytes to the show sequence.
    block.sequences[0].commands = Join({block.sequences[0].commands, ColContrastCommand({0x00, 0x0A, 0x0F, 0x10, 0xFF})});
    const std::string page = ReportOf(folder, BuildSupBlock(block));
    // Each byte is written in upper-case hex without leading zeros, left-aligned in two places and
    // followed by a space. So 0x00 gives "0 " and 0xFF gives "FF".
    EXPECT_TRUE(Contains(page, "\r\nColContrast = 0  A  F  10 FF\r\n<BR>\r\n")) << page;
}

TEST(HtmlReport, PictureSizeIsAtLeastOne) {
    TempFolder folder;
    // A right edge of 10, below the left edge of 20, gives width 1 instead of zero or a negative
    // width. Top 5 to bottom 8 counts both rows, giving height 4.
    FixtureBlock block = ShowHideBlock(0, 0, 0, 20, 10, 5, 8, 10);  // right below left
    EXPECT_TRUE(Contains(ReportOf(folder, BuildSupBlock(block)), "width  =   1, height =   4\r\n"));
    FixtureSequence hideOnly;
    hideOnly.commands = HideCommand();
    // A hide sequence alone sets no rectangle, and both sizes fall back to 1.
    block.sequences = {hideOnly};  // no rectangle at all
    EXPECT_TRUE(Contains(ReportOf(folder, BuildSupBlock(block)), "width  =   1, height =   1\r\n"));
}

TEST(HtmlReport, BlockWithoutHideHeaderRepeatsTheLastHideFrame) {
    TempFolder folder;
    // Delay 0, and the hide sequence is removed, so the block only shows.
    FixtureBlock showOnly = ShowHideBlock(900000, 0, 0, 0, 9, 0, 1, 0);
    showOnly.sequences.pop_back();
    FixtureBlock later = showOnly;
    later.startTime = 1800000;  // frame 500
    // Block 1 (10 s) has no hide and none came before, so it ends at frame 0. Block 2 shows at 12
    // s (1080000 ticks) and hides 2 s later, at 14 s. Block 3 (20 s) has no hide either and
    // repeats block 2's end, so its end lies before its start.
    const Bytes sup = BuildSup({showOnly, ShowHideBlock(1080000, 0, 0, 0, 9, 0, 1, 176), later});
    const std::string page = ReportOf(folder, sup);
    const std::size_t second = page.find("# 2");
    const std::size_t third = page.find("# 3");
    ASSERT_NE(third, std::string::npos);
    EXPECT_TRUE(Contains(page.substr(0, second), "[00:00:10:00] - [00:00:00:00]\r\n"));
    EXPECT_TRUE(Contains(page.substr(second, third - second), "[00:00:12:00] - [00:00:14:00]\r\n"));
    EXPECT_TRUE(Contains(page.substr(third), "[00:00:20:00] - [00:00:14:00]\r\n"));
}

// The time codes of a picture with a player time run from its first show to
// the first stop after it: shown at 1.000 s, shown again 0.569 s later and
// stopped 1.707 s after the first show, it is up from frame 25 to 68 (the
// time codes said 1.56 s to 2.72 s, from the last show and hide).
TEST(HtmlReport, TimeCodesFollowThePlayerForUnitsShownTwice) {
    TempFolder folder;
    // Shown at 1 s (90000 ticks). A second show is put between show and hide with a delay of 50
    // units, and the hide has a delay of 150.
    FixtureBlock twice = ShowHideBlock(90000, 0, 0, 0, 9, 0, 1, 150);
    FixtureSequence again;
    again.delayWord = 50;
    again.commands = ShowCommand();
    twice.sequences.insert(twice.sequences.begin() + 1, again);
    const std::string page = ReportOf(folder, BuildSupBlock(twice));
    // 1.707 s after frame 25 is 42.7 frames later, so the picture ends at frame 68: 2 s and 18
    // frames.
    EXPECT_TRUE(Contains(page, "[00:00:01:00] - [00:00:02:18]\r\n")) << page;
    // Every sequence is still described as it stands.
    EXPECT_TRUE(Contains(page, "time = 0.56 s  (wait-time before applying this control header)<BR>\r\n"
                               "-- &ltshow&gt, "));
}

TEST(HtmlReport, WithoutAPlayerTimeTheLastShowAndHideStand) {
    TempFolder folder;
    // The stop comes before the only show: the picture never ends in the
    // unit, and the time codes stay those of the last show and hide met.
    FixtureBlock stopFirst = ShowHideBlock(90000, 0, 0, 0, 9, 0, 1, 50);
    // The show waits 100 units (1.12 s, 28 frames), ending at frame 53, [00:00:02:03]. The hide
    // waits 50 units (0.56 s, 14 frames), ending at frame 39, [00:00:01:14]. So the printed end
    // comes before the start.
    stopFirst.sequences[0].delayWord = 100;
    stopFirst.sequences[1].delayWord = 50;
    const std::string page = ReportOf(folder, BuildSupBlock(stopFirst));
    EXPECT_TRUE(Contains(page, "[00:00:02:03] - [00:00:01:14]\r\n")) << page;
}

TEST(HtmlReport, BitmapOptionWritesAndShowsEachPicture) {
    TempFolder folder;
    // Two blocks: the first 10 x 3 pixels, the second 5 x 1.
    const Bytes sup = BuildSup({ShowHideBlock(0, 0, 0, 0, 9, 0, 2, 10), ShowHideBlock(90000, 0, 0, 0, 4, 0, 0, 10)});
    const std::string page = ReportOf(folder, sup, {"bitmap"});
    const std::string first = (folder.path / "movie_page_000001.bmp").string();
    const std::string second = (folder.path / "movie_page_000002.bmp").string();
    // Each picture's IMG line follows the block's closing "<BR><BR>" and comes before the rule.
    EXPECT_TRUE(Contains(page, Crlf("<BR><BR>\n<IMG src=\"" + first + "\">\n" + RuleLine))) << page;
    EXPECT_TRUE(Contains(page, "<IMG src=\"" + second + "\">"));
    // Each row is padded to four bytes after the 1078-byte head. Ten pixels take 12 bytes over 3
    // rows; five pixels take 8 bytes over 1 row.
    EXPECT_EQ(ReadFileBytes(first).size(), 1078u + 12u * 3u);
    EXPECT_EQ(ReadFileBytes(second).size(), 1078u + 8u * 1u);
}

TEST(HtmlReport, NamesCannotInjectMarkup) {
    TempFolder folder;
    // A name holding markup characters, an ampersand, quotes, spaces and "#".
    const std::string name = "a<b> & \"c\" #1.sup";
    const std::string page = ReportOf(folder, BuildSupBlock(ExampleBlock()), {"bitmap"}, name);
    // In the title, the markup characters become HTML entities.
    EXPECT_TRUE(Contains(page, "<TITLE>a&lt;b&gt; &amp; &quot;c&quot; #1.sup</TITLE>")) << page;
    const std::string src = EncodeUrlPath(folder.path.string());
    // In the IMG src, the folder and the name are percent-encoded instead, while the picture on
    // disk keeps the raw name.
    EXPECT_TRUE(Contains(page, "<IMG src=\"" + src + "/a%3Cb%3E%20%26%20%22c%22%20%231_page_000001.bmp\">")) << page;
    EXPECT_TRUE(fs::exists(folder.path / "a<b> & \"c\" #1_page_000001.bmp"));
}

TEST(HtmlReport, LongPathsWork) {
    TempFolder folder;
    fs::path deep = folder.path;
    // Eight folders of 40 letters each push the input path past 300 bytes, which is checked before
    // the run.
    for (int i = 0; i < 8; ++i) deep /= std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const fs::path input = deep / "movie.sup";
    WriteFileBytes(input, BuildSupBlock(ExampleBlock()));
    ASSERT_GT(input.string().size(), 300u);
    EXPECT_EQ(ostrel::RunFileHandler(WriteHtmlReport, Options({"bitmap"}), input.c_str()).status, FileStatus::Ok);
    const std::string page = ReadFileText(deep / "movie.html");
    EXPECT_TRUE(Contains(page, Crlf(ExampleBlockText))) << page;
    EXPECT_TRUE(Contains(page, "<IMG src=\"" + (deep / "movie_page_000001.bmp").string() + "\">\r\n"));
    EXPECT_TRUE(fs::exists(deep / "movie_page_000001.bmp"));
}

using Problems = std::vector<std::string>;

TEST(HtmlReportFailure, MissingInputOrDirectoryIsAProblemAndMakesNoPage) {
    TempFolder folder;
    fs::create_directory(folder.path / "folder.sup");
    // A missing file and a folder named like an input give the same "cannot open" problem, and
    // neither gets a page.
    for (const char* name : {"missing.sup", "folder.sup"}) {
        const fs::path input = folder.path / name;
        const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str());
        EXPECT_EQ(outcome.status, FileStatus::Problem) << name;
        EXPECT_EQ(outcome.problems, Problems{"cannot open \"" + input.string() + "\""});
    }
    EXPECT_FALSE(fs::exists(folder.path / "missing.html"));
    EXPECT_FALSE(fs::exists(folder.path / "folder.html"));
}

TEST(HtmlReportFailure, UnreadableInputIsAProblem) {
    TempFolder folder;
    const fs::path input = folder.path / "locked.sup";
    WriteFileBytes(input, BuildSupBlock(ExampleBlock()));
    fs::permissions(input, fs::perms::none);
    // If the user can still read the file despite no permissions, the test is skipped rather than
    // failed.
    if (!ReadFileText(input).empty()) GTEST_SKIP() << "file permissions do not stop this user from reading";
    EXPECT_EQ(ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str()).status, FileStatus::Problem);
    EXPECT_FALSE(fs::exists(folder.path / "locked.html"));
}

TEST(HtmlReportFailure, PageThatCannotBeCreatedIsAProblem) {
    TempFolder folder;
    // The input's name fits the file system's limit of 255 bytes, the page's does not.
    const std::string name = std::string(251, 'n') + ".sup";
    const fs::path input = folder.path / name;
    WriteFileBytes(input, BuildSupBlock(ExampleBlock()));
    const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Problem);
    EXPECT_EQ(outcome.problems,
              Problems{"cannot create \"" + (folder.path / (std::string(251, 'n') + ".html")).string() +
                       "\": File name too long"});
}

// Something of a picture's name that is no picture is kept: the picture
// takes the next free name, and the page shows it under that name.
TEST(HtmlReportFailure, APictureNameTakenByAFolderGivesTheNextFreeName) {
    TempFolder folder;
    // A folder takes the first picture's name.
    fs::create_directory(folder.path / "movie_page_000001.bmp");
    const fs::path input = folder.path / "movie.sup";
    WriteFileBytes(input, BuildSup({ExampleBlock(), ExampleBlock()}));
    // The status stays Ok: the taken name goes to notes, not problems, and the picture gets the
    // suffix ".01". The second picture keeps its own name.
    const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({"bitmap"}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Ok);
    const std::string moved = (folder.path / "movie_page_000001.01.bmp").string();
    EXPECT_EQ(outcome.notes, Problems{"\"" + (folder.path / "movie_page_000001.bmp").string() +
                                      "\" is not a regular file: the output is \"" + moved + "\""});
    const std::string page = ReadFileText(folder.path / "movie.html");
    EXPECT_TRUE(Contains(page, "<IMG src=\"" + moved + "\">\r\n"));
    EXPECT_TRUE(fs::is_regular_file(moved));
    EXPECT_TRUE(fs::is_regular_file(folder.path / "movie_page_000002.bmp"));
}

TEST(HtmlReportFailure, BytesThatAreNotBlocksAreAProblemAndThePageStaysAsItWas) {
    const Bytes block = BuildSupBlock(ExampleBlock());
    const std::string n = std::to_string(block.size());
    const struct {
        Bytes tail;
        std::string problem;
    } cases[] = {
        {{'<', 'h', 't', 'm', 'l', '>'}, "foreign data at byte " + n},
        {{'S', 'P', 0, 0}, "truncated block at byte " + n},
    };
    TempFolder clean;
    // The page of the whole block alone, which each damaged page is compared against.
    const std::string cleanPage = ReportOf(clean, block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        TempFolder folder;
        const fs::path input = folder.path / "movie.sup";
        WriteFileBytes(input, Join({block, c.tail}));
        const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str());
        EXPECT_EQ(outcome.status, FileStatus::Problem);
        EXPECT_EQ(outcome.problems, Problems{c.problem + " in \"" + input.string() + "\""});
        const std::string page = ReadFileText(folder.path / "movie.html");
        // The foreign bytes leave the page alone; the cut block is described after the whole one.
        const std::string closing = "</FONT>\r\n</BODY>\r\n</HTML>\r\n";
        // Only with foreign bytes is the page identical to the clean one. A cut block is described
        // after the whole one, so the pages share only the part before the closing tags.
        if (c.tail.front() == '<') {
            EXPECT_EQ(page, cleanPage);
        }
        EXPECT_TRUE(page.starts_with(cleanPage.substr(0, cleanPage.size() - closing.size()))) << page;
    }
}

TEST(HtmlReportFailure, InputNamedLikeItsPageIsNotOverwritten) {
    TempFolder folder;
    const fs::path input = folder.path / "movie.html";
    const Bytes sup = BuildSupBlock(ExampleBlock());
    WriteFileBytes(input, sup);
    const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str());
    // Failed, not Problem: the run refuses the file. The input's bytes are compared afterwards to
    // show they were not written over.
    EXPECT_EQ(outcome.status, FileStatus::Failed);
    EXPECT_EQ(outcome.problems, Problems{"\"" + input.string() + "\" is an input of this run: it is not written over"});
    EXPECT_EQ(ReadFileBytes(input), sup);
}

}  // namespace
}  // namespace ostrel
