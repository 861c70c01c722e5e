// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes and the path questions: what a failure leaves
// behind, and the reasons it gives.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileSystemTest, ReadsAndReplacesWholeFiles) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "out.srt").string();
    ASSERT_TRUE(ReplaceFileWhole(path, std::string("first, longer text")).ok);
    ASSERT_TRUE(ReplaceFileWhole(path, std::string("second")).ok);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes).ok);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1)
        << "no temporary file is left beside the output";
}

TEST(FileSystemTest, ABoundedReadRefusesALargerFileUnread) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "source.txt").string();
    ASSERT_TRUE(ReplaceFileWhole(path, std::string("12345")).ok);
    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_TRUE(ReadWholeFile(path, 5, &bytes).ok);
    EXPECT_EQ(bytes.size(), 5u);
    const IoStatus larger = ReadWholeFile(path, 4, &bytes);
    EXPECT_FALSE(larger.ok);
    EXPECT_EQ(larger.reason, "File too large");
    EXPECT_TRUE(bytes.empty());
}

TEST(FileSystemTest, FailuresGiveTheSystemsReasonAndLeaveNothing) {
    fixture::TempFolder folder;
    std::vector<std::uint8_t> bytes{1, 2};
    const IoStatus missing = ReadWholeFile((folder.path / "none.sup").string(), &bytes);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(folder.path.string(), &bytes).reason, "Is a directory");

    const IoStatus unwritable = ReplaceFileWhole((folder.path / "no" / "out.srt").string(), std::string("x"));
    EXPECT_FALSE(unwritable.ok);
    EXPECT_EQ(unwritable.reason, "No such file or directory");
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// A set of files appears together or not at all: when one of them cannot
// be put in place, the ones before it are taken back and no temporary stays.
TEST(FileSystemTest, FilesWrittenTogetherAppearTogetherOrNotAtAll) {
    fixture::TempFolder folder;
    const std::vector<std::uint8_t> sub(3000, 0xBA);
    const std::string index = "# VobSub index file, v7\n";
    const std::span<const std::uint8_t> indexBytes(reinterpret_cast<const std::uint8_t*>(index.data()), index.size());
    const std::string subPath = (folder.path / "movie.sub").string();
    const std::string idxPath = (folder.path / "movie.idx").string();
    const WholeFile both[] = {{subPath, sub}, {idxPath, indexBytes}};
    ASSERT_TRUE(ReplaceFilesTogether(both).ok);
    EXPECT_EQ(fixture::ReadFileBytes(subPath), sub);
    EXPECT_EQ(fixture::ReadFileText(idxPath), index);

    // The index's name is a folder: neither file may appear.
    fixture::TempFolder other;
    fs::create_directory(other.path / "movie.idx");
    const WholeFile blocked[] = {{(other.path / "movie.sub").string(), sub},
                                 {(other.path / "movie.idx").string(), indexBytes}};
    const IoStatus failed = ReplaceFilesTogether(blocked);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, "Is a directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(other.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(other.path / "movie.idx"));
}

// A temporary is made beside the file, whatever the length of the file's
// own name; a name longer than the folder takes is refused at once, and a
// device or folder is never replaced.
TEST(FileSystemTest, TemporariesBesideTheirFiles) {
    fixture::TempFolder folder;
    std::string temporary;
    const std::string longest = (folder.path / std::string(255, 'n')).string();
    ASSERT_TRUE(CreateTemporaryBeside(longest, &temporary).ok);
    EXPECT_EQ(fs::path(temporary).parent_path(), folder.path);
    ASSERT_TRUE(PutFileInPlace(temporary, longest).ok);
    EXPECT_TRUE(fs::is_regular_file(longest));
    EXPECT_FALSE(fs::exists(temporary));

    EXPECT_EQ(CreateTemporaryBeside((folder.path / std::string(256, 'n')).string(), &temporary).reason,
              "File name too long");
    EXPECT_EQ(CreateTemporaryBeside("/dev/null", &temporary).reason, "not a regular file");
    EXPECT_EQ(CreateTemporaryBeside(folder.path.string(), &temporary).reason, "Is a directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(FileSystemTest, PathQuestions) {
    fixture::TempFolder folder;
    const fs::path file = folder.path / "a.sup";
    fixture::WriteFileBytes(file, {0});
    fs::create_hard_link(file, folder.path / "b.sup");
    fs::create_symlink(folder.path / "gone", folder.path / "dangling");

    EXPECT_TRUE(IsSameFile(file.string(), (folder.path / "b.sup").string()));
    EXPECT_TRUE(IsSameFile(file.string(), (folder.path / "." / "a.sup").string()));
    EXPECT_FALSE(IsSameFile(file.string(), (folder.path / "none").string()));
    EXPECT_TRUE(PathIsTaken((folder.path / "dangling").string()));
    EXPECT_FALSE(PathIsTaken((folder.path / "none").string()));
    EXPECT_TRUE(IsFolder(folder.path.string()));
    EXPECT_FALSE(IsFolder(file.string()));
    EXPECT_TRUE(IsDeviceOrPipe("/dev/null"));
    EXPECT_FALSE(IsDeviceOrPipe(file.string()));
    EXPECT_FALSE(IsDeviceOrPipe(folder.path.string()));
}

TEST(FileSystemTest, EnvironmentValues) {
    setenv("OSTREL_TEST_VALUE", "x y", 1);
    EXPECT_EQ(EnvironmentValue("OSTREL_TEST_VALUE"), "x y");
    unsetenv("OSTREL_TEST_VALUE");
    EXPECT_EQ(EnvironmentValue("OSTREL_TEST_VALUE"), "");
}

}  // namespace
}  // namespace ostrel::platform
