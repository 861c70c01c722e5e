// SPDX-License-Identifier: GPL-3.0-or-later
// Text output files: line ends written as carriage return and line feed,
// replacement of older files, and reporting of lost output through the gate.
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

// A run of one input in `folder` whose text outputs are made again over
// older files.
struct TextRun {
    explicit TextRun(const TempFolder& folder) : input((folder.path / "in.sup").string()) {
        fixture::WriteFileBytes(input, {'S', 'P'});
        StartRun(&gate, &options, {input}, {});
        StartInput(&gate, input);
    }
    bool Create(TextOutputFile* file, const std::string& path) {
        return CreateTextOutput(file, &gate, DerivedRequest(input, path, OutputUse::Regenerated, nullptr), &outcome);
    }
    void Place() { PlaceOutputs(&gate, &outcome); }

    std::string input;
    OptionList options;
    OutputGate gate;
    FileOutcome outcome;
};

TEST(TextOutputTest, EveryLineFeedBecomesCarriageReturnLineFeed) {
    TempFolder folder;
    TextRun run(folder);
    const std::string path = (folder.path / "out.txt").string();
    TextOutputFile file;
    ASSERT_TRUE(run.Create(&file, path));
    TextWrite(&file, "\nfirst\nsecond");
    TextWrite(&file, "");
    TextPrintf(&file, "|%s=%04X|%d\n\n", "Palette", 0x1F, -3);
    TextWrite(&file, std::string("nul\0byte\n", 9));
    EXPECT_TRUE(CloseTextOutput(&file));
    run.Place();
    EXPECT_EQ(ReadFileText(path), "\r\nfirst\r\nsecond|Palette=001F|-3\r\n\r\nnul\0byte\r\n"s);
}

TEST(TextOutputTest, LongFormattedTextIsWrittenWholeOverAnOlderFile) {
    TempFolder folder;
    TextRun run(folder);
    const std::string path = (folder.path / "long.txt").string();
    fixture::WriteFileBytes(path, std::vector<std::uint8_t>(20000, 'x'));
    const std::string word(5000, 'w');
    TextOutputFile file;
    ASSERT_TRUE(run.Create(&file, path));
    TextPrintf(&file, "%s\n%s", word.c_str(), word.c_str());
    ASSERT_TRUE(CloseTextOutput(&file));
    run.Place();
    EXPECT_EQ(ReadFileText(path), word + "\r\n" + word);
}

// Text is written at each flush, once, and the name appears only when the
// input's outputs are placed; a file left open is closed when destroyed.
TEST(TextOutputTest, TextReachesTheFileAtEachFlushAndItsNameAtTheEnd) {
    TempFolder folder;
    TextRun run(folder);
    const std::string path = (folder.path / "flushed.txt").string();
    {
        TextOutputFile file;
        ASSERT_TRUE(run.Create(&file, path));
        TextWrite(&file, "block 1\n");
        EXPECT_EQ(file.output->staged.size, 0);
        FlushTextOutput(&file);
        EXPECT_EQ(file.output->staged.size, 9);
        TextPrintf(&file, "block %d\n", 2);
        FlushTextOutput(&file);
        FlushTextOutput(&file);
        EXPECT_EQ(file.output->staged.size, 18);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    run.Place();
    EXPECT_EQ(ReadFileText(path), "block 1\r\nblock 2\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
}

TEST(TextOutputTest, FileThatCannotBeCreatedIsReportedAndIgnored) {
    TempFolder folder;
    TextRun run(folder);
    const std::string path = (folder.path / "missing" / "out.txt").string();
    TextOutputFile file;
    EXPECT_FALSE(run.Create(&file, path));
    TextWrite(&file, "lost\n");
    TextPrintf(&file, "%d\n", 1);
    FlushTextOutput(&file);
    EXPECT_FALSE(CloseTextOutput(&file));
    EXPECT_EQ(run.outcome.problems,
              std::vector<std::string>{"cannot create \"" + path + "\": No such file or directory"});
    EXPECT_FALSE(std::filesystem::exists(path));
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

// Output lost is reported when the input's outputs are placed, and an older
// file of the name stays as it was: nothing half-written is left.
TEST_F(TextOutputLimitTest, OutputLostIsReportedAndTheOlderFileSurvives) {
    TempFolder folder;
    TextRun run(folder);
    const std::string path = (folder.path / "old.txt").string();
    fixture::WriteFileBytes(path, {'o', 'l', 'd'});
    TextOutputFile file;
    ASSERT_TRUE(run.Create(&file, path));
    TextWrite(&file, "fits\n");
    FlushTextOutput(&file);
    TextWrite(&file, "this line never reaches the disk\n");
    EXPECT_FALSE(CloseTextOutput(&file));
    run.Place();
    EXPECT_EQ(run.outcome.problems, std::vector<std::string>{"cannot write \"" + path + "\": File too large"});
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
}

// A name that is not a regular file (a pipe, a folder) is not written to:
// the text takes the next free name, and a pipe without a reader does not
// stall the program.
TEST(TextOutputTest, OnlyRegularFilesAreCreated) {
    TempFolder folder;
    TextRun run(folder);
    const std::string pipe = (folder.path / "pipe.txt").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    TextOutputFile file;
    const OutputRequest request = DerivedRequest(run.input, pipe, OutputUse::Regenerated, nullptr);
    OutputFile* output = CreateOutput(&run.gate, request, &run.outcome);
    ASSERT_NE(output, nullptr) << "a pipe of the name is kept: the next free name is taken";
    EXPECT_NE(output->path, pipe);
    const std::string sub = (folder.path / "sub").string();
    std::filesystem::create_directory(sub);
    ASSERT_TRUE(run.Create(&file, sub));
    EXPECT_EQ(TextOutputPath(file), sub + ".01");
}

}  // namespace
}  // namespace ostrel
