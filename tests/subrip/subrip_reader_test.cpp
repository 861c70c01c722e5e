// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the SubRip reader: the files found in the wild, tags and
// placement, bad entries with their lines, the order of entries, and the
// encodings a file may come in.
#include "subrip/subrip_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// An entry reduced to what a case checks: times and plain lines.
struct Plain {
    // Start and end in milliseconds, taken from the entry's parsed timing; lines holds each styled
    // line flattened by PlainText, so a case compares text without its styles.
    std::int64_t startMs;
    std::int64_t endMs;
    std::vector<std::string> lines;

    // The defaulted comparison checks all three members, which lets EXPECT_EQ compare whole
    // vectors of Plain.
    bool operator==(const Plain&) const = default;
};

// Gives gtest a readable form for failures, such as "3000-4000: [Two] [lines]" for an entry of two
// lines.
std::ostream& operator<<(std::ostream& out, const Plain& p) {
    out << p.startMs << "-" << p.endMs << ":";
    for (const std::string& line : p.lines) out << " [" << line << "]";
    return out;
}

// Flattens parsed items for the table cases; each item is also expected to carry no fault, and a
// faulty one is reported by the line of its time line.
std::vector<Plain> PlainEntries(const std::vector<SubRipItem>& items) {
    std::vector<Plain> entries;
    for (const SubRipItem& item : items) {
        EXPECT_EQ(item.fault, SubRipFault::None) << "line " << item.entry.timingLine;
        Plain plain{item.entry.timing.startMs, item.entry.timing.endMs, {}};
        for (const StyledLine& line : item.entry.lines) plain.lines.push_back(PlainText(line));
        entries.push_back(plain);
    }
    return entries;
}

// Each case must give the same entries as the plain LF form: other line endings, runs of blank
// lines (even one holding a space and a tab), missing or repeated entry numbers, dots for commas
// and coordinates after the times do not change what is read.
TEST(SubRipReader, FilesFoundInTheWild) {
    // The expectation shared by most cases; the rest list their own, such as 123 hours read as 123
    // × 3600000 = 442800000 ms, or a blank line followed by text with no time line kept inside the
    // entry as an empty line.
    const std::vector<Plain> two = {{1000, 2500, {"Hello there."}}, {3000, 4000, {"Two", "lines"}}};
    const struct {
        const char* name;
        std::string text;
        std::vector<Plain> entries;
    } cases[] = {
        {"LF", "1\n00:00:01,000 --> 00:00:02,500\nHello there.\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n", two},
        {"CR LF", "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello there.\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nTwo\r\nlines\r\n\r\n", two},
        {"lone CR", "1\r00:00:01,000 --> 00:00:02,500\rHello there.\r\r2\r00:00:03,000 --> 00:00:04,000\rTwo\rlines\r", two},
        {"no blank line at the end", "1\n00:00:01,000 --> 00:00:02,500\nHello there.\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines", two},
        {"several blank lines", "\n\n1\n00:00:01,000 --> 00:00:02,500\nHello there.\n\n\n\n \t\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n\n\n", two},
        {"no entry numbers", "00:00:01,000 --> 00:00:02,500\nHello there.\n\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n", two},
        {"wrong entry numbers", "7\n00:00:01,000 --> 00:00:02,500\nHello there.\n\n7\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n", two},
        {"no blank line between entries", "1\n00:00:01,000 --> 00:00:02,500\nHello there.\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n", two},
        {"dots before the milliseconds", "1\n00:00:01.000 --> 00:00:02.500\nHello there.\n\n2\n00:00:03.000 --> 00:00:04.000\nTwo\nlines\n", two},
        {"coordinates after the times", "1\n00:00:01,000 --> 00:00:02,500  X1:40 X2:600 Y1:20 Y2:50\nHello there.\n\n2\n00:00:03,000 --> 00:00:04,000 X1:1 X2:2 Y1:3 Y2:4\nTwo\nlines\n", two},
        {"one-digit and long hours", "1\n0:00:01,000 --> 0:00:02,500\nHello there.\n\n2\n123:00:00,000 --> 123:00:01,000\nOver a hundred hours\n",
         {{1000, 2500, {"Hello there."}}, {442800000, 442801000, {"Over a hundred hours"}}}},
        {"blanks around lines", "1\n  00:00:01,000 --> 00:00:02,500\t\n   Hello there.   \n\n", {{1000, 2500, {"Hello there."}}}},
        {"numbers in the text", "1\n00:00:01,000 --> 00:00:02,500\n1984\nwas a year\n\n", {{1000, 2500, {"1984", "was a year"}}}},
        {"an arrow in the text", "1\n00:00:01,000 --> 00:00:02,500\nleft --> right\n\n", {{1000, 2500, {"left --> right"}}}},
        {"a blank line inside the text", "1\n00:00:01,000 --> 00:00:02,500\nFirst\n\nafter a gap\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n",
         {{1000, 2500, {"First", "", "after a gap"}}, {3000, 4000, {"Two", "lines"}}}},
    };
    // SCOPED_TRACE puts the case name in any failure raised inside the loop, including those from
    // PlainEntries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainEntries(ParseSubRip(c.text)), c.entries);
    }
    // A byte-order mark is dropped with the decoding.
    const std::string marked = "\xEF\xBB\xBF" "1\n00:00:01,000 --> 00:00:02,500\nHello there.\n";
    // The mark is removed by DecodeSubRipBytes, not by ParseSubRip, so the text passes through the
    // decoder first; the input holds one entry, so only the first of the two is expected.
    EXPECT_EQ(PlainEntries(ParseSubRip(DecodeSubRipBytes(marked, 1252))), (std::vector<Plain>{two[0]}));
    const std::vector<SubRipItem> items = ParseSubRip("\n\n5\n00:00:01,000 --> 00:00:02,000\nx\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].entry.timingLine, 4);
    EXPECT_EQ(items[0].entry.timing.startText, "00:00:01,000");
}

// Renders a styled line as its runs, each "[flags:text]" with flags in the order i, b, u, s; a
// bold italic run "both" gives "[ib:both]", and a line without runs gives "".
std::string Styles(const StyledLine& line) {
    std::string out;
    for (const StyledRun& run : line.runs) {
        out += "[";
        if (run.style.italic) out += "i";
        if (run.style.bold) out += "b";
        if (run.style.underline) out += "u";
        if (run.style.strikeOut) out += "s";
        out += ":" + run.text + "]";
    }
    return out;
}

// Feeds lines straight to ParseEntryText, with no number or time line, and returns each resulting
// line through Styles; onTop, when given, receives the placement the entry got.
std::vector<std::string> StylesOf(std::vector<std::string_view> lines, bool* onTop = nullptr) {
    SubRipEntry entry;
    ParseEntryText(lines, &entry);
    if (onTop != nullptr) *onTop = entry.onTop;
    std::vector<std::string> out;
    for (const StyledLine& line : entry.lines) out.push_back(Styles(line));
    return out;
}

// The cases show tags matched without regard to case, a style carried across lines and to the end
// when never closed, a stray closing tag ignored, a repeated tag ending only at its matching
// close, brace overrides with several switches, unknown tags and override codes removed with their
// text kept, text that is not a whole tag left as it is, and blanks trimmed at the line's ends.
TEST(SubRipReader, TagsBecomeStyles) {
    const struct {
        std::vector<std::string_view> lines;
        std::vector<std::string> styles;
    } cases[] = {
        {{"A <i>few words</i> in italics"}, {"[:A ][i:few words][: in italics]"}},
        {{"<I>Upper</I> <B>case</B>"}, {"[i:Upper][: ][b:case]"}},
        {{"<b><i>both</i></b> <u>under</u> <s>struck</s>"}, {"[ib:both][: ][u:under][: ][s:struck]"}},
        {{"<i>across", "lines</i> ends"}, {"[i:across]", "[i:lines][: ends]"}},
        {{"<i>never closed", "still"}, {"[i:never closed]", "[i:still]"}},
        {{"</i>closed before opened"}, {"[:closed before opened]"}},
        {{"<i><i>twice</i> once</i> none"}, {"[i:twice once][: none]"}},
        {{"{\\i1}override{\\i0} plain"}, {"[i:override][: plain]"}},
        {{"{\\b1\\u1}two at once{\\b0}"}, {"[bu:two at once]"}},
        {{"<font color=\"#ff0000\">red</font> and <unknown>tags</unknown>"}, {"[:red and tags]"}},
        {{"{\\pos(10,20)\\bord2}kept text"}, {"[:kept text]"}},
        {{"a < b and c > d, <3, {note}"}, {"[:a < b and c > d, <3, {note}]"}},
        {{"unclosed <i"}, {"[:unclosed <i]"}},
        {{"  <i>  padded  </i>  "}, {"[i:padded]"}},
        {{"<i></i>"}, {""}},
    };
    for (const auto& c : cases) {
        // The first line of a case names it in failures.
        SCOPED_TRACE(std::string(c.lines.front()));
        EXPECT_EQ(StylesOf(c.lines), c.styles);
    }
}

// An alignment code of 7, 8 or 9, in either letter case, marks the entry for the top and is
// removed from the text.
TEST(SubRipReader, PlacementOnTop) {
    for (const char* tag : {"{\\an7}", "{\\an8}", "{\\an9}", "{\\AN8}"}) {
        bool onTop = false;
        EXPECT_EQ(StylesOf({std::string(tag) + "At the top"}, &onTop), std::vector<std::string>{"[:At the top]"});
        EXPECT_TRUE(onTop) << tag;
    }
    // Other alignment codes, a code that is not \an and no code at all leave onTop false; starting
    // from true shows the flag is written, not just left alone.
    for (const char* tag : {"{\\an2}", "{\\an5}", "{\\a6}", ""}) {
        bool onTop = true;
        StylesOf({std::string(tag) + "At the bottom"}, &onTop);
        EXPECT_FALSE(onTop) << tag;
    }
}

// Each bad entry still gives one item holding its fault and the line of its time line, counted
// from 1 over the whole text; entry 5's tags alone count as no text.
TEST(SubRipReader, BadEntriesAreNamedByTheirLines) {
    const std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n"
        "2\n00:00:03,000 -> 00:00:04,000\nshort arrow\n\n"    // line 6: a time line that does not parse
        "3\n00:00:05,000 --> 00:0x:06,000\nbad time\n\n"      // line 10
        "4\n00:00:07,000 --> 00:00:08,000\n\n"                // line 14: no text
        "5\n00:00:09,000 --> 00:00:10,000\n<i> </i>\n\n"      // line 17: only tags
        "6\n00:00:11,000 --> 00:00:12,000\nlast\n";
    // One item per entry, good or bad: six entries give six items.
    const std::vector<SubRipItem> items = ParseSubRip(text);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].fault, SubRipFault::None);
    // The bad entry's number and lines stay out of the good entry before it.
    EXPECT_EQ(items[0].entry.lines.size(), 1u);  // nothing of the bad entry below is drawn into it
    const struct {
        SubRipFault fault;
        int line;
    } faults[] = {{SubRipFault::BadTimeLine, 6},
                  {SubRipFault::BadTimeLine, 10},
                  {SubRipFault::NoText, 14},
                  {SubRipFault::NoText, 17}};
    // Items 1 to 4 are the bad entries, in the order they appear.
    for (std::size_t i = 0; i < std::size(faults); ++i) {
        EXPECT_EQ(items[i + 1].fault, faults[i].fault) << i;
        EXPECT_EQ(items[i + 1].entry.timingLine, faults[i].line) << i;
    }
    EXPECT_EQ(items[5].fault, SubRipFault::None);
    EXPECT_EQ(PlainText(items[5].entry.lines[0]), "last");
    // The fault text is the message for a fault, checked here for one value.
    EXPECT_EQ(SubRipFaultText(SubRipFault::BadTimeLine), "time line does not parse");
}

TEST(SubRipReader, LinesThatBeginNoEntryAreNotedWithTheirLines) {
    const std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n"
        "text with no time line\nand its second line\n\n"    // line 5: kept in entry 1, noted
        "2\n00:00:03,000 --> 00:00:04,000\nsecond\n\n"      // line 9
        "7\n\n"                                                // line 12: a number and no time line
        "00:00:05,000 -> 00:00:06,000\nno number, short arrow\n"  // line 14
        "\n\nstray at the end\n";                               // line 18: noted with the bad entry
    const std::vector<SubRipItem> items = ParseSubRip(text);
    const struct {
        SubRipFault fault;
        int line;
        // First lines of text joined into this entry without a time line of their own.
        std::vector<std::int32_t> joined;
    } expected[] = {{SubRipFault::None, 2, {5}},
                    {SubRipFault::None, 9, {}},
                    {SubRipFault::StrayNumber, 12, {}},
                    {SubRipFault::BadTimeLine, 14, {18}}};
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(items[i].fault, expected[i].fault) << i;
        EXPECT_EQ(items[i].entry.timingLine, expected[i].line) << i;
        EXPECT_EQ(items[i].joinedText, expected[i].joined) << i;
    }
    EXPECT_EQ(items[0].entry.lines.size(), 4u);  // fine, the blank line, and the two lines after it
    EXPECT_EQ(items[1].entry.lines.size(), 1u);
    EXPECT_EQ(SubRipFaultText(SubRipFault::StrayNumber), "number without a time line");
}

// A line of 10 MiB (10485760 bytes) is over the 16384-byte limit, so the entry gives a TooLong
// item with no lines, and reading resumes at the next entry.
TEST(SubRipReader, EntryOfTenMegabytesIsRefusedAndTheRestRead) {
    std::string text = "1\n00:00:01,000 --> 00:00:02,000\n";
    text += std::string(10 * 1024 * 1024, 'x');
    text += "\n\n2\n00:00:03,000 --> 00:00:04,000\nafter\n";
    const std::vector<SubRipItem> items = ParseSubRip(text);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].fault, SubRipFault::TooLong);
    EXPECT_EQ(items[0].entry.timingLine, 2);
    EXPECT_TRUE(items[0].entry.lines.empty());
    EXPECT_EQ(items[1].fault, SubRipFault::None);
    EXPECT_EQ(SubRipFaultText(SubRipFault::TooLong), "entry longer than 16384 bytes");
}

TEST(SubRipReader, BinaryGarbageGivesOneFaultAndNoEntry) {
    std::string garbage;
    // A linear congruential step with a fixed seed, so the same bytes come every run; each byte is
    // the top eight bits of the 32-bit state, which wraps on overflow.
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(state >> 24));
    }
    const std::vector<SubRipItem> items = ParseSubRip(DecodeSubRipBytes(garbage, 1252));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fault, SubRipFault::NoTimeLine);
    EXPECT_EQ(items[0].entry.timingLine, 1);
    EXPECT_TRUE(ParseSubRip("").empty());
    EXPECT_TRUE(ParseSubRip("\n\n \n").empty());
}

// Times in seconds: a (5 to 7) and b (6 to 8) overlap, so a is marked; b ends at 8 where c starts,
// which is not an overlap; d at 1 starts before c and is out of order; e ends before it starts and
// gets neither flag nor a fault.
TEST(SubRipReader, EntriesOutOfOrderOrOverlappingAreMarked) {
    const std::string text =
        "1\n00:00:05,000 --> 00:00:07,000\na\n\n"
        "2\n00:00:06,000 --> 00:00:08,000\nb overlaps a\n\n"
        "3\n00:00:08,000 --> 00:00:09,000\nc touches b\n\n"
        "4\n00:00:01,000 --> 00:00:02,000\nd before c\n\n"
        "5\n00:00:20,000 --> 00:00:19,000\ne ends before it starts\n";
    const std::vector<SubRipItem> items = ParseSubRip(text);
    ASSERT_EQ(items.size(), 5u);
    const bool overlaps[] = {true, false, false, false, false};
    const bool outOfOrder[] = {false, false, false, true, false};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].overlapsNext, overlaps[i]) << i;
        EXPECT_EQ(items[i].outOfOrder, outOfOrder[i]) << i;
        EXPECT_EQ(items[i].fault, SubRipFault::None);
    }
}

// Text already valid UTF-8 is kept, with a leading UTF-8 mark dropped; a UTF-16 mark in either
// byte order selects that decoding; only unmarked text that is not valid UTF-8 goes through the
// given code page.
TEST(SubRipReader, Encodings) {
    const std::string utf8 = "caf\xC3\xA9 \xD7\xA9";
    EXPECT_EQ(DecodeSubRipBytes(utf8, 1252), utf8);
    EXPECT_EQ(DecodeSubRipBytes("\xEF\xBB\xBF" + utf8, 1252), utf8);
    // With the UTF-8 mark, the invalid byte becomes the three-byte UTF-8 replacement character
    // instead of falling back to code page 1252.
    EXPECT_EQ(DecodeSubRipBytes("\xEF\xBB\xBF" "a\xFF", 1252), "a\xEF\xBF\xBD");  // marked UTF-8 stays UTF-8
    // The length is given because the UTF-16 input holds zero bytes, which would end a C string;
    // little-endian units come low byte first.
    EXPECT_EQ(DecodeSubRipBytes(std::string("\xFF\xFE" "c\0\xE9\0", 6), 1252), "c\xC3\xA9");
    EXPECT_EQ(DecodeSubRipBytes(std::string("\xFE\xFF\0c\x05\xE9", 6), 1252), "c\xD7\xA9");
    EXPECT_EQ(DecodeSubRipBytes("caf\xE9", 1252), "caf\xC3\xA9");  // not UTF-8: the code page
    // Under code page 1255 each of these bytes becomes a two-byte UTF-8 sequence, while plain
    // ASCII passes unchanged.
    EXPECT_EQ(DecodeSubRipBytes("\xF9\xE0", 1255), "\xD7\xA9\xD7\x90");
    EXPECT_EQ(DecodeSubRipBytes("plain", 1255), "plain");
}

// Accepted: an optional UTF-8 mark, blank lines, an entry number and a time line in the forms
// ParseSubRipTime reads, or a time line alone; refused: a first line that is neither, even with a
// valid entry after it, a number followed by anything else, and empty text.
TEST(SubRipReader, RecognisedByContent) {
    EXPECT_TRUE(LooksLikeSubRip("1\n00:00:01,000 --> 00:00:02,000\nx\n"));
    EXPECT_TRUE(LooksLikeSubRip("\xEF\xBB\xBF\r\n\r\n12\r\n0:00:01.5 --> 0:00:02.5\r\n"));
    EXPECT_TRUE(LooksLikeSubRip("00:00:01,000 --> 00:00:02,000\n"));
    EXPECT_FALSE(LooksLikeSubRip("; source text\n{1}{2}Hello\n"));
    EXPECT_FALSE(LooksLikeSubRip("FrameRate=25\n1\n00:00:01,000 --> 00:00:02,000\n"));
    EXPECT_FALSE(LooksLikeSubRip("1\nnot a time\n"));
    EXPECT_FALSE(LooksLikeSubRip(""));
}

}  // namespace
}  // namespace ostrel
