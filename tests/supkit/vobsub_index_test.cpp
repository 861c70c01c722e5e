// SPDX-License-Identifier: GPL-3.0-or-later
// The VobSub index text: what our writer lays out, the files other programs
// write (comments, other keys, delay lines, no langidx), and bad lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "supkit/vobsub_index.h"

namespace ostrel {
namespace {

// Sixteen distinct 24-bit colours, so a swapped or shifted entry makes a compare fail.
const VobSubPalette TestPalette = {0x000000, 0x101010, 0x808080, 0xffffff, 0x0000ff, 0x00ff00, 0xff0000, 0x123456,
                                   0xabcdef, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777};

VobSubIndex ParseOk(const std::string& text) {
    VobSubIndex index;
    std::vector<LocatedProblem> problems;
    EXPECT_TRUE(ParseVobSubIndex(text, &index, &problems));
    // gtest streams the message only when the expectation fails, so front() is reached only when
    // there is at least one problem.
    EXPECT_TRUE(problems.empty()) << problems.front().lineNumber << ": " << problems.front().text;
    return index;
}

TEST(VobSubIndex, WritesTheLayoutReadersExpect) {
    VobSubIndex index;
    index.width = 720;
    index.height = 576;
    index.palette = TestPalette;
    VobSubIndexStream stream{"en", 0, {}};
    stream.entries.push_back({1000, 0, 0x0, 0, 0});
    stream.entries.push_back({3723004, 0, 0x1800, 0x04030201, 0});  // 1:02:03.004
    index.streams.push_back(stream);
    index.streams.push_back({"de", 1, {{5000, 0, 0x2000, 0, 0}}});

    // The layout uses CRLF line ends, nine hex digits of filepos, and a blank line before each id
    // line; a nonzero spare is written as a "# spare" comment ahead of its entry, low byte first,
    // so 0x04030201 reads 01 02 03 04.
    EXPECT_EQ(FormatVobSubIndex(index),
              "# VobSub index file, v7 (do not modify this line!)\r\n"
              "size: 720x576\r\n"
              "palette: 000000, 101010, 808080, ffffff, 0000ff, 00ff00, ff0000, 123456, "
              "abcdef, 111111, 222222, 333333, 444444, 555555, 666666, 777777\r\n"
              "langidx: 0\r\n"
              "\r\n"
              "id: en, index: 0\r\n"
              "timestamp: 00:00:01:000, filepos: 000000000\r\n"
              "# spare: 01 02 03 04\r\n"
              "timestamp: 01:02:03:004, filepos: 000001800\r\n"
              "\r\n"
              "id: de, index: 1\r\n"
              "timestamp: 00:00:05:000, filepos: 000002000\r\n");

    const VobSubIndex back = ParseOk(FormatVobSubIndex(index));
    EXPECT_EQ(back.width, 720);
    EXPECT_EQ(back.height, 576);
    EXPECT_TRUE(back.hasPalette);
    EXPECT_EQ(back.palette, TestPalette);
    EXPECT_TRUE(back.hasLangIndex);
    ASSERT_EQ(back.streams.size(), 2u);
    EXPECT_EQ(back.streams[0].id, "en");
    EXPECT_EQ(back.streams[1].index, 1);
    ASSERT_EQ(back.streams[0].entries.size(), 2u);
    EXPECT_EQ(back.streams[0].entries[0].spare, 0u);
    EXPECT_EQ(back.streams[0].entries[1].timestamp, 3723004);
    EXPECT_EQ(back.streams[0].entries[1].filePosition, 0x1800u);
    EXPECT_EQ(back.streams[0].entries[1].spare, 0x04030201u);
    EXPECT_EQ(back.streams[0].entries[1].lineNumber, 9);
    // A second write of the parsed index gives the same text, so nothing is lost on the way
    // through.
    EXPECT_EQ(FormatVobSubIndex(back), FormatVobSubIndex(index));
}

// An index as a ripper writes it: LF line ends, comments, the keys a player
// uses, a stream without langidx, uppercase and short filepos values.
TEST(VobSubIndex, ReadsIndexesAsPeopleHaveThem) {
    // Starts with a UTF-8 byte order mark, keeps a key inside a comment, has player keys the index
    // ignores, a palette with uneven spaces and mixed case, one CRLF line, surrounding spaces, a
    // three-digit filepos and a last line with no line end.
    const VobSubIndex index = ParseOk(
        "\xEF\xBB\xBF# VobSub index file, v7 (do not modify this line!)\n"
        "#\n"
        "# Made from the disc's second title\n"
        "# size: 640x480 (a key in a comment is no key)\n"
        "#\n"
        "size: 720x480\n"
        "org: 0, 0\n"
        "scale: 100%, 100%\n"
        "alpha: 100%\n"
        "smooth: OFF\n"
        "fadein/out: 50, 50\n"
        "align: OFF at LEFT TOP\n"
        "time offset: 0\n"
        "forced subs: OFF\n"
        "palette:000000,ffffff , 808080,  101010,000000,000000,000000,000000,"
        "000000,000000,000000,000000,000000,000000,000000,AbCdEf\n"
        "custom colors: OFF, tridx: 1000, colors: 000000, 444444, 888888, cccccc\n"
        "\n"
        "# English\n"
        "id: en, index: 0\n"
        "# alt: English\n"
        "timestamp: 00:00:01:500, filepos: 000000000\n"
        "timestamp: 00:00:02:000, filepos: 0000008A0\r\n"
        "  timestamp:00:00:03:000,filepos:800  \n"
        "id: --, index: 5\n"
        "timestamp: 100:00:00:000, filepos: 000001000");
    EXPECT_EQ(index.width, 720);
    EXPECT_EQ(index.height, 480);
    EXPECT_EQ(index.palette[1], 0xffffffu);
    EXPECT_EQ(index.palette[15], 0xabcdefu);
    // The text has no langidx line.
    EXPECT_FALSE(index.hasLangIndex);
    ASSERT_EQ(index.streams.size(), 2u);
    ASSERT_EQ(index.streams[0].entries.size(), 3u);
    EXPECT_EQ(index.streams[0].entries[0].timestamp, 1500);
    EXPECT_EQ(index.streams[0].entries[1].filePosition, 0x8A0u);
    EXPECT_EQ(index.streams[0].entries[2].filePosition, 0x800u);
    EXPECT_EQ(index.streams[1].id, "--");
    EXPECT_EQ(index.streams[1].index, 5);
    // The hour is not capped at two digits: 100 h is 360,000,000 ms.
    EXPECT_EQ(index.streams[1].entries[0].timestamp, 360000000);
}

// Delay lines add up within a stream (as the Matroska muxer reads them) and
// start again at each id line.
TEST(VobSubIndex, DelayLinesShiftTheFollowingEntries) {
    // An entry's delay is the sum of the delay lines read so far in its stream: 0, then 2000, then
    // 2000 - 500 = 1500; the id line for "de" sets it back to 0.
    const VobSubIndex index = ParseOk(
        "# VobSub index file, v7 (do not modify this line!)\n"
        "id: en, index: 0\n"
        "timestamp: 00:00:01:000, filepos: 000000000\n"
        "delay: 00:00:02:000\n"
        "timestamp: 00:00:05:000, filepos: 000000800\n"
        "delay: -00:00:00:500\n"
        "timestamp: 00:00:09:000, filepos: 000001000\n"
        "id: de, index: 1\n"
        "timestamp: 00:00:01:000, filepos: 000001800\n");
    const auto& en = index.streams[0].entries;
    EXPECT_EQ(en[0].delay, 0);
    EXPECT_EQ(en[1].delay, 2000);
    EXPECT_EQ(en[2].delay, 1500);
    EXPECT_EQ(index.streams[1].entries[0].delay, 0);
}

TEST(VobSubIndex, ReportsBadLinesAndKeepsTheRest) {
    const struct {
        std::string line;
        std::string problem;
    } cases[] = {
        {"timestamp: 00:00:01, filepos: 000000000", "timestamp line not understood"},
        {"timestamp: 00:00:61:000, filepos: 000000000", "timestamp line not understood"},
        {"timestamp: 00:00:01:000, filepos: 00000000G", "timestamp line not understood"},
        {"timestamp: 00:00:01:000", "timestamp line not understood"},
        {"timestamp: 00:00:01:000, filepos: 12345678901234567", "timestamp line not understood"},
        {"size: 720", "size not understood"},
        {"size: 720x99999", "size not understood"},
        {"palette: 000000, ffffff", "palette not understood"},
        {"langidx: x", "langidx not understood"},
        {"delay: soon", "delay not understood"},
        {"something without a colon", "line not understood"},
    };
    for (const auto& c : cases) {
        VobSubIndex index;
        std::vector<LocatedProblem> problems;
        ASSERT_TRUE(ParseVobSubIndex("# VobSub index file, v7 (do not modify this line!)\n"
                                     "id: en, index: 0\n"
                                     "timestamp: 00:00:01:000, filepos: 000000000\n" +
                                         c.line +
                                         "\n"
                                         "timestamp: 00:00:02:000, filepos: 000000800\n",
                                     &index, &problems));
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].lineNumber, 4) << c.line;
        EXPECT_EQ(problems[0].text, c.problem) << c.line;
        EXPECT_EQ(index.streams[0].entries.size(), 2u) << c.line;
    }
}

// A timestamp before any id line is reported and dropped; after an id line that is reported, the
// following timestamp is dropped with no problem of its own, so only three problems come back and
// only stream "de" keeps an entry.
TEST(VobSubIndex, EntriesNeedAGoodIdLine) {
    VobSubIndex index;
    std::vector<LocatedProblem> problems;
    ASSERT_TRUE(ParseVobSubIndex("# VobSub index file, v7 (do not modify this line!)\n"
                                 "timestamp: 00:00:01:000, filepos: 000000000\n"
                                 "id: en\n"
                                 "timestamp: 00:00:02:000, filepos: 000000800\n"
                                 "id: en, index: 32\n"
                                 "timestamp: 00:00:03:000, filepos: 000001000\n"
                                 "id: de, index: 1\n"
                                 "timestamp: 00:00:04:000, filepos: 000001800\n",
                                 &index, &problems));
    // An id line without an index and an index of 32 are each reported; indexes run from 0 to 31.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].lineNumber, 2);
    EXPECT_EQ(problems[0].text, "timestamp before any id line");
    EXPECT_EQ(problems[1].lineNumber, 3);
    EXPECT_EQ(problems[1].text, "id line not understood");
    EXPECT_EQ(problems[2].lineNumber, 5);
    EXPECT_EQ(problems[2].text, "stream index not understood (0 to 31)");
    ASSERT_EQ(index.streams.size(), 1u);
    EXPECT_EQ(index.streams[0].id, "de");
    ASSERT_EQ(index.streams[0].entries.size(), 1u);
    EXPECT_EQ(index.streams[0].entries[0].timestamp, 4000);
}

TEST(VobSubIndex, RecognisedByItsFirstLineOnly) {
    // Hands the text to the check as a view of its bytes.
    const auto looks = [](const std::string& text) {
        return LooksLikeVobSubIndex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    // The first line decides: with or without a byte order mark, the prefix up to "v7" suffices,
    // while a shorter prefix, a ".sup" block head or empty text does not.
    EXPECT_TRUE(looks("# VobSub index file, v7 (do not modify this line!)\r\n"));
    EXPECT_TRUE(looks("\xEF\xBB\xBF# VobSub index file, v7"));
    EXPECT_FALSE(looks("# VobSub index"));
    EXPECT_FALSE(looks("SP\x10\x27"));
    EXPECT_FALSE(looks(""));
    VobSubIndex index;
    // Parsing fails without the first line, even on otherwise valid keys, and also on empty text;
    // the problem list may be null.
    EXPECT_FALSE(ParseVobSubIndex("size: 720x576\n", &index, nullptr));
    EXPECT_FALSE(ParseVobSubIndex("", &index, nullptr));
}

TEST(VobSubIndex, PaletteText) {
    VobSubPalette palette{};
    // The parser takes the palette with any of these separators, spaces included.
    EXPECT_TRUE(ParseVobSubPalette(FormatVobSubPalette(TestPalette, ","), &palette));
    EXPECT_EQ(palette, TestPalette);
    EXPECT_TRUE(ParseVobSubPalette(FormatVobSubPalette(TestPalette, " , "), &palette));
    const std::string sixteen = FormatVobSubPalette(TestPalette, ",");
    // Rejects 17 colours, a first colour cut off, a last digit cut off, a "0x" prefix, a trailing
    // comma and empty text.
    for (const std::string& bad : {sixteen + ",000000", sixteen.substr(7), sixteen.substr(0, sixteen.size() - 1),
                                  "0x" + sixteen.substr(2), sixteen + ",", std::string("")}) {
        EXPECT_FALSE(ParseVobSubPalette(bad, &palette)) << bad;
    }
}

}  // namespace
}  // namespace ostrel
