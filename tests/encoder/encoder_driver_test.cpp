// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the encoder's per-file handler: the two passes, the log, the
// blocks written, the size and time checks, the picture dumps and the
// bitmap references.
#include "encoder/encoder_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "encoder/bitmap_file.h"
#include "encoder/bitmap_reference.h"
#include "encoder/settings.h"
#include "encoder/text_renderer.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
#include "support/encoder_fixture.h"
#include "support/program_run.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::ProfileScope;
using fixture::TempFolder;

// What one call of the handler left behind.
struct Outcome {
    // The handler's verdict for the file: Ok, Problem or Failed, as the cases below expect.
    FileStatus status = FileStatus::Ok;
    // Messages the handler returned. They are separate from stdout and from the log, and stay
    // empty for plain check errors, which go only to the log.
    std::vector<std::string> problems;
    std::string output;  // standard output during the call
    std::string log;     // the ".log", time stamps masked; empty when there is none
    // Kept apart from log because an empty log text can also mean no ".log" was created, as with
    // NoLog or a refused file.
    bool hasLog = false;
    bool hasSup = false;
    // Blocks read back from the written ".sup" in file order; unitSizes holds the unit size of
    // each block at the same index.
    std::vector<SubtitleBlock> blocks;
    std::vector<std::uint16_t> unitSizes;
};

// The face the built-in font (Arial) is drawn with on this machine, as the head names it.
std::string DefaultFace() {
    // Joins the family and the style with one space, or gives the family alone when the style is
    // empty, so the expected head matches whatever fonts this machine resolves.
    RenderResources resources = MakeRenderResources();
    const platform::TextFontFace face = FaceOfFont(&resources, BuiltInSettings().Font);
    return face.style.empty() ? face.family : face.family + " " + face.style;
}

// A folder with its own profile location and a source file "movie.txt".
struct EncoderFolder {
    // Declared before profile because members are built in declaration order, and ProfileScope
    // reads folder.path while it is built.
    TempFolder folder;
    ProfileScope profile{folder.path};

    fs::path Source() const { return folder.path / "movie.txt"; }
    fs::path Sup() const { return folder.path / "movie.sup"; }
    fs::path Log() const { return folder.path / "movie.log"; }
    // The first line of both the log and standard output for one source file.
    std::string Arrow() const { return Source().string() + " --> " + Sup().string(); }
    // The head's lines after the start line, for an ASCII source text under
    // the built-in character set.
    std::string Head(const std::string& codePage = "Windows-1250 (FontCharSet 238)") const {
        // Checked when Head is called, so a test that writes an ini first expects "[Default]";
        // with no ini the head reports the built-in values.
        const fs::path profile = folder.path / "OstrelEncode.ini";
        return "  Profile   = \"" + profile.string() + "\" " +
               (fs::exists(profile) ? "[Default]" : "(none: built-in values)") +
               "\n  Code page = " + codePage + "\n  Font      = " + DefaultFace() + "\n";
    }

    Outcome Encode(const std::string& text, std::vector<std::string> options = {}) const {
        // Written as raw bytes, so the "\n" endings and any byte order mark reach the handler
        // exactly as given.
        fixture::WriteFileBytes(Source(), std::vector<std::uint8_t>(text.begin(), text.end()));
        return EncodeExisting(std::move(options));
    }

    Outcome EncodeExisting(std::vector<std::string> options = {}) const {
        OptionList list{std::move(options)};
        Outcome outcome;
        // Capture must start before the handler runs and is read back right after it, so only this
        // call's output is kept.
        testing::internal::CaptureStdout();
        const FileOutcome handled = ostrel::RunFileHandler(EncodeSourceFile, list, Source().c_str());
        outcome.status = handled.status;
        outcome.problems = handled.problems;
        outcome.output = testing::internal::GetCapturedStdout();
        outcome.hasLog = fs::exists(Log());
        // Each date-and-time stamp (two spaces between date and time) becomes "<time>" so whole
        // logs can be compared with EXPECT_EQ.
        outcome.log = std::regex_replace(fixture::ReadFileText(Log()),
                                         std::regex(R"(\d{4}-\d\d-\d\d  \d\d:\d\d:\d\d)"), "<time>");
        outcome.hasSup = fs::exists(Sup());
        DataFile sup;
        // Opened even when no ".sup" was written; the loop then ends at once because the read does
        // not return 1, and blocks stays empty.
        OpenDataFile(&sup, Sup().c_str(), OfRead);
        SubtitleBlock block;
        std::uint16_t unitSize = 0;
        // Reads until ReadSubtitleBlock stops returning 1, collecting each block and the unit size
        // it reports.
        while (ReadSubtitleBlock(&sup, &block, nullptr, &unitSize) == 1) {
            outcome.blocks.push_back(block);
            outcome.unitSizes.push_back(unitSize);
        }
        return outcome;
    }
};

// Put at the head of most sources so the driver draws with the same face that Measure measures
// with.
const std::string Font = "FontName=DejaVu Sans\n";

// The settings part of the log as the driver writes it after the head; the defaults are a 720 x
// 576 frame at 25 frames per second with no delay. The rate is passed as text so values such as
// "29.97" and "1e-05" match as logged.
std::string SettingsBlock(int frameW = 720, int frameH = 576, const char* rate = "25", int delay = 0) {
    return "\n  FrameW    = " + std::to_string(frameW) + "\n  FrameH    = " + std::to_string(frameH) +
           "\n  FrameRate = " + rate + "\n  Delay     = " + std::to_string(delay) + "\n\n";
}

// The log is written with CRLF line ends, while standard output keeps plain "\n", as the output
// checks below assume.
std::string Crlf(const std::string& text) {
    return std::regex_replace(text, std::regex("\n"), "\r\n");
}

// The log of a file that starts and finishes, with `middle` between.
std::string FullLog(const EncoderFolder& f, const std::string& middle,
                    const std::string& codePage = "Windows-1250 (FontCharSet 238)") {
    // Builds the whole expected log: arrow, blank line, start stamp, head, `middle`, finish stamp,
    // all converted to CRLF.
    return Crlf(f.Arrow() + "\n\n  Encoding started  <time>\n" + f.Head(codePage) + middle + "  Encoding finished <time>\n");
}

// The text block the renderer measures for one line of DejaVu Sans at the
// given font size, as the driver renders it.
TextRect Measure(const std::string& line, int fontSize) {
    // The nonexistent profile path keeps any ini file from changing the settings, so only built-in
    // values plus the two commands apply.
    const EncoderSettings builtIn = BuiltInSettings();
    EncoderSettings s = builtIn;
    LoadProfileSection(&s, "/nonexistent/OstrelEncode.ini", "Default", builtIn);
    ApplyCommand(&s, "FontName=DejaVu Sans", builtIn, 0);
    ApplyCommand(&s, ("FontSize=" + std::to_string(fontSize)).c_str(), builtIn, 0);
    TextRect rect;
    IndexedBitmap picture;
    // Measured with the system's fonts, as the driver measures.
    static RenderResources systemFonts = MakeRenderResources();
    RenderSettings settings;
    settings.measureOnly = true;
    settings.onTop = s.OnTop;
    settings.indent = s.Indent;
    settings.dynamicSize = s.DynamicSize;
    settings.rightToLeft = s.RightToLeft;
    settings.font = s.Font;
    settings.contour = s.Contour;
    // Four lines are taken off the frame height; a dump of a 576-line frame is 572 lines high in
    // the ShowBitmap test for the same reason.
    settings.size = FrameSize{s.FrameW, s.FrameH - 4};
    settings.resources = &systemFonts;
    // 1250 matches the Windows-1250 code page the head reports for an ASCII source.
    RenderSubtitleText(PlainSubtitleText(TextLines{{line}, 1250}), settings, &rect, &picture);
    return rect;
}

// A pixel source for WriteGreyBitmap that gives 0 for every pixel.
std::uint8_t Black(int, int) { return 0; }

TEST(EncoderDriver, FileOfCommentsAndCommandsOnlyIsRefused) {
    EncoderFolder f;
    // Holds a comment, the font command, a blank line and a frame width, but no timed subtitle, so
    // the handler refuses the file before creating a log or a stream.
    const Outcome o = f.Encode("; a comment\n" + Font + "\n   \nFrameW=704\n");
    EXPECT_EQ(o.status, FileStatus::Failed);
    EXPECT_EQ(o.problems,
              std::vector<std::string>{"\"" + f.Source().string() + "\" holds no subtitles: nothing written"});
    EXPECT_FALSE(o.hasSup);
    EXPECT_FALSE(fs::exists(f.Log()));
}

// A named section is read over [Default]: what it leaves out stays as
// [Default] gives it, and the log says which file and sections were read.
TEST(EncoderDriver, ANamedProfileSectionIsReadOverDefault) {
    // The option "p:forced" selects the section. FrameW 704 comes from [Default], Delay 5 from
    // [forced] over [Default]'s 3, and Forced=1 marks the show.
    EncoderFolder f;
    const std::string ini = "[Default]\nFrameW=704\nDelay=3\n[forced]\nForced=1\nDelay=5\n";
    fixture::WriteFileBytes(f.folder.path / "OstrelEncode.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    const Outcome o = f.Encode(Font + "{1}{2}short\n", {"p:forced"});
    EXPECT_EQ(o.status, FileStatus::Ok);
    EXPECT_NE(o.log.find("  Profile   = \"" + (f.folder.path / "OstrelEncode.ini").string() +
                         "\" [Default] then [forced]\r\n"),
              std::string::npos)
        << o.log;
    EXPECT_NE(o.log.find("  FrameW    = 704\r\n"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("  Delay     = 5\r\n"), std::string::npos) << o.log;
    ASSERT_EQ(o.blocks.size(), 1u);
    EXPECT_TRUE(o.blocks[0].headers[0].forced);
}

TEST(EncoderDriver, LogLayoutOfAForcedWarning) {
    EncoderFolder f;
    const TextRect rect = Measure("Wide text of a warning", 23);
    const int width = rect.right - rect.left;
    // For example, a width of 300 gives a frame of 301, whose 95 % is 285.95: too wide for
    // comfort, so a warning is logged, not an error.
    const int frameW = width + 1;  // within the frame but wider than 95 % of it
    // With "force" the warning does not stop the file: the status stays Ok, one block is written,
    // and the closing says "forced".
    const Outcome o = f.Encode(Font + "FrameW=" + std::to_string(frameW) + "\n{7}{9}Wide text of a warning\n",
                               {"force"});
    EXPECT_EQ(o.status, FileStatus::Ok);
    const std::string closing = "\n  Encoding process detected errors in source text.\n  Encoding forced.\n";
    EXPECT_EQ(o.log, FullLog(f, SettingsBlock(frameW) + "  warning: {7} - width  = " + std::to_string(width) +
                                    "\n" + closing));
    // Standard output carries only the arrow and the closing lines; the warning line itself goes
    // to the log.
    EXPECT_EQ(o.output, f.Arrow() + "\n" + closing);
    ASSERT_EQ(o.blocks.size(), 1u);
}

TEST(EncoderDriver, WidthAndHeightLimitsOfText) {
    const std::string line = "Measured line";
    const TextRect rect = Measure(line, 40);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    ASSERT_GT(width, 40);
    ASSERT_LT(height, 200);
    // Rounds 100 * width / 95 up. With width 200, (20000 + 94) / 95 = 211, and 95 % of 211 is
    // 200.45, so no warning; 210 gives 199.5, so a warning.
    const int roomy = (100 * width + 94) / 95;  // 95 % of it is at least the width
    // The height cases vary the indent against this margin. With height 60, spare is 516: an
    // indent of 517 is an error, 516 and 259 are warnings, and 258 passes.
    const int spare = 576 - height;               // lines left beside the text
    const auto widthLine = [&](const char* kind) {
        return "  " + std::string(kind) + " {5} - width  = " + std::to_string(width) + "\n";
    };
    const auto heightLine = [&](const char* kind) {
        return "  " + std::string(kind) + " {5} - height = " + std::to_string(height) + "\n";
    };
    const struct {
        int frameW;
        int indent;
        std::string reported;
    } cases[] = {
        {width - 1, 40, widthLine("error:  ")},
        {width, 40, widthLine("warning:")},
        {roomy - 1, 40, widthLine("warning:")},
        {roomy, 40, ""},
        {720, spare + 1, heightLine("error:  ")},
        {720, spare, heightLine("warning:")},
        {720, spare / 2 + 1, heightLine("warning:")},
        {720, spare / 2, ""},
    };
    const std::string closing = "\n  Encoding process detected errors in source text.\n  Encoding interrupted.\n";
    // Each case runs in its own folder so no stream or log from an earlier case is left over. Any
    // reported line fails the file with "interrupted" and leaves no ".sup".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + " " + std::to_string(c.indent));
        EncoderFolder f;
        const Outcome o = f.Encode(Font + "FontSize=40\nDynamicSize=0\nFrameW=" + std::to_string(c.frameW) +
                                   "\nIndent=" + std::to_string(c.indent) + "\n{5}{9}" + line + "\n");
        EXPECT_EQ(o.log, FullLog(f, SettingsBlock(c.frameW) + c.reported + (c.reported.empty() ? "" : closing)));
        EXPECT_EQ(o.status, c.reported.empty() ? FileStatus::Ok : FileStatus::Failed);
        EXPECT_EQ(o.hasSup, c.reported.empty());
    }
}

TEST(EncoderDriver, BitmapSizeLimits) {
    const struct {
        int width, height;
        std::string reported;
    } cases[] = {
        {720, 576, ""},
        {721, 576, "  error:   {3} - width  = 721\n"},
        {720, 577, "  error:   {3} - height = 577\n"},
        {722, 580, "  error:   {3} - width  = 722\n  error:   {3} - height = 580\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        EncoderFolder f;
        // Picture files are checked against the 720 x 576 frame; when both sides are too large,
        // the width line is logged before the height line.
        fixture::WriteGreyBitmap(f.folder.path / "picture.bmp", c.width, c.height, Black);
        const Outcome o = f.Encode("{3}{4}{picture.bmp}\n");
        const std::string closing = "\n  Encoding process detected errors in source text.\n  Encoding interrupted.\n";
        EXPECT_EQ(o.log, FullLog(f, SettingsBlock() + c.reported + (c.reported.empty() ? "" : closing)));
        EXPECT_EQ(o.blocks.size(), c.reported.empty() ? 1u : 0u);
    }
}

TEST(EncoderDriver, FrameRateAndDelayTimeTheBlocks) {
    EncoderFolder f;
    // The first rate, delay and height are logged and used. The second group of commands comes
    // after a subtitle, so it is not applied.
    const Outcome o = f.Encode(Font + "FrameRate=29.97\nDelay=10\nFrameH=480\n{100}{200}text\n"
                               "FrameRate=25\nDelay=0\nFrameH=576\n{1:0}{1:10}more\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    EXPECT_EQ(o.log, FullLog(f, SettingsBlock(720, 480, "29.97", 10)));
    ASSERT_EQ(o.blocks.size(), 2u);
    // At 29.97 each frame is 3003 ticks, so frame 100 plus a delay of 10 frames gives 110 * 3003 =
    // 330330.
    EXPECT_EQ(o.blocks[0].startTime, 330330u);
    EXPECT_EQ(o.blocks[0].headers[1].command, CommandHide);
    EXPECT_EQ(o.blocks[0].headers[1].delay, 293 * DelayUnit);  // 300300 ticks rounded to 1024
    // The frame keys after the first subtitle change nothing: 1:0 is frame
    // 30 at 29.97, and the picture still sits in a frame of 480 lines.
    EXPECT_EQ(o.blocks[1].startTime, 3003u * 40);
    EXPECT_EQ(o.blocks[1].headers[1].delay, 29 * DelayUnit);  // 30030 ticks
    EXPECT_LT(o.blocks[1].headers[0].rect.bottom, 480);
}

// Below half a frame per second a second still counts one frame: "1:0" is
// frame 1, 225000 ticks at 0.4 frames per second (it used to be frame 0).
TEST(EncoderDriver, SecondsCountOneFrameAtTheSlowestRates) {
    // One frame at 0.4 frames per second lasts 225000 ticks, and the start and the length here
    // each come to exactly one frame.
    EncoderFolder f;
    const Outcome o = f.Encode(Font + "FrameRate=0.4\n{1:0}{2:0}a\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    ASSERT_EQ(o.blocks.size(), 1u);
    EXPECT_EQ(o.blocks[0].startTime, 225000u);
    EXPECT_EQ(o.blocks[0].headers[1].delay, 220 * DelayUnit);  // 225000 ticks rounded to 1024
}

TEST(EncoderDriver, ForcedMarksTheShowsThatFollowIt) {
    EncoderFolder f;
    // Forced=1 applies to every show that follows until Forced=0 turns it off again.
    const Outcome o = f.Encode(Font + "{10}{20}plain\nForced=1\n{30}{40}forced\n{50}{60}forced\nForced=0\n{70}{80}plain\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    ASSERT_EQ(o.blocks.size(), 4u);
    const bool expected[] = {false, true, true, false};
    for (std::size_t i = 0; i < o.blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o.blocks[i].headers[0].command, CommandShow);
        EXPECT_EQ(o.blocks[i].headers[0].forced, expected[i]);
        // Only the show command carries the flag; each hide stays unforced.
        EXPECT_FALSE(o.blocks[i].headers[1].forced);
    }
    // Against the same text without the flag, only the command byte of each forced show differs: 0x00 for 0x01.
    const std::vector<std::uint8_t> forcedBytes = fixture::ReadFileBytes(f.Sup());
    // Encoding again in the same folder replaces movie.sup, so the two byte images can be compared
    // one to one.
    f.Encode(Font + "{10}{20}plain\n{30}{40}forced\n{50}{60}forced\n{70}{80}plain\n");
    const std::vector<std::uint8_t> plainBytes = fixture::ReadFileBytes(f.Sup());
    ASSERT_EQ(forcedBytes.size(), plainBytes.size());
    int differences = 0;
    for (std::size_t i = 0; i < plainBytes.size(); ++i) {
        if (forcedBytes[i] == plainBytes[i]) continue;
        ++differences;
        EXPECT_EQ(plainBytes[i], 0x01);
        EXPECT_EQ(forcedBytes[i], 0x00);
    }
    // Two differences, one for each of the two forced shows.
    EXPECT_EQ(differences, 2);
}

TEST(EncoderDriver, TimesOutsideTheirWordsAreReported) {
    const struct {
        std::string line;
        std::string reported;
    } cases[] = {
        {"{-5}{10}a", "  error:   {-5} - time   = -5\n"},
        {"{1193047}{1193048}a", "  error:   {1193047} - time   = 1193047\n"},  // 3600 * n > 0xFFFFFFFF
        {"{1193046}{1193047}a", ""},
        {"{100}{50}a", "  error:   {100} - length = -50\n"},
        {"{0}{18641}a", ""},  // 67107600 ticks: 65535 units
        {"{0}{18642}a", "  error:   {0} - length = 18642\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EncoderFolder f;
        const Outcome o = f.Encode(Font + c.line + "\n");
        // Searched for rather than compared whole, because the closing lines follow the reported
        // line.
        EXPECT_NE(o.log.find(Crlf(SettingsBlock() + c.reported)), std::string::npos) << o.log;
        EXPECT_EQ(o.status, c.reported.empty() ? FileStatus::Ok : FileStatus::Failed);
        EXPECT_EQ(o.blocks.size(), c.reported.empty() ? 1u : 0u);
    }
}

TEST(EncoderDriver, ExtremeFrameLengthsAreReportedNotOverflowed) {
    // At 0.00001 frames per second a frame lasts 2147483647 ticks (the
    // largest length kept); spans of whole 32-bit frame ranges stay reported.
    EncoderFolder f;
    // Both subtitles span the full signed 32-bit frame range, one forwards and one backwards, so
    // every start and length is out of range.
    const Outcome o = f.Encode(Font + "FrameRate=0.00001\n{-2147483648}{2147483647}a\n{2147483647}{-2147483648}b\n");
    EXPECT_EQ(o.status, FileStatus::Failed);
    EXPECT_NE(o.log.find(Crlf(SettingsBlock(720, 576, "1e-05") +
                              "  error:   {-2147483648} - time   = -2147483648\n"
                              "  error:   {-2147483648} - length = 4294967295\n"
                              "  error:   {2147483647} - time   = 2147483647\n"
                              "  error:   {2147483647} - length = -4294967295\n")),
              std::string::npos)
        << o.log;
    EXPECT_TRUE(o.blocks.empty());
}

TEST(EncoderDriver, ForcedFileLeavesOutOnlyTheSubtitlesWhoseTimesDoNotFit) {
    EncoderFolder f;
    // Only "one" and "four" are kept: "two" has a negative length and "three" a negative start.
    const Outcome o = f.Encode(Font + "{10}{20}one\n{100}{50}two\n{-3}{20}three\n{1193045}{1193046}four\n",
                               {"force"});
    EXPECT_EQ(o.status, FileStatus::Ok);
    ASSERT_EQ(o.blocks.size(), 2u);
    EXPECT_EQ(o.blocks[0].startTime, 36000u);
    // 1193045 * 3600 = 4294962000, still within 32 bits.
    EXPECT_EQ(o.blocks[1].startTime, 4294962000u);
}

TEST(EncoderDriver, UnitsAboveTheLimitsAreWarnedOrLeftOut) {
    EncoderFolder f;
    // Every pixel differs from its neighbours: each run codes in 4 bits.
    const auto noise = [](int x, int y) { return static_cast<std::uint8_t>(((x + y) % 4) * 85); };
    fixture::WriteGreyBitmap(f.folder.path / "full.bmp", 720, 576, noise);
    fixture::WriteGreyBitmap(f.folder.path / "band.bmp", 720, 150, noise);
    // The full-frame picture is over 65535 bytes and is left out with an error. The 150-line band
    // is written but is larger than PlayerUnitLimit, so it gets a warning.
    const Outcome o = f.Encode(Font + "{1}{2}first\n{3}{4}{full.bmp}\n{5}{6}{band.bmp}\n{7}{8}last\n");
    // The file ends Failed even though three blocks are written, and the expected log has no
    // closing lines after the two reports.
    EXPECT_EQ(o.status, FileStatus::Failed);
    ASSERT_EQ(o.blocks.size(), 3u);
    // blocks[1] is the band at frame 5, since the full-frame picture at {3} was left out.
    EXPECT_EQ(o.blocks[1].startTime, 5u * 3600);
    EXPECT_GT(o.unitSizes[1], PlayerUnitLimit);
    EXPECT_EQ(o.log, FullLog(f, SettingsBlock() + "  error:   {3} - bytes  > 65535, not written\n" +
                                    "  warning: {5} - bytes  = " + std::to_string(o.unitSizes[1]) + "\n"));
}

TEST(EncoderDriver, OlderLongerSupIsReplaced) {
    EncoderFolder f;
    // A long stream whose first two bytes are 'S' and 'P', left over from an earlier run.
    std::vector<std::uint8_t> older(200000, 0);
    older[0] = 'S';
    older[1] = 'P';
    fixture::WriteFileBytes(f.Sup(), older);
    const Outcome o = f.Encode(Font + "{1}{2}short\n");
    ASSERT_EQ(o.blocks.size(), 1u);
    // The new file is cut to the one block written, so none of the 200000 older bytes remain after
    // it.
    EXPECT_EQ(fs::file_size(f.Sup()), BlockHeadSize + o.unitSizes[0]);
}

// A frame wider than any drawing surface passes the check pass (the text
// fits), then the encode pass cannot make its picture: a fatal error that
// fails the file.
TEST(EncoderDriver, FrameWithoutASurfaceIsAnUnsupportedGraphicMode) {
    EncoderFolder f;
    // The problems list stays empty, and the log ends at the fatal line with no "Encoding
    // finished" stamp.
    const Outcome o = f.Encode(Font + "FrameW=20000\n{1}{2}short\n");
    EXPECT_EQ(o.status, FileStatus::Failed);
    EXPECT_TRUE(o.problems.empty());
    EXPECT_EQ(o.output, f.Arrow() + "\n\n  Fatal error - unsupported graphic mode.\n");
    EXPECT_EQ(o.log, Crlf(f.Arrow() + "\n\n  Encoding started  <time>\n" + f.Head() + SettingsBlock(20000) +
                          "\n  Fatal error - unsupported graphic mode.\n"));
    EXPECT_TRUE(o.blocks.empty());
}

// What is not a DVD stream is never replaced by one: a folder or a PGS
// stream of the name is kept, and the stream and its log take the next
// free name.
TEST(EncoderDriver, WhatIsNoDvdStreamIsKept) {
    // Runs once with a directory at the stream's name and once with a small PGS stream there.
    for (const bool folder : {true, false}) {
        EncoderFolder f;
        const std::vector<std::uint8_t> pgs = {'P', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0};
        if (folder)
            fs::create_directory(f.Sup());
        else
            fixture::WriteFileBytes(f.Sup(), pgs);
        f.Encode(Font + "{1}{2}short\n");
        fs::path moved = f.Sup();
        // "movie.sup" becomes "movie.01.sup", the next free name.
        moved.replace_extension(".01.sup");
        EXPECT_TRUE(fs::is_regular_file(moved)) << folder;
        EXPECT_TRUE(folder ? fs::is_directory(f.Sup()) : fixture::ReadFileBytes(f.Sup()) == pgs);
        // replace_extension changes moved in place, turning "movie.01.sup" into "movie.01.log".
        EXPECT_TRUE(fs::exists(moved.replace_extension(".log")));
    }
}

TEST(EncoderDriver, ShowBitmapDumpsOnlyLaterTextPicturesOfTheEncodePass) {
    EncoderFolder f;
    fixture::WriteGreyBitmap(f.folder.path / "picture.bmp", 100, 50, Black);
    // ShowBitmap=1 comes after "one" and "two", and "{picture.bmp}" is a bitmap, not text, so only
    // "three" and "four" are dumped.
    const Outcome o = f.Encode(Font + "{1}{2}one\n{3}{4}two\nShowBitmap=1\n{5}{6}three\n{7}{8}{picture.bmp}\n"
                               "{9}{10}four\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    EXPECT_EQ(o.blocks.size(), 5u);
    std::vector<std::string> dumps;
    for (const auto& entry : fs::directory_iterator(f.folder.path))
        if (entry.path().extension() == ".bmp" && entry.path().filename() != "picture.bmp")
            dumps.push_back(entry.path().filename().string());
    // Sorted because directory iteration has no fixed order.
    std::sort(dumps.begin(), dumps.end());
    // The dumps are numbered from 1 in the order they were made, not by the subtitle's place:
    // "three" is the third subtitle and "four" the fifth.
    EXPECT_EQ(dumps, (std::vector<std::string>{"movie_000001.bmp", "movie_000002.bmp"}));
    IndexedBitmap dump;
    ASSERT_EQ(LoadBitmapFile((f.folder.path / "movie_000002.bmp").c_str(), &dump), BitmapFileResult::Ok);
    EXPECT_EQ(dump.width, 720);
    // 572 is the 576-line frame less the four lines also taken off in Measure.
    EXPECT_EQ(dump.height, 572);
}

TEST(EncoderDriver, MissingBitmapIsFatalAndNeverOk) {
    const struct {
        std::string text;
        std::vector<std::string> options;
        std::string before;  // lines logged before the fatal message
        std::string path;
        FileStatus status;
        std::size_t blocks;
    } cases[] = {
        {"{1}{2}{nothere.bmp}\n{3}{4}a\n", {}, "", "nothere.bmp", FileStatus::Problem, 0},
        {"{1}{2}{}\n", {}, "", "", FileStatus::Problem, 0},
        {"{1}{2}{broken.png}\n", {}, "", "broken.png", FileStatus::Problem, 0},
        {"FrameW=10\n{1}{2}wide\n{3}{4}{gone.bmp}|text\n", {"force"}, "  error:   {1} - width  = ", "gone.bmp", FileStatus::Failed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EncoderFolder f;
        // Written in every folder, though only the third case names it.
        fixture::WriteFileBytes(f.folder.path / "broken.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
        const Outcome o = f.Encode(Font + c.text, c.options);
        const std::string fatal = "\n  Fatal error - cannot load bitmap " + c.path + ".\n";
        EXPECT_EQ(o.status, c.status);
        // A file that is there is named by the path it was found at.
        const std::string found = c.path == "broken.png" ? (f.folder.path / c.path).string() : c.path;
        const std::string problem = "cannot load bitmap \"" + found + "\" named in \"" + f.Source().string() + "\"";
        EXPECT_EQ(o.problems, std::vector<std::string>{problem});
        EXPECT_EQ(o.output, f.Arrow() + "\n" + fatal);
        EXPECT_TRUE(o.log.starts_with(Crlf(f.Arrow() + "\n\n  Encoding started  <time>\n" + f.Head() + SettingsBlock(c.path == "gone.bmp" ? 10 : 720) + c.before)))
            << o.log;
        EXPECT_TRUE(o.log.ends_with(Crlf(fatal))) << o.log;
        EXPECT_EQ(o.hasSup, false);
        EXPECT_EQ(o.blocks.size(), c.blocks);
    }
}

TEST(EncoderDriver, EmptyTextPartCountsAsSubtitle) {
    EncoderFolder f;
    // The blank-text subtitle counts, so the file is not refused. FrameW=10 comes after a
    // subtitle, so the logged frame width stays 720 and "wider than ten" passes. One block is
    // written in all.
    const Outcome o = f.Encode(Font + "{1}{2}   \nFrameW=10\n{3}{4}wider than ten\n{5}\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    EXPECT_EQ(o.log, FullLog(f, SettingsBlock()));
    EXPECT_EQ(o.blocks.size(), 1u);
}

TEST(EncoderDriver, Utf8SourceWithByteOrderMark) {
    EncoderFolder f;
    const Outcome o = f.Encode("\xEF\xBB\xBF" "FrameW=704\n" + Font + "{1}{2}Gr\xC3\xBC\xC3\x9F" "e\n");
    EXPECT_EQ(o.status, FileStatus::Ok);
    EXPECT_EQ(o.log, FullLog(f, SettingsBlock(704), "UTF-8"));
    ASSERT_EQ(o.blocks.size(), 1u);
    // The rectangle is inclusive, so right - left + 1 is the 704-pixel width the source's FrameW
    // set.
    EXPECT_EQ(o.blocks[0].headers[0].rect.right - o.blocks[0].headers[0].rect.left + 1, 704);

    // The mark may also sit directly before a timed subtitle line, with no command line between.
    const Outcome subtitleFirst = f.Encode("\xEF\xBB\xBF{1}{2}Hello\n");
    EXPECT_EQ(subtitleFirst.blocks.size(), 1u);
}

TEST(EncoderDriver, UnreadableSourceCreatesNothing) {
    EncoderFolder f;
    OptionList none;
    const fs::path missing = f.folder.path / "missing.txt";
    testing::internal::CaptureStdout();
    const FileOutcome outcome = ostrel::RunFileHandler(EncodeSourceFile, none, missing.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(outcome.status, FileStatus::Problem);
    EXPECT_EQ(outcome.problems, std::vector<std::string>{"cannot open \"" + missing.string() + "\""});
    // Nothing is made in the folder: no log, no stream and no profile.
    EXPECT_TRUE(fs::is_empty(f.folder.path));
}

TEST(EncoderDriver, NoLogSendsCheckLinesToStandardOutput) {
    EncoderFolder f;
    // With NoLog the settings and check lines go to standard output in place of a log, with plain
    // "\n" ends and no time stamps.
    const Outcome o = f.Encode(Font + "FrameW=10\n{2}{3}wide\n", {"NoLog"});
    EXPECT_EQ(o.status, FileStatus::Failed);
    EXPECT_FALSE(o.hasLog);
    EXPECT_FALSE(o.hasSup);
    EXPECT_TRUE(o.output.starts_with(f.Arrow() + "\n" + SettingsBlock(10) + "  error:   {2} - width  = ")) << o.output;
    EXPECT_TRUE(o.output.ends_with("\n\n  Encoding process detected errors in source text.\n  Encoding interrupted.\n"));
}

// A relative reference is tried first as written, then beside the source file in "subs";
// backslashes are read as slashes.
TEST(BitmapReference, TriedAsWrittenWithSlashesThenBesideTheSource) {
    TempFolder folder;
    fs::create_directories(folder.path / "subs" / "pics");
    fixture::WriteFileBytes(folder.path / "subs" / "pics" / "a.bmp", {1});
    fixture::WriteFileBytes(folder.path / "b.bmp", {1});
    const std::string source = (folder.path / "subs" / "movie.txt").string();
    const std::string root = folder.path.string();
    const struct {
        std::string reference;
        std::string expected;
    } cases[] = {
        {root + "/b.bmp", root + "/b.bmp"},
        {root + "\\b.bmp", root + "/b.bmp"},
        {"pics\\a.bmp", root + "/subs/pics/a.bmp"},
        {"pics/a.bmp", root + "/subs/pics/a.bmp"},
        {"pics\\none.bmp", "pics\\none.bmp"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveBitmapReference(c.reference, source), c.expected) << c.reference;
}

}  // namespace
}  // namespace ostrel
