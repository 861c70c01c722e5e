// SPDX-License-Identifier: GPL-3.0-or-later
// The output formats as text: "-format:" values, WebVTT and ASS entries
// (times, top placement, italics, escapes, colour) and heads, and SubRip
// as the SubRip writer writes it. ffmpeg reads the files back in
// ocr_formats_test.cpp.
#include <gtest/gtest.h>

#include "ocr/output_formats.h"
#include "subrip/subrip_writer.h"

namespace ostrel::ocr {
namespace {

// Builds one entry from lines given as lists of styled runs, each run added with AppendRun in
// order. Times are in milliseconds.
SubRipEntry Entry(std::int64_t startMs, std::int64_t endMs, bool onTop, const std::vector<std::vector<StyledRun>>& lines) {
    SubRipEntry entry;
    entry.timing.startMs = startMs;
    entry.timing.endMs = endMs;
    entry.onTop = onTop;
    for (const std::vector<StyledRun>& runs : lines) {
        StyledLine line;
        for (const StyledRun& run : runs) AppendRun(&line, run.text, run.style);
        entry.lines.push_back(line);
    }
    return entry;
}

// Only the first style flag is set, and the tests use it as italic. A run with `{}` is upright.
constexpr TextStyle Italic{true, false, false, false};

TEST(OutputFormats, FormatValuesAreNamesJoinedByCommasEachOnce) {
    OutputFormats formats;
    ASSERT_TRUE(ParseFormats("vtt", &formats));
    EXPECT_EQ(formats, OutputFormats{OutputFormat::WebVtt});
    // Names match whatever their case, as "ASS" shows, and may come in any order.
    ASSERT_TRUE(ParseFormats("ASS,srt,vtt", &formats));
    EXPECT_EQ(formats, (OutputFormats{OutputFormat::Ass, OutputFormat::SubRip, OutputFormat::WebVtt}));
    // All of these fail: an empty value, an unknown name, a leading or trailing comma, a name
    // given twice, and any separator other than a comma. Each failure's message must list the
    // three names that are accepted.
    for (const char* bad : {"", "txt", "srt,", ",srt", "srt,srt", "srt vtt", "srt;vtt"}) {
        EXPECT_FALSE(ParseFormats(bad, &formats)) << bad;
        EXPECT_NE(FormatsProblem(bad).find("-format: takes srt, vtt or ass"), std::string::npos) << bad;
    }
    EXPECT_STREQ(ForcedFormatExtension(OutputFormat::Ass), ".forced.ass");
}

TEST(OutputFormats, WebVttCuesEscapeTextAndPlaceTopLinesWithALineSetting) {
    const std::vector<SubRipEntry> entries = {
        Entry(1000, 4004, false, {{{"Fish & chips <now> -->", {}}}}),
        Entry(3723456, 3725000, true, {{{"He said ", {}}, {"never", Italic}, {".", {}}}, {{"  ", {}}}, {{"Go", {}}}}),
    };
    // WebVTT uses CRLF line ends and a blank line after the head and after each cue. &, < and >
    // become entities, so a "-->" in the text cannot be read as a timing. The top entry gets
    // "line:0", and its line of only spaces is dropped. 3723456 ms is 1 h 2 min 3.456 s.
    EXPECT_EQ(FormatOutputFile(OutputFormat::WebVtt, entries, {}),
              "WEBVTT\r\n\r\n"
              "00:00:01.000 --> 00:00:04.004\r\nFish &amp; chips &lt;now&gt; --&gt;\r\n\r\n"
              "01:02:03.456 --> 01:02:05.000 line:0\r\nHe said <i>never</i>.\r\nGo\r\n\r\n");
}

TEST(OutputFormats, AssDialogueHasCentisecondsTagsColourAndLineBreaks) {
    SubRipEntry top = Entry(1005, 4004, true, {{{"Up", Italic}}, {{"a {b} \\N c", {}}}});
    top.colour = 0xFFCC00;  // yellow-orange: &H00CCFF& in ASS's blue-green-red order
    SubRipEntry white = Entry(3723456, 3725000, false, {{{"Plain", {}}}});
    white.colour = 0xFAFAFA;  // white as video colours round it
    // The ASS head takes its play size from the frame size passed in.
    const std::string file = FormatOutputFile(OutputFormat::Ass, {top, white}, {1920, 1080});
    const std::string head = FormatFileHead(OutputFormat::Ass, {1920, 1080});
    // rfind with position 0 returning 0 means the file starts with the head.
    ASSERT_EQ(file.rfind(head, 0), 0u);
    for (const char* line : {"[Script Info]\r\n", "ScriptType: v4.00+\r\n", "PlayResX: 1920\r\n", "PlayResY: 1080\r\n",
                             "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour,",
                             "\r\nStyle: Default,Arial,60,&H00FFFFFF,",
                             "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"})
        EXPECT_NE(head.find(line), std::string::npos) << line << "\n" << head;
    // ASS times are rounded to centiseconds: 1005 ms gives 0:00:01.01, 4004 gives 0:00:04.00 and
    // 3723456 gives 1:02:03.46. Top placement is {\an8} and comes before the colour and the italic
    // tags. Lines are joined by \N and braces get a backslash. A literal "\N" in the text gets
    // U+2060 put after its backslash, so it is not read as a break. The near-white entry gets no
    // colour tag.
    EXPECT_EQ(file.substr(head.size()),
              "Dialogue: 0,0:00:01.01,0:00:04.00,Default,,0,0,0,,{\\an8}{\\c&H00CCFF&}{\\i1}Up{\\i0}"
              "\\Na \\{b\\} \\\xE2\x81\xA0N c\r\n"
              "Dialogue: 0,1:02:03.46,1:02:05.00,Default,,0,0,0,,Plain\r\n");
}

// The page puts entries together from their parts: for every format the
// parts joined again give the file.
TEST(OutputFormats, EntriesJoinedFromTheirPartsGiveTheFile) {
    // The first entry has top placement, italics and a colour, so each format's extras are
    // exercised. The second entry has characters that need escaping.
    SubRipEntry first = Entry(1000, 2000, true, {{{"Up", Italic}, {" there", {}}}, {{"second", {}}}});
    first.colour = 0x00FF00;
    const std::vector<SubRipEntry> entries = {first, Entry(3000, 4000, false, {{{"a < b & c", {}}}})};
    for (const OutputFormat format : {OutputFormat::SubRip, OutputFormat::WebVtt, OutputFormat::Ass}) {
        SCOPED_TRACE(FormatName(format));
        std::string joined = FormatFileHead(format, {720, 576});
        // Each entry's parts are joined with its number, counted from 1, and its placement. Joined
        // after the head, they must equal the whole file.
        for (std::size_t i = 0; i < entries.size(); ++i)
            joined += JoinEntry(format, static_cast<int>(i + 1), FormatEntryParts(format, entries[i]), entries[i].onTop);
        EXPECT_EQ(joined, FormatOutputFile(format, entries, {720, 576}));
    }
    // For SubRip the output is exactly the SubRip writer's file, even with an empty frame size.
    EXPECT_EQ(FormatOutputFile(OutputFormat::SubRip, entries, {}), FormatSubRipFile(entries));
}

}  // namespace
}  // namespace ostrel::ocr
