// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR's output formats as a program writes them: -format: with one
// format or several, WebVTT and ASS beside SubRip (forced files, top lines,
// italics), each read back by the real ffmpeg with the same entries; the
// gate's rules for their names (an older file kept, -o: naming the format
// of its extension); the text's colour in ASS; bad values refused; and
// -hi:drop on a real stream.
#include <gtest/gtest.h>

#include <regex>

#include "ocr_runs.h"
#include "support/encoder_fixture.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

// Three subtitles, 25 fps: one upright, one at the top over two lines and
// forced, one italic.
constexpr char Source[] =
    "{25}{100}Mind the gap, please.\n"
    "OnTop=1\nForced=1\n"
    "{125}{200}Nobody had seen the ferry|since Tuesday.\n"
    "OnTop=0\nForced=0\nFontStyle=ITALIC\n"
    "{225}{300}I went there yesterday.\n";

struct OcrFolder {
    TempFolder folder;
    ProfileScope profile{folder.path};
};

// The text of entries without tags ("<i>", "{\an8}", "<font ...>"), lines joined by "|".
std::vector<std::string> PlainTexts(const std::vector<WrittenEntry>& entries) {
    static const std::regex tag(R"(<[^>]*>|\{[^}]*\})");
    std::vector<std::string> texts;
    for (const WrittenEntry& entry : entries) {
        std::string text;
        for (const std::string& line : entry.lines) text += (text.empty() ? "" : "|") + std::regex_replace(line, tag, "");
        texts.push_back(text);
    }
    return texts;
}

// The file as ffmpeg reads it, written out as SubRip.
std::vector<WrittenEntry> ReadByFfmpeg(const fs::path& folder, const std::string& file) {
    const ProgramRun run = RunProgram("ffmpeg", {"-v", "error", "-i", file, "-f", "srt", "-"}, folder);
    EXPECT_EQ(run.exitStatus, 0) << file << ": " << run.standardError;
    return WrittenEntries(run.standardOutput);
}

// ffmpeg reads each format back with the entries, times and text of the
// SubRip file (ASS to the hundredth of a second).
void ExpectSameEntries(const std::vector<WrittenEntry>& subRip, const std::vector<WrittenEntry>& back, long long slackMs,
                       const std::string& what) {
    ASSERT_EQ(back.size(), subRip.size()) << what;
    EXPECT_EQ(PlainTexts(back), PlainTexts(subRip)) << what;
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].startMs, subRip[i].startMs, slackMs) << what << " entry " << i + 1;
        EXPECT_NEAR(back[i].endMs, subRip[i].endMs, slackMs) << what << " entry " << i + 1;
    }
}

// -skip looks for the first format's output: a SubRip file beside the
// stream does not stop a WebVTT run, and the WebVTT file stops the next one.
TEST(OcrFormats, SkipLooksForTheFirstFormatsOutput) {
    OcrFolder f;
    const fs::path& folder = f.folder.path;
    ASSERT_EQ(EncodeSource(folder, "movie", Source).exitStatus, 0);
    WriteText(folder / "movie.srt", "1\n00:00:01,000 --> 00:00:02,000\nby hand\n");
    const ProgramRun first = RunOcr(folder, {"-skip", "-format:vtt", "movie.sup"});
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_TRUE(fs::exists(folder / "movie.vtt")) << first.standardError;
    const ProgramRun second = RunOcr(folder, {"-skip", "-format:vtt", "movie.sup"});
    EXPECT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_NE(second.standardError.find("movie.sup\" skipped: \"" + (folder / "movie.vtt").string() + "\" exists"),
              std::string::npos)
        << second.standardError;
}

TEST(OcrFormats, EachFormatIsReadBackByFfmpegWithTheSameEntries) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    OcrFolder f;
    const fs::path& folder = f.folder.path;
    ASSERT_EQ(EncodeSource(folder, "movie", Source).exitStatus, 0);
    WriteText(folder / "movie.vtt", "WEBVTT\n\nedited by hand\n");  // kept: the output takes the next free name
    const ProgramRun run = RunOcr(folder, {"-format:srt,vtt,ass", "movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    for (const char* output : {"movie.srt", "movie.01.vtt", "movie.ass"})
        EXPECT_NE(run.standardOutput.find("movie.sup --> " + (folder / output).string()), std::string::npos)
            << output << "\n" << run.standardOutput;
    EXPECT_EQ(ReadFileText(folder / "movie.vtt"), "WEBVTT\n\nedited by hand\n");

    const std::vector<WrittenEntry> subRip = WrittenEntries(ReadFileText(folder / "movie.srt"));
    ASSERT_EQ(subRip.size(), 3u);
    EXPECT_EQ(PlainTexts(subRip), (std::vector<std::string>{"Mind the gap, please.", "Nobody had seen the ferry|since Tuesday.",
                                                            "I went there yesterday."}));

    const std::string vtt = ReadFileText(folder / "movie.01.vtt");
    EXPECT_EQ(vtt.rfind("WEBVTT\r\n\r\n00:00:01.000 --> 00:00:04.004\r\nMind the gap, please.\r\n\r\n", 0), 0u) << vtt;
    EXPECT_NE(vtt.find("00:00:05.000 --> 00:00:08.004 line:0\r\nNobody had seen the ferry\r\nsince Tuesday.\r\n"),
              std::string::npos) << vtt;
    EXPECT_NE(vtt.find("\r\n<i>I went there yesterday.</i>\r\n"), std::string::npos) << vtt;

    const std::string ass = ReadFileText(folder / "movie.ass");
    for (const char* part : {"[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 720\r\nPlayResY: 576\r\n",
                             "[V4+ Styles]\r\n", "\r\nStyle: Default,", "[Events]\r\n",
                             "Dialogue: 0,0:00:05.00,0:00:08.00,Default,,0,0,0,,{\\an8}Nobody had seen the ferry\\Nsince "
                             "Tuesday.\r\n",
                             "Dialogue: 0,0:00:09.00,0:00:12.00,Default,,0,0,0,,{\\i1}I went there yesterday.{\\i0}\r\n"})
        EXPECT_NE(ass.find(part), std::string::npos) << part << "\n" << ass;

    ExpectSameEntries(subRip, ReadByFfmpeg(folder, "movie.01.vtt"), 0, "movie.01.vtt");
    ExpectSameEntries(subRip, ReadByFfmpeg(folder, "movie.ass"), 5, "movie.ass");
    // The forced entry goes to the forced file of each format.
    const std::vector<WrittenEntry> forced = WrittenEntries(ReadFileText(folder / "movie.forced.srt"));
    ASSERT_EQ(forced.size(), 1u);
    ExpectSameEntries(forced, ReadByFfmpeg(folder, "movie.01.forced.vtt"), 0, "movie.01.forced.vtt");
    ExpectSameEntries(forced, ReadByFfmpeg(folder, "movie.forced.ass"), 5, "movie.forced.ass");
}

// The text's colour from a VobSub's palette: kept in ASS where it is not
// white (ffmpeg reads it as the text's colour), left out where it is.
TEST(OcrFormats, AssKeepsTheTextColourOfThePaletteWhenItIsNotWhite) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    OcrFolder f;
    const fs::path& folder = f.folder.path;
    ASSERT_EQ(EncodeSource(folder, "movie", "{25}{100}Mind the gap, please.\n{125}{200}We should ask the keeper.\n")
                  .exitStatus,
              0);
    // The encoder's text is index 3 under palette word 3210: entry 3.
    const std::string yellow = "-palette:000000,000000,808080,ffff00,000000,000000,000000,000000,"
                               "000000,000000,000000,000000,000000,000000,000000,000000";
    ASSERT_EQ(RunProgram(VobSubProgram, {yellow, "-o:yellow.idx", "movie.sup"}, folder).exitStatus, 0);
    ASSERT_EQ(RunProgram(VobSubProgram, {"-o:white.idx", "movie.sup"}, folder).exitStatus, 0);
    const ProgramRun run = RunOcr(folder, {"-format:ass", "yellow.idx", "white.idx"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string ass = ReadFileText(folder / "yellow.ass");
    EXPECT_NE(ass.find("Default,,0,0,0,,{\\c&H00FFFF&}Mind the gap, please.\r\n"), std::string::npos) << ass;
    EXPECT_NE(ass.find("Default,,0,0,0,,{\\c&H00FFFF&}We should ask the keeper.\r\n"), std::string::npos) << ass;
    const ProgramRun back = RunProgram("ffmpeg", {"-v", "error", "-i", "yellow.ass", "-f", "srt", "-"}, folder);
    EXPECT_NE(back.standardOutput.find("<font color=\"#ffff00\">Mind the gap, please.</font>"), std::string::npos)
        << back.standardOutput;
    const std::string white = ReadFileText(folder / "white.ass");
    EXPECT_NE(white.find("Default,,0,0,0,,Mind the gap, please.\r\n"), std::string::npos) << white;
    EXPECT_EQ(white.find("\\c&H"), std::string::npos) << white;
}

// -o: names the file of the format whose extension it has, else the
// first format's; the other formats take its name with their own
// extension. A name with the extension of a format not written is refused,
// and so is a format OstrelOCR does not write.
TEST(OcrFormats, NamedOutputGoesToTheFormatOfItsExtension) {
    OcrFolder f;
    const fs::path& folder = f.folder.path;
    ASSERT_EQ(EncodeSource(folder, "movie", "{25}{100}Mind the gap, please.\n").exitStatus, 0);

    ASSERT_EQ(RunOcr(folder, {"-format:srt,vtt", "-o:x.vtt", "movie.sup"}).exitStatus, 0);
    EXPECT_EQ(ReadFileText(folder / "x.vtt").rfind("WEBVTT\r\n", 0), 0u);
    EXPECT_EQ(WrittenEntries(ReadFileText(folder / "x.srt")).size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "movie.srt"));

    ASSERT_EQ(RunOcr(folder, {"-format:vtt,srt", "-o:y.txt", "movie.sup"}).exitStatus, 0);
    EXPECT_EQ(ReadFileText(folder / "y.txt").rfind("WEBVTT\r\n", 0), 0u);
    EXPECT_EQ(WrittenEntries(ReadFileText(folder / "y.srt")).size(), 1u);

    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } refused[] = {
        {{"-o:z.ass", "movie.sup"}, "-o:z.ass has the extension of another output (.ass): name the .srt output instead"},
        {{"-format:txt", "movie.sup"}, "bad value in \"-format:txt\": -format: takes srt, vtt or ass"},
        {{"-format:srt,srt", "movie.sup"}, "bad value in \"-format:srt,srt\""},
        {{"-hi:some", "movie.sup"}, "bad value in \"-hi:some\": -hi: takes drop"},
    };
    for (const auto& c : refused) {
        const ProgramRun run = RunOcr(folder, c.arguments);
        EXPECT_EQ(run.exitStatus, 1) << c.arguments[0];
        EXPECT_NE(run.standardError.find(c.says), std::string::npos) << run.standardError;
        EXPECT_FALSE(fs::exists(folder / "z.ass"));
        EXPECT_FALSE(fs::exists(folder / "movie.srt"));
    }
}

// -hi:drop on a real stream: an entry of sound alone goes, the entries
// after it are numbered on, a label and a description leave their line's
// other text; without the option everything is kept.
TEST(OcrFormats, HearingImpairedTextIsDroppedOnlyWhenAsked) {
    OcrFolder f;
    const fs::path& folder = f.folder.path;
    ASSERT_EQ(EncodeSource(folder, "movie",
                           "{25}{100}(door slams)\n"
                           "{125}{200}JOHN: Where were you?\n"
                           "{225}{300}We should ask [sighs] the keeper.\n")
                  .exitStatus,
              0);
    ASSERT_EQ(RunOcr(folder, {"-format:srt,vtt", "-hi:drop", "movie.sup"}).exitStatus, 0);
    const std::vector<WrittenEntry> dropped = WrittenEntries(ReadFileText(folder / "movie.srt"));
    ASSERT_EQ(dropped.size(), 2u) << ReadFileText(folder / "movie.srt");
    EXPECT_EQ(dropped[0].number, 1);
    EXPECT_EQ(dropped[1].number, 2);
    EXPECT_EQ(dropped[0].startMs, 5000);
    EXPECT_EQ(PlainTexts(dropped), (std::vector<std::string>{"Where were you?", "We should ask the keeper."}));
    const std::string vtt = ReadFileText(folder / "movie.vtt");
    EXPECT_EQ(vtt.find("JOHN"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("\r\nWe should ask the keeper.\r\n"), std::string::npos) << vtt;

    ASSERT_EQ(RunOcr(folder, {"-o:kept.srt", "movie.sup"}).exitStatus, 0);
    EXPECT_EQ(PlainTexts(WrittenEntries(ReadFileText(folder / "kept.srt"))),
              (std::vector<std::string>{"(door slams)", "JOHN: Where were you?", "We should ask [sighs] the keeper."}));
}

}  // namespace
}  // namespace ostrel::ocrtest
