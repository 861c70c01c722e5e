// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a library run (-r) over a tree of folders: which files and
// folders are inputs, in which order, and which files are outputs of other
// inputs; links back up the tree, disc folders and their inner folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/library_walk.h"
#include "frontend/run_progress.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Passed as the disc check of a WalkRules. It looks only at the file system under the given path:
// a folder counts as a disc when it holds VIDEO_TS, is itself named VIDEO_TS, or holds BDMV. So in
// the first test "dvd", "bd" and "loose" are each taken whole.
bool AnyFolderIsADisc(const std::string& path) {
    return fs::exists(fs::path(path) / "VIDEO_TS") || fs::path(path).filename() == "VIDEO_TS" ||
           fs::exists(fs::path(path) / "BDMV");
}

// The parent folders are made first, so that nested names such as "c/d/e/deep.SUP" can be written
// in one call. The single zero byte does not matter to the walk, which goes by names.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    fixture::WriteFileBytes(path, {0});
}

// Keeps the order of the inputs, so that the expectations check the order as well as the set.
std::vector<std::string> Relative(const fs::path& root, const std::vector<FoundInput>& inputs) {
    std::vector<std::string> names;
    for (const FoundInput& input : inputs) names.push_back(fs::relative(input.path, root).string());
    return names;
}

TEST(LibraryWalk, FindsInputsInByteOrderAndTakesDiscFoldersWhole) {
    fixture::TempFolder folder;
    const fs::path root = folder.path / "lib";
    // The list mixes inputs with names that must not come out as inputs. These are x.sub beside
    // x.idx, the ".txt" and ".png" files, and the ".sup" files inside disc folders.
    for (const char* name : {"b/z.sup", "a/y.sup", "a/Y2.sup", "a/x.idx", "a/x.sub", "notes.txt", "a/poster.png",
                             "Film (2001)/Film (2001).MKV", "c/d/e/deep.SUP", "dvd/VIDEO_TS/VIDEO_TS.IFO",
                             "dvd/VIDEO_TS/inner.sup", "bd/BDMV/STREAM/00001.sup", "bd/BDMV/STREAM/00001.m2ts",
                             "loose/BDMV/x.sup", "loose/STREAM/y.sup"})
        Touch(root / name);
    // The third field lists ".txt" and ".bmp", so notes.txt does not come out as an input.
    const WalkRules rules{nullptr, AnyFolderIsADisc, {".txt", ".bmp"}};
    WalkResult result;
    WalkFolder(root.string(), rules, &result);
    // The expectation below holds for the walk followed by SettleInputs, the same two steps the
    // next tests check one by one.
    SettleInputs(rules, &result.inputs);
    // No problems, because the disc check accepts BDMV folders. With a null check, as in the next
    // test, a BDMV folder becomes a problem.
    EXPECT_TRUE(result.problems.empty());
    // "loose" holds BDMV: a Blu-ray folder as well, taken whole.
    EXPECT_EQ(Relative(root, result.inputs),
              (std::vector<std::string>{"Film (2001)/Film (2001).MKV", "a/Y2.sup", "a/x.idx", "a/y.sup", "b/z.sup", "bd",
                                        "c/d/e/deep.SUP", "dvd", "loose"}));
}

TEST(LibraryWalk, DiscFoldersTheProgramCannotReadAreNamed) {
    fixture::TempFolder folder;
    Touch(folder.path / "bd/BDMV/index.bdmv");
    Touch(folder.path / "a.sup");
    // With no disc check, the Blu-ray folder is named as a problem and left out, while the loose
    // a.sup is still found.
    const WalkRules rules{nullptr, nullptr, {".txt"}};
    WalkResult result;
    WalkFolder(folder.path.string(), rules, &result);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("bd\" is a Blu-ray folder that this program cannot read"), std::string::npos);
    EXPECT_EQ(Relative(folder.path, result.inputs), (std::vector<std::string>{"a.sup"}));
}

TEST(LibraryWalk, LinksBackUpTheTreeAreWalkedOnce) {
    fixture::TempFolder folder;
    const fs::path root = folder.path / "lib";
    Touch(root / "a/one.sup");
    Touch(root / "b/two.sup");
    // "up" points to ".." from inside lib/a, so it leads back to lib itself. "b-again" gives a
    // second path to lib/b, and dangling.sup points at nothing.
    fs::create_directory_symlink("..", root / "a/up");
    fs::create_directory_symlink(root / "b", root / "a/b-again");
    fs::create_symlink("nowhere", root / "a/dangling.sup");
    const WalkRules rules{nullptr, nullptr, {".txt"}};
    WalkResult result;
    WalkFolder(root.string(), rules, &result);
    SettleInputs(rules, &result.inputs);
    EXPECT_TRUE(result.problems.empty());
    // Exactly one.sup and two.sup are found, each once, although two.sup is reachable by two paths
    // and the walk passes lib again through "up". The dangling link is neither an input nor a
    // problem.
    ASSERT_EQ(result.inputs.size(), 2u) << ::testing::PrintToString(Relative(root, result.inputs));
}

TEST(LibraryWalk, OutputNamesOfAnInput) {
    // The third field lists the extensions a VobSub run writes, and the candidates below are
    // judged against it.
    const WalkRules vobsub{nullptr, nullptr, {".idx", ".sub", ".sup"}};
    const struct {
        const char* input;
        const char* candidate;
        bool output;
    } cases[] = {
        {"/l/Film (2001).mkv", "/l/Film (2001).en.idx", true},
        {"/l/Film (2001).mkv", "/l/Film (2001).idx", true},
        {"/l/movie.idx", "/l/movie.sup", true},
        {"/l/movie.idx", "/l/movie.en.sup", true},
        {"/l/movie.idx", "/l/movie.en.0.sup", true},
        {"/l/movie.sup", "/l/movie.dvd.sup", true},
        {"/l/movie.sup", "/l/movie.01.idx", true},
        {"/l/movie.sup", "/l/movie.sup", false},              // itself
        {"/l/movie.sup", "/l/other/movie.idx", false},        // another folder
        {"/l/movie.sup", "/l/movies.idx", false},             // another name
        {"/l/movie.sup", "/l/movie.part two.sup", false},     // not a tag
        {"/l/movie.sup", "/l/movie.a.b.c.d.sup", false},      // too many tags
        {"/l/movie.sup", "/l/movie.mkv", false},              // not an output extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOutputNameOf(vobsub, c.input, c.candidate), c.output) << c.input << " " << c.candidate;
}

TEST(LibraryWalk, OutputsOfOtherInputsAreNoInputsAndTheOlderOfAPairIsTheInput) {
    const WalkRules vobsub{nullptr, nullptr, {".idx", ".sub", ".sup"}};
    // The third value orders each pair. movie.sup (30) is kept over movie.idx (40), and old.idx
    // (5) over old.sup (50): the smaller value stays as the input. Because "/l/dvd" is a folder
    // input, dvd.sup stays an input.
    std::vector<FoundInput> inputs = {
        {"/l/Film (2001).mkv", false, 10}, {"/l/Film (2001).en.idx", false, 20},
        {"/l/movie.sup", false, 30},       {"/l/movie.idx", false, 40},  // made from movie.sup
        {"/l/old.idx", false, 5},          {"/l/old.sup", false, 50},     // made from old.idx
        {"/l/dvd", true, 1},               {"/l/dvd.sup", false, 60},    // a folder writes nothing beside it
    };
    SettleInputs(vobsub, &inputs);
    std::vector<std::string> paths;
    for (const FoundInput& input : inputs) paths.push_back(input.path);
    // Film (2001).en.idx is dropped as an output of the mkv. The rest come back in byte order, so
    // "/l/Film" precedes "/l/dvd".
    EXPECT_EQ(paths, (std::vector<std::string>{"/l/Film (2001).mkv", "/l/dvd", "/l/dvd.sup", "/l/movie.sup", "/l/old.idx"}));
}

TEST(LibraryWalk, ProgressLineText) {
    EXPECT_EQ(RunProgressText(3, 10, "Film (2001).mkv", 40, 200), "3/10 inputs, Film (2001).mkv: 40/200 pictures");
    // With no pictures in total, the ": x/y pictures" part is left off.
    EXPECT_EQ(RunProgressText(0, 2, "a.sup", 0, 0), "0/2 inputs, a.sup");
    // The name here is 64 bytes and only its last 37 are kept after "...". That is 33 'x' bytes
    // plus ".sup".
    const std::string longName(60, 'x');
    std::string expected = "1/2 inputs, ...";
    expected.append(33, 'x');
    expected += ".sup";
    EXPECT_EQ(RunProgressText(1, 2, longName + ".sup", 0, 0), expected);
    // "é" is two bytes: the cut falls inside the first and moves past it.
    std::string accented;
    // Sixty bytes of "é". Keeping the last 37 would start at byte 23, the second byte of a
    // character, so the cut moves to byte 24 and 36 bytes are kept.
    for (int i = 0; i < 30; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(RunProgressText(1, 2, accented, 0, 0), "1/2 inputs, ..." + accented.substr(24));
}

}  // namespace
}  // namespace ostrel
