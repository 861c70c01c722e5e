// SPDX-License-Identifier: GPL-3.0-or-later
// Staged files: unseen until placed, placed under a free or a replaced
// name, and nothing left behind by a failure or a discard.
#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;

// directory_iterator skips "." and "..", so this counts only real entries, hidden ones included.
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(StagedFile, UnseenUntilPlacedThenWhole) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "movie.srt").string();
    StagedFile file;
    // The staged file takes its final path when created, and the same path is given again when it
    // is placed.
    ASSERT_TRUE(CreateStagedFile(path, &file).ok);
    AppendStaged(&file, "first ", 6);
    AppendStaged(&file, "second", 6);
    EXPECT_EQ(EntriesIn(folder.path), 0u) << "nothing shows in the folder while it is written";
    // NewName succeeds here because nothing holds the name yet.
    ASSERT_TRUE(PlaceStagedFile(&file, path, Placement::NewName).ok);
    EXPECT_EQ(fixture::ReadFileText(path), "first second");
    EXPECT_EQ(EntriesIn(folder.path), 1u);
}

// A new name that is taken refuses the file and keeps it for another name;
// Replace puts it over the older file whole.
TEST(StagedFile, NewNamesNeverReplaceAndReplacingIsWhole) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "movie.srt").string();
    fixture::WriteFileBytes(path, {'o', 'l', 'd'});
    StagedFile file;
    ASSERT_TRUE(CreateStagedFile(path, &file).ok);
    AppendStaged(&file, "new", 3);
    const IoStatus taken = PlaceStagedFile(&file, path, Placement::NewName);
    EXPECT_FALSE(taken.ok);
    // The reason is the system's error text for a taken name, and the older file's bytes stay as
    // they were.
    EXPECT_EQ(taken.reason, "File exists");
    EXPECT_EQ(fixture::ReadFileText(path), "old");
    // The test picks the other name itself; the staged data is placed there after the refusal.
    const std::string other = (folder.path / "movie.01.srt").string();
    ASSERT_TRUE(PlaceStagedFile(&file, other, Placement::NewName).ok);
    EXPECT_EQ(fixture::ReadFileText(other), "new");

    StagedFile again;
    ASSERT_TRUE(CreateStagedFile(path, &again).ok);
    AppendStaged(&again, "newer", 5);
    ASSERT_TRUE(PlaceStagedFile(&again, path, Placement::Replace).ok);
    EXPECT_EQ(fixture::ReadFileText(path), "newer");
    // The two entries are movie.srt and movie.01.srt.
    EXPECT_EQ(EntriesIn(folder.path), 2u) << "no temporary is left";
}

TEST(StagedFile, FailuresAndDiscardsLeaveNothing) {
    fixture::TempFolder folder;
    StagedFile file;
    // Each failure reports its own reason: a missing parent folder, a name past the length limit,
    // a device path, and a path that is a folder.
    EXPECT_EQ(CreateStagedFile((folder.path / "no" / "out.srt").string(), &file).reason, "No such file or directory");
    EXPECT_EQ(CreateStagedFile((folder.path / std::string(256, 'n')).string(), &file).reason, "File name too long");
    EXPECT_EQ(CreateStagedFile("/dev/null", &file).reason, "not a regular file");
    EXPECT_EQ(CreateStagedFile(folder.path.string(), &file).reason, "Is a directory");

    ASSERT_TRUE(CreateStagedFile((folder.path / std::string(255, 'n')).string(), &file).ok)
        << "a name as long as the folder takes still has its staged file";
    AppendStaged(&file, "x", 1);
    // A discard after writing leaves no entry behind; the count at the end shows only the index
    // folder.
    DiscardStagedFile(&file);
    const fs::path index = folder.path / "movie.idx";
    fs::create_directory(index);
    StagedFile blocked;
    ASSERT_TRUE(CreateStagedFile((folder.path / "movie.sub").string(), &blocked).ok);
    // Replace will not put a file over a folder, and the staged file is removed.
    EXPECT_EQ(PlaceStagedFile(&blocked, index.string(), Placement::Replace).reason, "Is a directory");
    EXPECT_EQ(EntriesIn(folder.path), 1u);
    EXPECT_TRUE(fs::is_directory(index));
}

TEST(StagedFile, ALostWriteIsKeptAndPlacesNothing) {
    fixture::TempFolder folder;
    const std::string path = (folder.path / "movie.sup").string();
    StagedFile file;
    ASSERT_TRUE(CreateStagedFile(path, &file).ok);
    // Setting failed and reason by hand stands for a write that went wrong.
    file.failed = true;
    file.reason = "No space left on device";
    // Placement then returns the stored reason and creates nothing.
    EXPECT_EQ(PlaceStagedFile(&file, path, Placement::NewName).reason, "No space left on device");
    EXPECT_EQ(EntriesIn(folder.path), 0u);
}

}  // namespace
}  // namespace ostrel::platform
