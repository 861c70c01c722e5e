// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle text of OstrelDecode, written by its file handler.
#include "decoder/text_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// The text with every "\n" written as "\r\n", as the output's lines end.
std::string Crlf(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

OptionList Options(const std::vector<std::string>& entries) {
    OptionList options;
    options.entries = entries;
    return options;
}

// The two blocks of the documented example: 250 and 300 frames in, each
// hidden 176 delay units (50 frames) after it is shown.
Bytes ExampleSup() {
    return BuildSup({ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176),
                     ShowHideBlock(1080000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176)});
}

// Decodes `sup` written as movie.sup and returns the text of movie.txt.
std::string TextOf(const TempFolder& folder, const Bytes& sup, const std::vector<std::string>& options = {}) {
    const fs::path input = folder.path / "movie.sup";
    WriteFileBytes(input, sup);
    EXPECT_EQ(ostrel::RunFileHandler(DecodeToText, Options(options), input.c_str()).status, FileStatus::Ok);
    return ReadFileText(folder.path / "movie.txt");
}

TEST(DecodeToText, ExampleGivesTheDocumentedText) {
    TempFolder folder;
    EXPECT_EQ(TextOf(folder, ExampleSup()), Crlf(";movie.sup\n"
                                                 "FrameRate=25\n"
                                                 "Palette=3210\n"
                                                 "Alpha=FFF0\n"
                                                 "{250}{300}{movie_000001.bmp}\n"
                                                 "{300}{350}{movie_000002.bmp}\n"
                                                 "\n"));
    EXPECT_FALSE(fs::exists(folder.path / "movie_000001.bmp"));  // only with -bitmap
}

TEST(DecodeToText, RateOptionsShowInTheHeadAndTheFrames) {
    const struct {
        std::vector<std::string> options;
        const char* text;
    } cases[] = {
        {{}, ";movie.sup\nFrameRate=25\n{250}{300}{movie_000001.bmp}\n\n"},
        {{"ntsc", "fr:30"}, ";movie.sup\nFrameRate=29.97\n{300}{360}{movie_000001.bmp}\n\n"},
        {{"pal", "ntsc"}, ";movie.sup\nFrameRate=25\n{250}{300}{movie_000001.bmp}\n\n"},
        {{"fr:0"}, ";movie.sup\nFrameRate=25\n{250}{300}{movie_000001.bmp}\n\n"},
        {{"fr:abc"}, ";movie.sup\nFrameRate=25\n{250}{300}{movie_000001.bmp}\n\n"},
        // 900000 / 3754 = 239.7; 180224 / 3754 = 48.0
        {{"FR:23.976"}, ";movie.sup\nFrameRate=23.976\n{240}{288}{movie_000001.bmp}\n\n"},
        // Above 90000 fps the rate is held at 90000: one tick a frame.
        {{"fr:500000"}, ";movie.sup\nFrameRate=90000\n{900000}{1080224}{movie_000001.bmp}\n\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const Bytes sup = BuildSupBlock(ShowHideBlock(900000, 0, 0, 0, 9, 0, 2, 176));
        EXPECT_EQ(TextOf(folder, sup, c.options), Crlf(c.text)) << c.options.size();
    }
}

TEST(DecodeToText, PaletteAndAlphaLinesOnlyWhenTheyChange) {
    TempFolder folder;
    const Bytes sup = BuildSup({ShowHideBlock(0, 0, 0, 0, 9, 0, 2, 25), ShowHideBlock(90000, 0, 0, 0, 9, 0, 2, 25),
                                ShowHideBlock(180000, 0x1234, 0, 0, 9, 0, 2, 25),
                                ShowHideBlock(270000, 0x1234, 0xFFF0, 0, 9, 0, 2, 25),
                                ShowHideBlock(360000, 0, 0xFFF0, 0, 9, 0, 2, 25)});
    EXPECT_EQ(TextOf(folder, sup), Crlf(";movie.sup\nFrameRate=25\n"
                                        "{0}{7}{movie_000001.bmp}\n"
                                        "{25}{32}{movie_000002.bmp}\n"
                                        "Palette=1234\n{50}{57}{movie_000003.bmp}\n"
                                        "Alpha=FFF0\n{75}{82}{movie_000004.bmp}\n"
                                        "Palette=0000\n{100}{107}{movie_000005.bmp}\n\n"));
}

// A block like ShowHideBlock whose show comes with the forced start command.
FixtureBlock ForcedBlock(std::uint32_t startTime) {
    FixtureBlock block = ShowHideBlock(startTime, 0x3210, 0xFFF0, 0, 9, 0, 2, 25);
    block.sequences[0].commands[0] = 0x00;
    return block;
}

TEST(DecodeToText, ForcedLinesOnlyWhereTheFlagChanges) {
    TempFolder folder;
    const Bytes sup = BuildSup({ShowHideBlock(0, 0x3210, 0xFFF0, 0, 9, 0, 2, 25), ForcedBlock(90000),
                                ForcedBlock(180000), ShowHideBlock(270000, 0x3210, 0xFFF0, 0, 9, 0, 2, 25)});
    EXPECT_EQ(TextOf(folder, sup), Crlf(";movie.sup\nFrameRate=25\nPalette=3210\nAlpha=FFF0\n"
                                        "{0}{7}{movie_000001.bmp}\n"
                                        "Forced=1\n{25}{32}{movie_000002.bmp}\n"
                                        "{50}{57}{movie_000003.bmp}\n"
                                        "Forced=0\n{75}{82}{movie_000004.bmp}\n\n"));
}

TEST(DecodeToText, EndFrameWithoutHideOrShowHeader) {
    TempFolder folder;
    FixtureBlock showOnly = ShowHideBlock(900000, 0, 0, 0, 9, 0, 2, 0);
    showOnly.sequences.pop_back();
    FixtureBlock hideOnly = ShowHideBlock(900000, 0, 0, 0, 9, 0, 2, 0);
    FixtureSequence hide;
    hide.delayWord = 176;
    hide.commands = HideCommand();
    hideOnly.sequences = {hide};
    // Without a hide header the end is 0; without a show header it is
    // 2 * from + 50. The hide-only block has no alpha command: 0xFFF0.
    EXPECT_EQ(TextOf(folder, BuildSup({showOnly, hideOnly})),
              Crlf(";movie.sup\nFrameRate=25\n{250}{0}{movie_000001.bmp}\n"
                   "Alpha=FFF0\n{250}{550}{movie_000002.bmp}\n\n"));
}

// A block at `startTime` whose sequences are shows and stops at the given
// delay words (true for a show).
FixtureBlock ShowsAndStops(std::uint32_t startTime, const std::vector<std::pair<std::uint16_t, bool>>& sequences) {
    FixtureBlock block = ShowHideBlock(startTime, 0, 0, 0, 9, 0, 2, 0);
    block.sequences.clear();
    for (const auto& [delayWord, show] : sequences) {
        FixtureSequence sequence;
        sequence.delayWord = delayWord;
        sequence.commands = show ? ShowCommand() : HideCommand();
        block.sequences.push_back(sequence);
    }
    return block;
}

// The line runs from the block's frame for as long as a player shows the
// picture: from its first show to the first stop after it. Delay words 50,
// 100 and 150 are 14, 28 and 43 frames at 25.
TEST(DecodeToText, EndFrameIsThePlayersStopAfterTheFirstShow) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint16_t, bool>> sequences;
        const char* line;
    } cases[] = {
        // Shown at 1.000 s, shown again 0.569 s later, stopped 1.707 s after
        // the first show: on screen until 2.707 s (it was {25}{54}).
        {"shown twice", {{0, true}, {50, true}, {150, false}}, "{25}{68}"},
        {"stopped twice", {{0, true}, {50, false}, {150, false}}, "{25}{39}"},
        {"shown again after the stop", {{0, true}, {50, false}, {100, true}}, "{25}{39}"},
        {"a stop before a later show", {{0, false}, {50, true}, {150, false}}, "{25}{54}"},
        {"one show and one stop", {{50, true}, {150, false}}, "{25}{54}"},
        // No stop after the show: no player time, the reckoning of the last
        // show and hide headers stays (to = hide + from - show, mod 2^32).
        {"only a stop before the show", {{50, false}, {100, true}}, "{25}{11}"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        EXPECT_EQ(TextOf(folder, BuildSupBlock(ShowsAndStops(90000, c.sequences))),
                  Crlf(std::string(";movie.sup\nFrameRate=25\nAlpha=FFF0\n") + c.line + "{movie_000001.bmp}\n\n"))
            << c.what;
    }
}

TEST(DecodeToText, StartTimesOverTheWholeUnsignedRange) {
    TempFolder folder;
    FixtureBlock last = ShowHideBlock(0xFFFFFFFFu, 0, 0, 0, 9, 0, 2, 0);
    last.sequences.pop_back();  // show only: the end frame wraps to 0
    FixtureBlock half = ShowHideBlock(1800, 0, 0, 0, 9, 0, 2, 0);
    half.sequences.pop_back();
    EXPECT_EQ(TextOf(folder, BuildSup({last, half})),
              Crlf(";movie.sup\nFrameRate=25\n{1193046}{0}{movie_000001.bmp}\n{1}{0}{movie_000002.bmp}\n\n"));
}

// Bytes that are not all blocks: what is decoded stays as it was, and the
// first byte that is not part of a block is reported.
TEST(DecodeToText, ForeignAndTruncatedBytesAreReportedWithTheirOffset) {
    const Bytes first = BuildSupBlock(ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    const Bytes second = BuildSupBlock(ShowHideBlock(1080000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    const std::string n = std::to_string(first.size());
    const Bytes text = {'{', '1', '}', '{', '2', '}', 'H', 'i', '\r', '\n'};
    const std::string head = ";movie.sup\nFrameRate=25\n";
    const std::string one = head + "Palette=3210\nAlpha=FFF0\n{250}{300}{movie_000001.bmp}\n";
    const std::string two = one + "{300}{350}{movie_000002.bmp}\n";
    const struct {
        Bytes sup;
        std::string text;     // without the closing empty line
        std::string problem;  // before ` in "<path>"`; empty when there is none
    } cases[] = {
        {Join({first, second}), two, ""},
        {Join({first, text, second}), one, "foreign data at byte " + n},
        {Join({first, second, {0}}), two, "foreign data at byte " + std::to_string(2 * first.size())},
        {Join({first, {'S'}}), one, "foreign data at byte " + n},
        {Join({first, {'S', 'P'}}), one + "Palette=0000\n{0}{0}{movie_000002.bmp}\n", "truncated block at byte " + n},
        {Join({first, Bytes(second.begin(), second.end() - 1)}), two, "truncated block at byte " + n},
        {Bytes(first.begin(), first.begin() + 30), head + "Palette=3210\nAlpha=FFF0\n{250}{0}{movie_000001.bmp}\n",
         "truncated block at byte 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        TempFolder folder;
        const fs::path input = folder.path / "movie.sup";
        WriteFileBytes(input, c.sup);
        const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str());
        EXPECT_EQ(ReadFileText(folder.path / "movie.txt"), Crlf(c.text + "\n"));
        if (c.problem.empty()) {
            EXPECT_EQ(outcome.status, FileStatus::Ok);
            EXPECT_TRUE(outcome.problems.empty());
        } else {
            EXPECT_EQ(outcome.status, FileStatus::Problem);
            EXPECT_EQ(outcome.problems, std::vector<std::string>{c.problem + " in \"" + input.string() + "\""});
        }
    }
}

// An empty file and one that is not a stream hold no subtitles: the kind
// is named and no text is written.
TEST(DecodeToText, EmptyAndForeignInputWriteNothing) {
    const struct {
        Bytes bytes;
        std::string kind;
    } cases[] = {
        {{}, "is empty: it holds no subtitles"},
        {{'{', '1', '}', '{', '2', '}', 'H', 'i', '\n'}, "is plain text, not a subtitle stream"},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, "is a PNG picture, not a subtitle stream"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0}, "is not a subtitle stream: it does not begin with a block (\"SP\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TempFolder folder;
        const fs::path input = folder.path / "movie.sup";
        WriteFileBytes(input, c.bytes);
        const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str());
        EXPECT_EQ(outcome.status, FileStatus::Problem);
        EXPECT_EQ(outcome.problems, std::vector<std::string>{"\"" + input.string() + "\" " + c.kind});
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), {}), 1);
    }
}

TEST(DecodeToText, NeverOverwritesAnExistingText) {
    TempFolder folder;
    const fs::path input = folder.path / "movie.sup";
    WriteFileBytes(input, ExampleSup());
    WriteFileBytes(folder.path / "movie.txt", {'k', 'e', 'e', 'p'});
    WriteFileBytes(folder.path / "movie.01.txt", {'k', 'e', 'e', 'p'});
    fs::create_directory(folder.path / "movie.02.txt");

    const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Ok);
    EXPECT_EQ(outcome.notes, std::vector<std::string>{"\"" + (folder.path / "movie.txt").string() +
                                                      "\" is kept: the output is \"" +
                                                      (folder.path / "movie.03.txt").string() + "\""});
    EXPECT_EQ(ReadFileText(folder.path / "movie.txt"), "keep");
    EXPECT_EQ(ReadFileText(folder.path / "movie.01.txt"), "keep");
    EXPECT_EQ(ReadFileText(folder.path / "movie.03.txt"),
              Crlf(";movie.sup\nFrameRate=25\nPalette=3210\nAlpha=FFF0\n"
                   "{250}{300}{movie.03_000001.bmp}\n{300}{350}{movie.03_000002.bmp}\n\n"));
    EXPECT_TRUE(fs::exists(folder.path / "movie.03_000002.bmp"));
}

// The text's name is the input's: refused, and nothing written.
TEST(DecodeToText, InputNamedTxtIsNotOverwritten) {
    TempFolder folder;
    const fs::path input = folder.path / "movie.txt";
    WriteFileBytes(input, ExampleSup());
    const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Failed);
    EXPECT_EQ(outcome.problems,
              std::vector<std::string>{"\"" + input.string() + "\" is an input of this run: it is not written over"});
    EXPECT_EQ(ReadFileBytes(input), ExampleSup());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(DecodeToText, BitmapsHoldEachBlocksPicture) {
    TempFolder folder;
    FixtureBlock block = ShowHideBlock(0, 0x3210, 0xFFF0, 100, 109, 20, 22, 25);
    // Line 0: 3 pixels of index 1 (1101), then the end-of-line code for
    // index 2 (fourteen 0 bits, 10) and 4 fill bits. Line 2: the end-of-line
    // code for index 3. Line 1 (odd field): the end-of-line code for index 0.
    block.evenField = {0xD0, 0x00, 0x20, 0x00, 0x03};
    block.oddField = {0x00, 0x00};
    TextOf(folder, BuildSupBlock(block), {"bitmap"});
    const Bytes file = ReadFileBytes(folder.path / "movie_000001.bmp");
    ASSERT_EQ(file.size(), 1114u);
    const Bytes palette(file.begin() + 54, file.begin() + 70);
    EXPECT_EQ(palette, (Bytes{0, 0, 0, 0, 100, 100, 100, 0, 170, 170, 170, 0, 255, 255, 255, 0}));
    // Rows are stored bottom-up with a stride of 12.
    const Bytes bottom(file.begin() + 1078, file.begin() + 1078 + 10);
    const Bytes middle(file.begin() + 1090, file.begin() + 1090 + 10);
    const Bytes top(file.begin() + 1102, file.begin() + 1102 + 10);
    EXPECT_EQ(top, (Bytes{1, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(middle, Bytes(10, 0));
    EXPECT_EQ(bottom, Bytes(10, 3));
}

TEST(DecodeToText, LongPathsWork) {
    TempFolder folder;
    fs::path deep = folder.path;
    for (int i = 0; i < 8; ++i) deep /= std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const fs::path input = deep / "movie.sup";
    WriteFileBytes(input, ExampleSup());
    ASSERT_GT(input.string().size(), 300u);
    EXPECT_EQ(ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str()).status, FileStatus::Ok);
    EXPECT_TRUE(ReadFileText(deep / "movie.txt").ends_with(Crlf("{300}{350}{movie_000002.bmp}\n\n")));
    EXPECT_TRUE(fs::exists(deep / "movie_000002.bmp"));
}

using Problems = std::vector<std::string>;

TEST(DecodeFailure, MissingInputOrDirectoryIsAProblemAndMakesNoText) {
    TempFolder folder;
    fs::create_directory(folder.path / "folder.sup");
    for (const char* name : {"missing.sup", "folder.sup"}) {
        const fs::path input = folder.path / name;
        const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({}), input.c_str());
        EXPECT_EQ(outcome.status, FileStatus::Problem) << name;
        EXPECT_EQ(outcome.problems, Problems{"cannot open \"" + input.string() + "\""});
    }
    EXPECT_FALSE(fs::exists(folder.path / "missing.txt"));
    EXPECT_FALSE(fs::exists(folder.path / "folder.txt"));
}

TEST(DecodeFailure, UnreadableInputIsAProblem) {
    TempFolder folder;
    const fs::path input = folder.path / "locked.sup";
    WriteFileBytes(input, ExampleSup());
    fs::permissions(input, fs::perms::none);
    if (!ReadFileText(input).empty()) GTEST_SKIP() << "file permissions do not stop this user from reading";
    EXPECT_EQ(ostrel::RunFileHandler(DecodeToText, Options({}), input.c_str()).status, FileStatus::Problem);
    EXPECT_FALSE(fs::exists(folder.path / "locked.txt"));
}

// Something of a bitmap's name that is no picture is kept: the bitmap
// takes the next free name, and the text names it so.
TEST(DecodeFailure, ABitmapNameTakenByAFolderGivesTheNextFreeName) {
    TempFolder folder;
    fs::create_directory(folder.path / "movie_000001.bmp");
    const fs::path input = folder.path / "movie.sup";
    WriteFileBytes(input, ExampleSup());
    const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({"bitmap"}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Ok);
    EXPECT_EQ(outcome.notes.size(), 1u);
    EXPECT_TRUE(ReadFileText(folder.path / "movie.txt").ends_with(
        Crlf("{250}{300}{movie_000001.01.bmp}\n{300}{350}{movie_000002.bmp}\n\n")));
    EXPECT_TRUE(fs::is_regular_file(folder.path / "movie_000001.01.bmp"));
    EXPECT_TRUE(fs::is_regular_file(folder.path / "movie_000002.bmp"));
}

TEST(DecodeFailure, TextThatCannotBeCreatedIsAProblem) {
    TempFolder folder;
    // movie.txt is taken, and the next name, .01.txt, is longer than a file
    // name may be.
    const std::string stem(249, 'n');
    const fs::path input = folder.path / (stem + ".sup");
    WriteFileBytes(input, ExampleSup());
    WriteFileBytes(folder.path / (stem + ".txt"), {'k'});
    const FileOutcome outcome = ostrel::RunFileHandler(DecodeToText, Options({}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Problem);
    EXPECT_EQ(outcome.problems,
              Problems{"cannot create \"" + (folder.path / (stem + ".01.txt")).string() + "\": File name too long"});
    EXPECT_EQ(ReadFileText(folder.path / (stem + ".txt")), "k");
}

}  // namespace
}  // namespace ostrel
