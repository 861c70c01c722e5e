// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder on SubRip files: recognition, exact times, the log, bad
// entries with -force, forced tracks, placement, styles and reading order,
// and the same ".sup" as the equivalent source text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "encoder/encoder_driver.h"
#include "encoder/subtitle_source.h"
#include "supkit/rle_codec.h"
#include "supkit/subtitle_block.h"
#include "support/encoder_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::ProfileScope;
using fixture::TempFolder;

// What one Encode call left behind. hasSup is kept apart because sup and blocks are read whether
// or not the file exists.
struct Encoded {
    FileStatus status = FileStatus::Ok;
    std::string log;  // time stamps masked, lines ending in LF
    bool hasSup = false;
    std::vector<std::uint8_t> sup;
    std::vector<SubtitleBlock> blocks;
};

// A folder with its own profile; inputs are written and encoded in it.
struct SubRipFolder {
    TempFolder folder;
    // Built after folder, as members are built in declaration order, so folder.path is already set
    // here.
    ProfileScope profile{folder.path};

    void Write(const std::string& name, const std::string& text) const {
        fixture::WriteFileBytes(folder.path / name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void Profile(const std::string& text) const { Write("OstrelEncode.ini", text); }

    Encoded Encode(const std::string& name, const std::string& text, std::vector<std::string> options = {}) const {
        Write(name, text);
        const fs::path source = folder.path / name;
        const fs::path sup = fs::path(source).replace_extension(".sup");
        // Removing the old output first makes hasSup, sup and blocks describe this run alone;
        // otherwise a failed run could seem to have left a .sup behind.
        fs::remove(sup);
        Encoded out;
        // Standard output is captured and thrown away to keep the encoder's messages out of the
        // test output; the tests read the log file instead.
        testing::internal::CaptureStdout();
        out.status = ostrel::RunFileHandler(EncodeSourceFile, OptionList{std::move(options)}, source.c_str()).status;
        testing::internal::GetCapturedStdout();
        std::string log = fixture::ReadFileText(fs::path(source).replace_extension(".log"));
        // CR LF becomes LF and each time stamp becomes "<time>", so logs can be compared with
        // fixed text.
        log = std::regex_replace(log, std::regex("\r\n"), "\n");
        out.log = std::regex_replace(log, std::regex(R"(\d{4}-\d\d-\d\d  \d\d:\d\d:\d\d)"), "<time>");
        out.hasSup = fs::exists(sup);
        out.sup = fixture::ReadFileBytes(sup);
        out.blocks = fixture::ReadAllBlocks(sup);
        return out;
    }
};

const std::string Font = "[Default]\nFontName=DejaVu Sans\n";

// The part of a log between its settings block and its closing lines.
std::string Problems(const std::string& log) {
    const std::size_t settings = log.find("  Delay     = ");
    const std::size_t start = log.find("\n\n", settings) + 2;
    std::size_t end = log.find("\n  Encoding process detected", start);
    if (end == std::string::npos) end = log.find("  Encoding finished", start);
    return log.substr(start, end - start);
}

// Start times are in 90 kHz ticks, so 1 s gives 90000. A .srt name in any case, or a .txt or
// extensionless file holding a SubRip entry, is read as SubRip. A line opening with braces marks
// source text.
TEST(SubRipEncode, RecognisedByExtensionInAnyCaseOrByContent) {
    SubRipFolder f;
    f.Profile(Font);
    const std::string entry = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
    for (const char* name : {"movie.srt", "movie.SRT", "movie.Srt", "movie.txt", "movie"}) {
        f.Write(name, entry);
        EXPECT_EQ(DetectSourceFormat((f.folder.path / name).c_str()), SourceFormat::SubRip) << name;
        const Encoded e = f.Encode(name, entry);
        EXPECT_EQ(e.status, FileStatus::Ok) << name;
        ASSERT_EQ(e.blocks.size(), 1u) << name;
        EXPECT_EQ(e.blocks[0].startTime, 90000u);
    }
    f.Write("source.txt", "{25}{50}Hello\n");
    EXPECT_EQ(DetectSourceFormat((f.folder.path / "source.txt").c_str()), SourceFormat::SourceText);
}

// The start is milliseconds × 90 plus Delay frames of 3003 ticks each at 29.97: 00:00:01,234 gives
// 111060 + 30030 = 141090. The hide delay is the length in ticks rounded to the nearest multiple
// of 1024: 998 ms is 89820 ticks, (89820 + 512) / 1024 = 88, so 90112.
TEST(SubRipEncode, StartTimesAreMillisecondsTimesNinetyPlusDelay) {
    SubRipFolder f;
    f.Profile(Font + "FrameRate=29.97\nDelay=10\n");
    const struct {
        const char* start;
        const char* end;
        std::int64_t startMs;
        std::int64_t endMs;
    } times[] = {
        {"00:00:00,001", "00:00:00,999", 1, 999},
        {"00:00:01,234", "00:00:03,000", 1234, 3000},
        {"0:01:02.345", "0:01:02.346", 62345, 62346},
        {"01:02:03,004", "01:02:05,000", 3723004, 3725000},
        {"13:15:21,000", "13:15:22,000", 47721000, 47722000},  // near the end of the 32-bit clock
    };
    std::string text;
    for (const auto& t : times) text += std::string(t.start) + " --> " + t.end + "\nline\n\n";
    const Encoded e = f.Encode("times.srt", text);
    EXPECT_EQ(e.status, FileStatus::Ok) << e.log;
    ASSERT_EQ(e.blocks.size(), std::size(times));
    for (std::size_t i = 0; i < std::size(times); ++i) {
        SCOPED_TRACE(times[i].start);
        // The 32-bit cast matters only for the last entry: 47721000 × 90 + 30030 = 4294920030,
        // which still fits.
        EXPECT_EQ(e.blocks[i].startTime, static_cast<std::uint32_t>(times[i].startMs * 90 + 10 * 3003));
        const std::int64_t hide = (times[i].endMs - times[i].startMs) * 90;
        EXPECT_EQ(e.blocks[i].headers[1].delay, (hide + 512) / 1024 * 1024);
    }
    EXPECT_NE(e.log.find("  FrameRate = 29.97\n  Delay     = 10\n"), std::string::npos) << e.log;
}

// Each error names its entry by its start time exactly as the file wrote it, dot and one-digit
// fraction included. The last entry starts at 47730000 ms, and 47730000 × 90 = 4295700000 is past
// the 32-bit clock. Any error fails the file, and no .sup is written.
TEST(SubRipEncode, LogNamesEntriesByTheirStartTimeAsWritten) {
    SubRipFolder f;
    f.Profile(Font + "FrameW=100\n");
    const Encoded e = f.Encode("wide.srt", "1\n0:00:01.5 --> 0:00:03.0\nThis line is far too wide\n\n"
                                           "2\n00:00:04,000 --> 00:00:03,000\nshort\n\n"
                                           "3\n13:15:30,000 --> 13:15:31,000\nlate\n");
    EXPECT_EQ(e.status, FileStatus::Failed);
    EXPECT_FALSE(e.hasSup);
    const std::regex expected(
        "  error:   \\{0:00:01\\.5\\} - width  = \\d+\n"
        "  error:   \\{00:00:04,000\\} - length = -1000\n"
        "  error:   \\{13:15:30,000\\} - time   = 47730000\n");
    EXPECT_TRUE(std::regex_match(Problems(e.log), expected)) << e.log;
}

// Entries that cannot be read are named by line number: the bad time at its time line (6), and no
// text or too much text at the entry's time line (10 and 13). Entries that read but clash are
// named by start time. Entry 5 ends at 11 s, after entry 6 starts at 10 s; entry 7 starts before
// the entry above it; entry 8 ends before it starts.
TEST(SubRipEncode, BadEntriesAreReportedWithTheirLinesAndForceEncodesTheRest) {
    SubRipFolder f;
    f.Profile(Font);
    std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"            // lines 1-4
        "2\n00:00:03,000 --> 00:00:0x,000\nbad time\n\n"         // line 6: the time line
        "3\n00:00:05,000 --> 00:00:06,000\n\n"                    // line 10: no text
        "4\n00:00:07,000 --> 00:00:08,000\n";                     // line 13: 10 MB of text
    // Ten megabytes on one line show that an oversized entry is reported once and reading goes on
    // to the entries after it.
    text += std::string(10 * 1024 * 1024, 'y');
    text += "\n\n5\n00:00:09,000 --> 00:00:11,000\novershoots\n\n"
            "6\n00:00:10,000 --> 00:00:12,000\nstarts inside\n\n"
            "7\n00:00:00,500 --> 00:00:00,900\nout of order\n\n"
            "8\n00:00:20,000 --> 00:00:19,000\nbackwards\n";
    const std::string problems =
        "  error:   line 6 - time line does not parse\n"
        "  error:   line 10 - entry has no text\n"
        "  error:   line 13 - entry longer than 16384 bytes\n"
        "  error:   {00:00:09,000} - overlaps the next entry\n"
        "  error:   {00:00:00,500} - out of order\n"
        "  error:   {00:00:20,000} - length = -1000\n";
    const Encoded stopped = f.Encode("bad.srt", text);
    EXPECT_EQ(stopped.status, FileStatus::Failed);
    EXPECT_EQ(Problems(stopped.log), problems) << stopped.log;
    EXPECT_NE(stopped.log.find("Encoding interrupted."), std::string::npos);
    EXPECT_FALSE(stopped.hasSup);

    // With force the same errors are logged, but the file counts as Ok and a .sup is written.
    const Encoded forced = f.Encode("bad.srt", text, {"force"});
    EXPECT_EQ(forced.status, FileStatus::Ok);
    EXPECT_EQ(Problems(forced.log), problems);
    // The good entries in file order, never reordered; the backward one is left out.
    std::vector<std::uint32_t> starts;
    for (const SubtitleBlock& block : forced.blocks) starts.push_back(block.startTime);
    // The values are 1, 9, 10 and 0.5 s × 90000: the overlapping and out-of-order entries stay,
    // while the unreadable, empty and oversized ones do not.
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{90000, 810000, 900000, 45000}));
}

TEST(SubRipEncode, BinaryGarbageIsOneReportedProblem) {
    SubRipFolder f;
    f.Profile(Font);
    std::string garbage;
    std::uint32_t state = 7;
    for (int i = 0; i < 300000; ++i) {
        state = state * 1664525u + 1013904223u;
        garbage.push_back(static_cast<char>(state >> 24));
    }
    const Encoded e = f.Encode("garbage.srt", garbage);
    EXPECT_EQ(e.status, FileStatus::Failed);
    EXPECT_EQ(Problems(e.log), "  error:   line 1 - text without a time line\n");
    const Encoded forced = f.Encode("garbage.srt", garbage, {"force"});
    EXPECT_EQ(forced.status, FileStatus::Ok);
    EXPECT_TRUE(forced.hasSup);
    EXPECT_TRUE(forced.blocks.empty());
}

// [foreign] sets Forced=1. Only when the p:foreign option picks that profile are the blocks
// flagged forced; either way each block's first header is a show command.
TEST(SubRipEncode, ProfileOrNamedProfileMakesAForcedTrack) {
    SubRipFolder f;
    f.Profile(Font + "\n[foreign]\nFontName=DejaVu Sans\nForced=1\n");
    const std::string text = "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n";
    for (const bool named : {false, true}) {
        const Encoded e = f.Encode("track.srt", text, named ? std::vector<std::string>{"p:foreign"}
                                                            : std::vector<std::string>{});
        ASSERT_EQ(e.blocks.size(), 2u);
        for (const SubtitleBlock& block : e.blocks) {
            EXPECT_EQ(block.headers[0].forced, named);
            EXPECT_EQ(block.headers[0].command, CommandShow);
        }
    }
}

// {\an8} puts that entry's rectangle at top 40. The untagged entry sits at the bottom, its last
// row 576 - 40 - 1 = 535.
TEST(SubRipEncode, AnOnTopTagPlacesTheEntryAtTheTop) {
    SubRipFolder f;
    f.Profile(Font + "DynamicSize=1\n");
    const Encoded e = f.Encode("top.srt", "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}At the top\n\n"
                                          "2\n00:00:03,000 --> 00:00:04,000\nAt the bottom\n");
    ASSERT_EQ(e.blocks.size(), 2u);
    EXPECT_EQ(e.blocks[0].headers[0].rect.top, 40);
    EXPECT_GT(e.blocks[1].headers[0].rect.top, 400);
    EXPECT_EQ(e.blocks[1].headers[0].rect.bottom, 576 - 40 - 1);
}

// The picture of the first block of an encoded file.
IndexedBitmap FirstPicture(const Encoded& e) {
    IndexedBitmap picture;
    if (!e.blocks.empty()) DecodeSubPicture(e.blocks[0].headers[0], &picture);
    return picture;
}

// <i> tags and {\i1}{\i0} tags give the same pixels, and both differ from untagged text, so either
// form turns on italics for the run between them.
TEST(SubRipEncode, StylesInsideALineAndReadingOrderFromTheText) {
    SubRipFolder f;
    f.Profile(Font);
    const IndexedBitmap mixed = FirstPicture(f.Encode("a.srt", "00:00:01,000 --> 00:00:02,000\nSome <i>italic</i> words\n"));
    const IndexedBitmap plain = FirstPicture(f.Encode("b.srt", "00:00:01,000 --> 00:00:02,000\nSome italic words\n"));
    const IndexedBitmap tagged = FirstPicture(f.Encode("c.srt", "00:00:01,000 --> 00:00:02,000\nSome {\\i1}italic{\\i0} words\n"));
    ASSERT_FALSE(mixed.pixels.empty());
    EXPECT_FALSE(mixed.pixels == plain.pixels);
    EXPECT_TRUE(mixed.pixels == tagged.pixels);

    // A Hebrew line reads right to left by itself, as source text with RightToLeft=1 does.
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, world!";
    const IndexedBitmap fromSubRip = FirstPicture(f.Encode("h.srt", "00:00:01,000 --> 00:00:02,000\n" + hebrew + "\n"));
    const IndexedBitmap rightToLeft = FirstPicture(f.Encode("h.txt", "RightToLeft=1\n{25}{50}" + hebrew + "\n"));
    const IndexedBitmap leftToRight = FirstPicture(f.Encode("l.txt", "{25}{50}" + hebrew + "\n"));
    EXPECT_TRUE(fromSubRip.pixels == rightToLeft.pixels);
    EXPECT_FALSE(fromSubRip.pixels == leftToRight.pixels);
}

// The times line up with frames at 25 per second: 1 s and 3 s are 25 and 75, 4 s is 100 and 5.52 s
// is 138. Two text lines of an entry match one line split by "|". The two .sup files must be equal
// byte for byte.
TEST(SubRipEncode, SameSupAsTheEquivalentSourceText) {
    SubRipFolder f;
    f.Profile(Font);
    const Encoded subRip = f.Encode("film.srt",
                                    "1\n00:00:01,000 --> 00:00:03,000\nFirst line\nsecond line\n\n"
                                    "2\n00:00:04,000 --> 00:00:05,520\nCaf\xC3\xA9 cr\xC3\xA8me\n");
    const Encoded source = f.Encode("film.txt", "{25}{75}First line|second line\n{100}{138}Caf\xC3\xA9 cr\xC3\xA8me\n");
    EXPECT_FALSE(subRip.sup.empty());
    EXPECT_TRUE(subRip.sup == source.sup);
}

TEST(SubRipEncode, NonUtf8FileIsReadInTheProfilesCodePage) {
    SubRipFolder f;
    f.Profile(Font + "FontCharSet=204\n");  // Cyrillic, code page 1251
    const Encoded cp1251 = f.Encode("ru.srt", "00:00:01,000 --> 00:00:02,000\n\xCF\xF0\xE8\xE2\xE5\xF2\n");
    const Encoded utf8 = f.Encode("ru8.srt", "00:00:01,000 --> 00:00:02,000\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    // The same text as UTF-16 little-endian behind an FF FE mark, each code unit written low byte
    // first.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : std::u16string(u"00:00:01,000 --> 00:00:02,000\n\u041F\u0440\u0438\u0432\u0435\u0442\n")) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    const Encoded wide = f.Encode("ru16.srt", utf16);
    ASSERT_FALSE(utf8.sup.empty());
    // The 1251 bytes, the UTF-8 and the UTF-16 all give one .sup, so the profile's character set
    // decides only how the file that is neither UTF-8 nor UTF-16 is read.
    EXPECT_TRUE(cp1251.sup == utf8.sup);
    EXPECT_TRUE(wide.sup == utf8.sup);
}

TEST(SubRipEncode, NonUtf8FileIsReadAsWindows1252UnlessACodePageIsNamed) {
    SubRipFolder f;
    f.Profile(Font);  // the built-in character set (238) is no choice of the user's
    const std::string timing = "00:00:01,000 --> 00:00:02,000\n";
    const Encoded utf8 = f.Encode("utf8.srt", timing + "Caf\xC3\xA9 na\xC3\xAFve\n");
    // Windows-1252 bytes of the same words give the same .sup as their UTF-8 form.
    const Encoded cp1252 = f.Encode("cp1252.srt", timing + "Caf\xE9 na\xEFve\n");
    ASSERT_FALSE(utf8.sup.empty());
    EXPECT_TRUE(cp1252.sup == utf8.sup);

    // "-charset:" and a FontCharSet the profile gives name another code page.
    const Encoded czechUtf8 = f.Encode("cz8.srt", timing + "na\xC4\x8Fve\n");  // na\u010Fve
    // The numeric, CP-prefixed and windows- forms of the option all select the same code page.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"charset:1250"}, std::vector<std::string>{"charset:CP1250"},
          std::vector<std::string>{"charset:windows-1250"}}) {
        const Encoded named = f.Encode("cz.srt", timing + "na\xEFve\n", options);
        EXPECT_TRUE(named.sup == czechUtf8.sup) << options[0];
    }
    // A FontCharSet written in the profile counts as a choice even when it equals the built-in
    // value; an option given with it still wins.
    f.Profile(Font + "FontCharSet=238\n");
    EXPECT_TRUE(f.Encode("cz.srt", timing + "na\xEFve\n").sup == czechUtf8.sup);
    EXPECT_TRUE(f.Encode("cp1252.srt", timing + "Caf\xE9 na\xEFve\n", {"charset:1252"}).sup == utf8.sup);
}

TEST(SubRipEncode, TheProgramSaysWhichCodePageItReadAndRefusesAnUnknownOne) {
    SubRipFolder f;
    f.Profile(Font);
    f.Write("movie.srt", "00:00:01,000 --> 00:00:02,000\nCaf\xE9\n");
    // The program runs in the folder, and its message names the input by its full path. A file
    // that is not UTF-8 still exits 0, with a note on standard error of the code page used.
    fixture::ProgramRun run = fixture::RunProgram(fixture::EncodeProgram, {"movie.srt"}, f.folder.path);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string path = (f.folder.path / "movie.srt").string();
    EXPECT_EQ(run.standardError, "OstrelEncode: \"" + path +
                                     "\" is not UTF-8: read as Windows-1252 (say -charset: for another code page)\n");
    run = fixture::RunProgram(fixture::EncodeProgram, {"-charset:1251", "movie.srt"}, f.folder.path);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.standardError.find("read as Windows-1251"), std::string::npos);
    // Removed so that the refused run below can show it writes no .sup.
    fs::remove(f.folder.path / "movie.sup");
    // An unknown name stops the program with status 1 before anything is encoded.
    run = fixture::RunProgram(fixture::EncodeProgram, {"-charset:klingon", "movie.srt"}, f.folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.starts_with("OstrelEncode: -charset:klingon names no code page")) << run.standardError;
    EXPECT_FALSE(fs::exists(f.folder.path / "movie.sup"));
}

// Lines the reader cannot place are check errors with their line numbers:
// nothing is written without -force. Text after a blank line stays in the
// entry above (as the file's author most likely meant) when it is forced.
TEST(SubRipEncode, LinesThatBeginNoEntryAreReportedWithTheirLineNumbers) {
    SubRipFolder f;
    f.Profile(Font);
    const std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n"
        "2\n00:00:04,000 -> 00:00:05,000\nshort arrow\n\n"  // line 6
        "3\n00:00:06,000 --> 00:00:07,000\nalso fine\n\n"
        "no time line here\n\n"                               // line 13
        "17\n";                                                // line 15
    const Encoded e = f.Encode("bad.srt", text);
    EXPECT_EQ(e.status, FileStatus::Failed);
    EXPECT_FALSE(e.hasSup);
    EXPECT_EQ(Problems(e.log),
              "  error:   line 6 - time line does not parse\n"
              "  error:   line 13 - text without a time line\n"
              "  error:   line 15 - number without a time line\n");
    const Encoded forced = f.Encode("bad.srt", text, {"force"});
    // Forced, entries 1 and 3 are encoded and entry 2 is dropped.
    EXPECT_EQ(forced.blocks.size(), 2u);
    const Encoded alone = f.Encode("fine.srt", "1\n00:00:01,000 --> 00:00:02,000\nfine\n");
    // Checked first so that std::equal cannot read past the end of forced.sup.
    ASSERT_GT(forced.sup.size(), alone.sup.size());
    EXPECT_TRUE(std::equal(alone.sup.begin(), alone.sup.end(), forced.sup.begin()));  // nothing drawn into "fine"

    // Without a log the reports go to standard output, as the other check lines.
    f.Write("bad.srt", text);
    const fixture::ProgramRun run = fixture::RunProgram(fixture::EncodeProgram, {"-nolog", "bad.srt"}, f.folder.path);
    // Status 1, as for any file that fails its checks.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardOutput.find("  error:   line 6 - time line does not parse\n"
                                      "  error:   line 13 - text without a time line\n"
                                      "  error:   line 15 - number without a time line\n"),
              std::string::npos)
        << run.standardOutput;
}

}  // namespace
}  // namespace ostrel
