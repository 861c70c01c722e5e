// SPDX-License-Identifier: GPL-3.0-or-later
// Text output files: line ends written as carriage return and line feed,
// replacement of older files, and reporting of lost output.
#include "frontend/text_output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>

#include "support/program_run.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using fixture::ReadFileText;
using fixture::TempFolder;

TEST(TextOutputTest, EveryLineFeedBecomesCarriageReturnLineFeed) {
    TempFolder folder;
    const std::string path = (folder.path / "out.txt").string();
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "\nfirst\nsecond");
    TextWrite(&file, "");
    TextPrintf(&file, "|%s=%04X|%d\n\n", "Palette", 0x1F, -3);
    TextWrite(&file, std::string("nul\0byte\n", 9));
    EXPECT_TRUE(CloseTextOutput(&file));
    EXPECT_EQ(file.handle, platform::InvalidFile);
    EXPECT_EQ(ReadFileText(path), "\r\nfirst\r\nsecond|Palette=001F|-3\r\n\r\nnul\0byte\r\n"s);
}

TEST(TextOutputTest, LongFormattedTextIsWrittenWhole) {
    TempFolder folder;
    const std::string path = (folder.path / "long.txt").string();
    const std::string word(5000, 'w');
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextPrintf(&file, "%s\n%s", word.c_str(), word.c_str());
    ASSERT_TRUE(CloseTextOutput(&file));
    EXPECT_EQ(ReadFileText(path), word + "\r\n" + word);
}

TEST(TextOutputTest, CreatingReplacesAnOlderLongerFile) {
    TempFolder folder;
    const std::string path = (folder.path / "old.txt").string();
    fixture::WriteFileBytes(path, std::vector<std::uint8_t>(100, 'x'));
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "new\n");
    ASSERT_TRUE(CloseTextOutput(&file));
    EXPECT_EQ(ReadFileText(path), "new\r\n");
}

TEST(TextOutputTest, FileLeftOpenIsClosedAndKeptWhenDestroyed) {
    TempFolder folder;
    const std::string path = (folder.path / "kept.txt").string();
    {
        TextOutputFile file;
        ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
        TextWrite(&file, "a\n");
    }
    EXPECT_EQ(ReadFileText(path), "a\r\n");
}

TEST(TextOutputTest, FileThatCannotBeCreatedIsReportedAndIgnored) {
    TempFolder folder;
    const std::string path = (folder.path / "missing" / "out.txt").string();
    TextOutputFile file;
    EXPECT_FALSE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "lost\n");
    TextPrintf(&file, "%d\n", 1);
    FlushTextOutput(&file);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(CreateTextOutput(nullptr, path.c_str()));
    EXPECT_FALSE(CreateTextOutput(&file, nullptr));
}

// The file may grow to 8 bytes only (the file size limit, its signal
// ignored): writes beyond fail as on a full disk.
class TextOutputLimitTest : public testing::Test {
protected:
    void SetUp() override {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        rlimit limit = previousLimit;
        limit.rlim_cur = 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit previousLimit{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST_F(TextOutputLimitTest, OutputLostIsReportedAtClose) {
    TempFolder folder;
    const std::string path = (folder.path / "full.txt").string();
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "fits\n");
    FlushTextOutput(&file);
    TextWrite(&file, "this line never reaches the disk\n");
    FlushTextOutput(&file);
    TextWrite(&file, "nor this one\n");
    EXPECT_FALSE(CloseTextOutput(&file));
    EXPECT_EQ(file.handle, platform::InvalidFile);
    EXPECT_EQ(file.reason, "File too large");
    // Nothing half-written is left: neither the name nor the temporary.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// An older file of the name stays as it was until the new text is whole.
TEST_F(TextOutputLimitTest, OlderFileSurvivesAFailedWrite) {
    TempFolder folder;
    const std::string path = (folder.path / "old.txt").string();
    fixture::WriteFileBytes(path, {'o', 'l', 'd'});
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "a text longer than the limit\n");
    EXPECT_FALSE(CloseTextOutput(&file));
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

// Text is written at each flush, once: a program that flushes after every
// block makes one write per block.
TEST(TextOutputTest, TextReachesTheFileAtEachFlush) {
    TempFolder folder;
    const std::string path = (folder.path / "flushed.txt").string();
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    const std::string temporary = file.temporary;
    TextWrite(&file, "block 1\n");
    EXPECT_EQ(ReadFileText(temporary), "");
    FlushTextOutput(&file);
    EXPECT_EQ(ReadFileText(temporary), "block 1\r\n");
    TextPrintf(&file, "block %d\n", 2);
    FlushTextOutput(&file);
    FlushTextOutput(&file);
    EXPECT_EQ(ReadFileText(temporary), "block 1\r\nblock 2\r\n");
    EXPECT_FALSE(std::filesystem::exists(path));  // the name is taken only when the text is whole
    EXPECT_TRUE(CloseTextOutput(&file));
    EXPECT_EQ(ReadFileText(path), "block 1\r\nblock 2\r\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(TextOutputTest, DiscardedTextLeavesNothing) {
    TempFolder folder;
    const std::string path = (folder.path / "dropped.txt").string();
    TextOutputFile file;
    ASSERT_TRUE(CreateTextOutput(&file, path.c_str()));
    TextWrite(&file, "dropped\n");
    FlushTextOutput(&file);
    DiscardTextOutput(&file);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// A name that is not a regular file is not written to, and a pipe without a
// reader does not stall the program.
TEST(TextOutputTest, OnlyRegularFilesAreCreated) {
    TempFolder folder;
    const std::string pipe = (folder.path / "pipe.txt").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    TextOutputFile file;
    EXPECT_FALSE(CreateTextOutput(&file, pipe.c_str()));
    EXPECT_FALSE(CreateTextOutput(&file, folder.path.c_str()));
}

}  // namespace
}  // namespace ostrel
