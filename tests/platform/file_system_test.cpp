// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and the path questions, and the reasons failures give.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;

// With a limit of 5 the five-byte file is read and replaces the two bytes already in the vector.
// With a limit of 4 the read fails with "File too large" and leaves the vector empty rather than
// holding part of the file.
TEST(FileSystemTest, ABoundedReadRefusesALargerFileUnread) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "source.txt").string();
    fixture::WriteFileBytes(path, {'1', '2', '3', '4', '5'});
    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_TRUE(ReadWholeFile(path, 5, &bytes).ok);
    EXPECT_EQ(bytes.size(), 5u);
    const IoStatus larger = ReadWholeFile(path, 4, &bytes);
    EXPECT_FALSE(larger.ok);
    EXPECT_EQ(larger.reason, "File too large");
    EXPECT_TRUE(bytes.empty());
}

// The reasons are the system's own error texts, and a failed read empties the output vector even
// if it held bytes before.
TEST(FileSystemTest, FailuresGiveTheSystemsReasonAndLeaveNothing) {
    fixture::TempFolder folder;
    std::vector<std::uint8_t> bytes{1, 2};
    const IoStatus missing = ReadWholeFile((folder.path / "none.sup").string(), &bytes);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(folder.path.string(), &bytes).reason, "Is a directory");
}

TEST(FileSystemTest, PathQuestions) {
    fixture::TempFolder folder;
    const fs::path file = folder.path / "a.sup";
    fixture::WriteFileBytes(file, {0});
    // A hard link gives IsSameFile two names for one file. A symlink to a missing target shows
    // that PathIsTaken counts the link itself.
    fs::create_hard_link(file, folder.path / "b.sup");
    fs::create_symlink(folder.path / "gone", folder.path / "dangling");

    EXPECT_TRUE(IsSameFile(file.string(), (folder.path / "b.sup").string()));
    EXPECT_TRUE(IsSameFile(file.string(), (folder.path / "." / "a.sup").string()));
    EXPECT_FALSE(IsSameFile(file.string(), (folder.path / "none").string()));
    EXPECT_TRUE(PathIsTaken((folder.path / "dangling").string()));
    EXPECT_FALSE(PathIsTaken((folder.path / "none").string()));
    EXPECT_TRUE(IsFolder(folder.path.string()));
    EXPECT_FALSE(IsFolder(file.string()));
    // /dev/null is a character device, so it counts, while a regular file and a folder do not.
    EXPECT_TRUE(IsDeviceOrPipe("/dev/null"));
    EXPECT_FALSE(IsDeviceOrPipe(file.string()));
    EXPECT_FALSE(IsDeviceOrPipe(folder.path.string()));
}

TEST(FileSystemTest, EnvironmentValues) {
    setenv("OSTREL_TEST_VALUE", "x y", 1);
    EXPECT_EQ(EnvironmentValue("OSTREL_TEST_VALUE"), "x y");
    // Once the variable is unset, its value reads as an empty string.
    unsetenv("OSTREL_TEST_VALUE");
    EXPECT_EQ(EnvironmentValue("OSTREL_TEST_VALUE"), "");
}

}  // namespace
}  // namespace ostrel::platform
