// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the buffered big-endian DataFile: byte order, reads past the end,
// opening rules, seeking, and agreement with the file across window and
// write-buffer boundaries.
#include "supkit/data_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own under the system's temporary folder, removed afterwards.
class DataFileTest : public ::testing::Test {
protected:
    // A random number in the folder name keeps separate runs from sharing files, and
    // create_directories throws on failure, which ends the test before any file is used.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("ostrel_data_file_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // PathOf("") gives the folder itself with a trailing separator, which the directory test
    // relies on.
    std::string PathOf(const char* name) const { return (folder_ / name).string(); }
    // Writes the bytes as a new file, replacing any file of that name, and returns its path. The
    // stream closes when Make returns, before the caller opens the file.
    std::string Make(const char* name, const Bytes& bytes) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return PathOf(name);
    }
    // Reads the whole file as it stands on disk, without going through DataFile's buffers.
    Bytes Contents(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path folder_;
};

// Adding i / 251 to 7 * i makes any two bytes 256 apart differ, so a read from an offset that is
// wrong by a multiple of 256 still shows up.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST_F(DataFileTest, WordsAreBigEndianAndWritesKeepTheLowBits) {
    const std::string path = PathOf("words.sup");
    {
        DataFile file;
        OpenDataFile(&file, path.c_str(), OfWrite);
        ASSERT_TRUE(IsDataFileOpen(&file));
        // Words are stored big-endian and only their low 16 bits are kept: 0x12345 is written as
        // 23 45. WriteByte keeps the low 8 bits, so 0x1FF is written as FF.
        WriteWord(&file, 0x1234);
        WriteWord(&file, 0x12345);
        WriteByte(&file, 0x1FF);
        const std::uint32_t stamp = 10000;
        // WriteBytes copies memory as is, so 10000 comes out as 10 27 00 00, which is a
        // little-endian host's order.
        WriteBytes(&file, &stamp, sizeof stamp);
    }  // the destructor flushes and closes
    EXPECT_EQ(Contents(path), (Bytes{0x12, 0x34, 0x23, 0x45, 0xFF, 0x10, 0x27, 0x00, 0x00}));

    DataFile file;
    OpenDataFile(&file, path.c_str(), OfRead);
    EXPECT_EQ(ReadWord(&file), 0x1234);
    EXPECT_EQ(ReadWord(&file), 0x2345);
    EXPECT_EQ(ReadByte(&file), 0xFF);
    std::uint32_t stamp = 0;
    EXPECT_EQ(ReadBytes(&file, &stamp, sizeof stamp), 4u);
    EXPECT_EQ(stamp, 10000u);
}

TEST_F(DataFileTest, ReadsPastTheEndGiveZerosAndStopAtTheEnd) {
    const std::string path = Make("short.sup", {0x53});
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfRead);
    // The file holds only one byte, so the word's low byte is filled with zero and the position
    // advances by one, not two.
    EXPECT_EQ(ReadWord(&file), 0x5300);
    // Offset 0 from origin 1, the current position, reports the position without moving it.
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 1);
    EXPECT_EQ(ReadByte(&file), 0);

    std::uint8_t buffer[4] = {9, 9, 9, 9};
    SeekDataFile(&file, 0, 0);
    // ReadBytes returns the number of bytes actually read, here 1, and zero-fills the rest of the
    // buffer over the 9s.
    EXPECT_EQ(ReadBytes(&file, buffer, 4), 1u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x53, 0, 0, 0}));
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 1);

    // Beyond the end nothing is supplied and the position stays.
    EXPECT_EQ(SeekDataFile(&file, 100, 0), 100);
    EXPECT_EQ(ReadWord(&file), 0);
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 100);
}

TEST_F(DataFileTest, NotOpenOrMissingFileTransfersNothing) {
    DataFile file;
    // A missing file opened for reading reports CannotOpen and is not created.
    EXPECT_EQ(OpenDataFile(&file, PathOf("missing.sup").c_str(), OfRead), DataFileStatus::CannotOpen);
    EXPECT_FALSE(IsDataFileOpen(&file));
    EXPECT_FALSE(fs::exists(PathOf("missing.sup")));
    // On a file that is not open, reads give zero, ReadBytes reports 0 and leaves the buffer
    // untouched, a seek returns 0 and a write is ignored.
    EXPECT_EQ(ReadWord(&file), 0);
    EXPECT_EQ(ReadByte(&file), 0);
    std::uint8_t buffer[2] = {7, 7};
    EXPECT_EQ(ReadBytes(&file, buffer, 2), 0u);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(SeekDataFile(&file, 5, 0), 0);
    WriteWord(&file, 0x1234);
    // Closing a file that is not open reports Ok, both the first and the second time.
    EXPECT_EQ(CloseDataFile(&file), DataFileStatus::Ok);
    EXPECT_EQ(CloseDataFile(&file), DataFileStatus::Ok);

    // Every call accepts a null DataFile: reads and sizes give 0, writes do nothing, opening fails
    // and closing succeeds.
    EXPECT_EQ(ReadWord(nullptr), 0);
    EXPECT_EQ(SeekDataFile(nullptr, 0, 1), 0);
    EXPECT_EQ(DataFileSize(nullptr), 0);
    WriteBytes(nullptr, buffer, 2);
    EXPECT_EQ(OpenDataFile(nullptr, PathOf("x.sup").c_str(), OfWrite), DataFileStatus::CannotOpen);
    EXPECT_EQ(CloseDataFile(nullptr), DataFileStatus::Ok);
    EXPECT_FALSE(IsDataFileOpen(nullptr));
}

TEST_F(DataFileTest, DirectoryDoesNotOpenForReading) {
    DataFile file;
    // This path names the test folder, and a directory must not count as open.
    OpenDataFile(&file, PathOf("").c_str(), OfRead);
    EXPECT_FALSE(IsDataFileOpen(&file));
}

// A FIFO without a writer would block a plain open: it must be refused at once.
TEST_F(DataFileTest, FifoIsRefusedWithoutBlocking) {
    const std::string fifo = PathOf("pipe.sup");
    // The single quotes let mkfifo receive the path as one argument.
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    ASSERT_TRUE(fs::is_fifo(fifo));
    // Each of the three modes must refuse the FIFO, and a read afterwards must return zero.
    for (std::int32_t mode : {OfRead, OfWrite, OfReadWrite}) {
        DataFile file;
        OpenDataFile(&file, fifo.c_str(), mode);
        EXPECT_FALSE(IsDataFileOpen(&file)) << "mode " << mode;
        EXPECT_EQ(ReadWord(&file), 0);
    }
    // The FIFO still exists afterwards, so the refused open for writing did not replace it.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(DataFileTest, WritingCreatesAMissingFileAndTruncatesAnExistingOne) {
    const std::string created = PathOf("new.sup");
    DataFile file;
    // Opening a missing path with OfWrite creates an empty file.
    ASSERT_EQ(OpenDataFile(&file, created.c_str(), OfWrite), DataFileStatus::Ok);
    ASSERT_TRUE(IsDataFileOpen(&file));
    EXPECT_EQ(CloseDataFile(&file), DataFileStatus::Ok);
    EXPECT_TRUE(fs::exists(created));
    EXPECT_EQ(fs::file_size(created), 0u);

    // Both writing modes truncate: the two written bytes replace the ten 0xAA bytes, and the
    // position starts at 0.
    for (std::int32_t mode : {OfWrite, OfReadWrite}) {
        const std::string old = Make("old.sup", Bytes(10, 0xAA));
        OpenDataFile(&file, old.c_str(), mode);
        EXPECT_EQ(SeekDataFile(&file, 0, 1), 0);
        WriteWord(&file, 0x5350);
        CloseDataFile(&file);
        EXPECT_EQ(Contents(old), (Bytes{0x53, 0x50})) << "mode " << mode;
    }
}

// A write the file system refuses (here: past the process's file size
// limit, in a child process of its own) is lost, and closing says so; the
// next opening starts clean.
TEST_F(DataFileTest, ClosingReportsALostWrite) {
    const std::string path = PathOf("limited.sup");
    // fork runs the size-limited write in a child, so the file size limit and the ignored signal
    // never affect the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of terminating
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 100 bytes, well below the 1000 bytes written.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        DataFile file;
        // Each failing step exits with its own code, 1 to 4, which the parent reads back through
        // WEXITSTATUS. _exit skips the exit handlers and stream flushing of the forked copy of the
        // test process.
        if (OpenDataFile(&file, path.c_str(), OfWrite) != DataFileStatus::Ok) _exit(1);
        const Bytes bytes = Pattern(1000);
        WriteBytes(&file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (CloseDataFile(&file) != DataFileStatus::WriteLost) _exit(2);
        // Reopening truncates the file and must report Ok, so no lost-write state carries over
        // from the last close.
        if (OpenDataFile(&file, path.c_str(), OfWrite) != DataFileStatus::Ok) _exit(3);
        WriteBytes(&file, bytes.data(), 10);
        _exit(CloseDataFile(&file) == DataFileStatus::Ok ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Only the 10 bytes of the second write remain in the file.
    EXPECT_EQ(Contents(path), Bytes(Pattern(10)));
}

TEST_F(DataFileTest, ReopeningClosesAndFlushesTheFirstFile) {
    const std::string first = PathOf("first.sup");
    const std::string second = Make("second.sup", {1, 2});
    DataFile file;
    OpenDataFile(&file, first.c_str(), OfWrite);
    WriteByte(&file, 0x42);
    // Opening a second file on the same DataFile without closing it first must write the buffered
    // 0x42 to the first file.
    OpenDataFile(&file, second.c_str(), OfRead);
    EXPECT_EQ(Contents(first), Bytes{0x42});
    EXPECT_EQ(ReadWord(&file), 0x0102);
}

TEST_F(DataFileTest, SeekReportsPositionsAndRefusesNegativeOnes) {
    const std::string path = Make("seek.sup", Pattern(50));
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfRead);
    // Origin 1 is the current position, which is 2 after one word; origin 2 counts from the end,
    // so -10 gives 50 - 10 = 40.
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 0);
    ReadWord(&file);
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 2);
    EXPECT_EQ(SeekDataFile(&file, -10, 2), 40);
    // 40 - 41 would be negative, so -1 is returned; a negative offset from the start and the
    // unknown origin 7 fail the same way, and the later check shows the position stays at 40.
    EXPECT_EQ(SeekDataFile(&file, -41, 1), -1);
    EXPECT_EQ(SeekDataFile(&file, -1, 0), -1);
    EXPECT_EQ(SeekDataFile(&file, 0, 7), -1);
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 40);
    EXPECT_EQ(ReadByte(&file), Pattern(50)[40]);
    // DataFileSize reports the file's length whatever the position is.
    EXPECT_EQ(DataFileSize(&file), 50);
}

TEST_F(DataFileTest, ReadsAgreeWithTheFileAcrossWindows) {
    const Bytes expected = Pattern(200000);
    const std::string path = Make("large.sup", expected);
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfRead);
    // Reading all 200000 bytes one word at a time crosses every buffer refill, and each word's
    // high byte must be the earlier byte in the file.
    for (std::size_t i = 0; i < expected.size(); i += 2) {
        const std::uint16_t word = ReadWord(&file);
        ASSERT_EQ(word >> 8, expected[i]) << "at " << i;
        ASSERT_EQ(word & 0xFF, expected[i + 1]) << "at " << i;
    }

    // Runs that straddle a window boundary, and one larger than a window.
    Bytes run(70000);
    SeekDataFile(&file, 65530, 0);
    // Reads bytes 65530 to 65541 in one call.
    EXPECT_EQ(ReadBytes(&file, run.data(), 12), 12u);
    EXPECT_TRUE(std::equal(run.begin(), run.begin() + 12, expected.begin() + 65530));
    SeekDataFile(&file, 150000, 0);
    // Only 50000 bytes remain after 150000, so 50000 is returned, the other 20000 bytes of the run
    // are zero-filled and the position stops at 200000.
    EXPECT_EQ(ReadBytes(&file, run.data(), 70000), 50000u);
    EXPECT_TRUE(std::equal(run.begin(), run.begin() + 50000, expected.begin() + 150000));
    EXPECT_TRUE(std::all_of(run.begin() + 50000, run.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(SeekDataFile(&file, 0, 1), 200000);
}

// Random seeks, reads and writes, checked against a byte vector that models the file.
TEST_F(DataFileTest, MixedReadsWritesAndSeeksMatchAModel) {
    const std::string path = PathOf("mixed.sup");
    Bytes model;
    // position models the file's current position in 64 bits so it can be compared with
    // SeekDataFile's result.
    std::int64_t position = 0;
    // With a fixed seed every run takes the same 3000 steps, so a failing step number can be
    // reproduced.
    std::mt19937 random(1234);
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfReadWrite);
    ASSERT_TRUE(IsDataFileOpen(&file));
    for (int step = 0; step < 3000; ++step) {
        // Action 0 seeks, 1 reads, and 2 or 3 write, so about half of the steps are writes.
        const int action = static_cast<int>(random() % 4);
        // About a third of the counts go up to 89999, large enough to cross the buffers, and the
        // rest stay under 40; the expression draws from the generator twice.
        const std::uint32_t count = random() % 3 == 0 ? random() % 90000 : random() % 40;
        if (action == 0) {
            // Targets reach up to 99 bytes past the model's end, so seeks past the end are tried
            // as well.
            const auto target = static_cast<std::int32_t>(random() % (model.size() + 100));
            ASSERT_EQ(SeekDataFile(&file, target, 0), target);
            position = target;
        } else if (action == 1) {
            Bytes got(count, 0xEE);
            const std::uint32_t supplied = ReadBytes(&file, got.data(), count);
            Bytes want(count, 0);
            std::uint32_t available = 0;
            // Only bytes before the model's end count as supplied, and want stays zero beyond them
            // to match the real read's zero-fill.
            for (std::uint32_t i = 0; i < count && position + i < static_cast<std::int64_t>(model.size()); ++i) {
                want[i] = model[position + i];
                ++available;
            }
            ASSERT_EQ(supplied, available) << "step " << step;
            ASSERT_EQ(got, want) << "step " << step;
            position += supplied;
        } else {
            Bytes data(count);
            for (auto& b : data) b = static_cast<std::uint8_t>(random());
            WriteBytes(&file, data.data(), count);
            if (count > 0) {
                const auto end = static_cast<std::size_t>(position) + count;
                // A write that starts past the end grows the model with zeros over the gap, and
                // the file must hold the same zeros.
                if (model.size() < end) model.resize(end, 0);
                std::copy(data.begin(), data.end(), model.begin() + position);
                position += count;
            }
        }
        // After every step, both the position and the size must agree with the model.
        ASSERT_EQ(SeekDataFile(&file, 0, 1), position) << "step " << step;
        ASSERT_EQ(DataFileSize(&file), static_cast<std::int64_t>(model.size())) << "step " << step;
    }
    CloseDataFile(&file);
    // After closing, the bytes on disk must equal the model.
    EXPECT_EQ(Contents(path), model);
}

}  // namespace
}  // namespace ostrel
