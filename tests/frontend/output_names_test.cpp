// SPDX-License-Identifier: GPL-3.0-or-later
// Where outputs go: beside the input, into -d:'s folder, under -o:'s name
// (with a stream's tag), into the current folder for a device; and the next
// free name for an output edited by hand.
#include "frontend/output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::TempFolder;
using fixture::WriteFileBytes;

// The option entries are written without the leading dash, as in "d:" and "o:" below; the list is
// wrapped into an OptionList unchanged.
OptionList Options(std::vector<std::string> entries) { return OptionList{std::move(entries)}; }

// A name is taken if the name itself, or the same stem with any of the listed companion
// extensions, already exists as a file or a folder. A free name is looked for by putting a
// two-digit counter from 01 before the extension. Here movie.01.idx exists and the folder
// movie.02.sub exists, so the next free name is movie.03.idx.
TEST(FreeOutputName, TakesTheFirstNameThatNeitherItNorItsCompanionsHold) {
    TempFolder folder;
    const std::string idx = (folder.path / "movie.idx").string();
    static constexpr const char* SubBeside[] = {".sub"};
    EXPECT_EQ(FreeOutputName(idx, SubBeside), idx);
    WriteFileBytes(folder.path / "movie.sub", {'s'});                 // a companion alone takes the name
    EXPECT_EQ(FreeOutputName(idx, SubBeside), (folder.path / "movie.01.idx").string());
    // With no companion list given, the existing movie.sub does not block movie.idx.
    EXPECT_EQ(FreeOutputName(idx), idx);
    WriteFileBytes(folder.path / "movie.01.idx", {'i'});
    fs::create_directory(folder.path / "movie.02.sub");               // so does a folder
    EXPECT_EQ(FreeOutputName(idx, SubBeside), (folder.path / "movie.03.idx").string());
    // A name with no extension gets the counter appended at the end: "movie" becomes "movie.01".
    const std::string noExtension = (folder.path / "movie").string();
    WriteFileBytes(noExtension, {'m'});
    EXPECT_EQ(FreeOutputName(noExtension), noExtension + ".01");
}

// A HandEdited output whose name is already taken moves to the next free name and adds one note. A
// Regenerated output keeps the taken name (movie.html) with no note. The ".en" tag of enBase is
// kept: with -o: it goes before the extension, so subs.srt becomes subs.en.srt. A -d: folder works
// with or without a trailing slash. An -o: that names an existing file is returned as given, with
// no note.
TEST(OutputPath, FollowsTheOptionsAndTheKindOfOutput) {
    TempFolder folder;
    fs::create_directory(folder.path / "out");
    const std::string input = (folder.path / "movie.idx").string();
    const std::string enBase = (folder.path / "movie.en.idx").string();
    const std::string out = (folder.path / "out").string();
    WriteFileBytes(folder.path / "movie.srt", {'h'});
    WriteFileBytes(folder.path / "movie.html", {'p'});
    static constexpr const char* Forced[] = {".forced.srt"};
    const struct {
        std::vector<std::string> options;
        std::string base;
        const char* extension;
        OutputUse use;
        std::string path;
        bool noted;
    } cases[] = {
        {{}, input, ".srt", OutputUse::HandEdited, (folder.path / "movie.01.srt").string(), true},
        {{}, input, ".html", OutputUse::Regenerated, (folder.path / "movie.html").string(), false},
        {{}, enBase, ".srt", OutputUse::HandEdited, (folder.path / "movie.en.srt").string(), false},
        {{"d:" + out}, input, ".srt", OutputUse::HandEdited, out + "/movie.srt", false},
        {{"d:" + out + "/"}, enBase, ".sup", OutputUse::Regenerated, out + "/movie.en.sup", false},
        {{"o:subs.srt"}, input, ".srt", OutputUse::HandEdited, "subs.srt", false},
        {{"o:" + out + "/subs.srt"}, enBase, ".srt", OutputUse::HandEdited, out + "/subs.en.srt", false},
        {{"o:" + (folder.path / "movie.srt").string()}, input, ".srt", OutputUse::HandEdited,
         (folder.path / "movie.srt").string(), false},
    };
    for (const auto& c : cases) {
        FileOutcome outcome;
        // Forced is passed as the companion list for every case. None of these cases produces one
        // of its names.
        const OutputRequest request{input, c.base, c.extension, c.use, Forced};
        EXPECT_EQ(OutputPath(Options(c.options), request, &outcome), c.path) << c.path;
        EXPECT_EQ(outcome.notes.size(), c.noted ? 1u : 0u) << c.path;
        EXPECT_EQ(outcome.status, FileStatus::Ok);
    }
}

// For a device input, the name part of the base goes into "./". A null outcome pointer is
// accepted.
TEST(OutputPath, TheOutputsOfADeviceGoIntoTheCurrentFolder) {
    const OutputRequest request{"/dev/null", "/dev/null", ".html", OutputUse::Regenerated, {}};
    EXPECT_EQ(OutputPath(Options({}), request, nullptr), "./null.html");
}

// OutputFolderProblem gives an empty string for an existing folder, and the same message for a
// missing path or a regular file. NamesOutput is false for "d:" and true for an "O:" option.
TEST(OutputOptions, TheFolderMustExist) {
    TempFolder folder;
    EXPECT_EQ(OutputFolderProblem(folder.path.string()), "");
    EXPECT_EQ(OutputFolderProblem((folder.path / "none").string()), "-d: takes a folder that exists");
    WriteFileBytes(folder.path / "file", {'f'});
    EXPECT_EQ(OutputFolderProblem((folder.path / "file").string()), "-d: takes a folder that exists");
    EXPECT_FALSE(NamesOutput(Options({"d:x"})));
    EXPECT_TRUE(NamesOutput(Options({"O:x.srt"})));
}

}  // namespace
}  // namespace ostrel
