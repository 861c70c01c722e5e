// SPDX-License-Identifier: GPL-3.0-or-later
// A Blu-ray folder through a real reading program (OstrelDecode stands for
// the four: they share the input): its listing, another playlist by
// number, a playlist whose clip is missing, an encrypted disc, and a library
// run that writes beside the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bluray_fixture.h"
#include "support/json_lines.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

// The files under `folder` that are not the disc's own, by their path from it.
std::vector<std::string> Written(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && name.find("BDMV") == std::string::npos && name.find("AACS") == std::string::npos &&
            name.find("_0000") == std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entries of OstrelDecode's text: a line naming a picture each.
std::size_t Entries(const fs::path& text) {
    const std::string body = ReadFileText(text);
    std::size_t count = 0;
    for (std::size_t at = body.find(".bmp}"); at != std::string::npos; at = body.find(".bmp}", at + 1)) ++count;
    return count;
}

TEST(BluRayPrograms, ListingPlaylistsDamageAndLibraryRuns) {
    const BluRayFixture& disc = SharedBluRayFolder();
    ASSERT_TRUE(disc.made) << disc.log;
    TempFolder folder;
    const fs::path lib = folder.path / "lib";
    fs::create_directories(lib);
    fs::copy(disc.disc, lib / "Film (2001)", fs::copy_options::recursive);
    fs::copy(disc.disc, folder.path / "Broken", fs::copy_options::recursive);
    fs::remove(folder.path / "Broken" / "BDMV" / "STREAM" / "00001.m2ts");
    fs::copy(disc.disc, folder.path / "Locked", fs::copy_options::recursive);
    fs::create_directories(folder.path / "Locked" / "AACS");
    WriteFileBytes(folder.path / "Locked" / "AACS" / "Unit_Key_RO.inf", {0});

    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int exitStatus;
        std::string said;                  // on standard output and error
        std::vector<std::string> written;  // with their entries
        std::vector<std::size_t> entries;
    } cases[] = {
        {"listing", {"-list", "lib/Film (2001)"}, 0,
         "  Playlist 0: 0:00:24.000, 2 clips (00000, 00001), main\n    PGS stream 1: en (PID 0x1200)\n"
         "  Playlist 800: 0:00:12.000, 1 clip (00000)\n    PGS stream 1: fr (PID 0x1200)\n",
         {}, {}},
        {"another playlist", {"-title:800", "lib/Film (2001)/BDMV"}, 0, "", {"Film (2001).t800.fr.txt"}, {3}},
        {"a missing clip: named, the other clip still read", {"Broken"}, 1,
         "playlist 0 of \"" + (folder.path / "Broken").string() + "\" names the clip 00001, whose file \"" +
             (folder.path / "Broken" / "BDMV" / "STREAM" / "00001.m2ts").string() + "\" is missing",
         {"Broken.en.txt"}, {3}},
        {"encrypted", {"Locked"}, 1,
         "the Blu-ray disc \"" + (folder.path / "Locked").string() +
             "\" is encrypted (AACS) and cannot be read without decryption, which is not done here",
         {}, {}},
        {"a library run: beside the disc, named after its folder", {"-r", "-json", "lib"}, 0, "\"kind\":\"bluray-disc\"",
         {"lib/Film (2001)/Film (2001).en.txt"}, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(DecodeProgram, c.arguments, folder.path);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.standardError;
        EXPECT_NE((run.standardOutput + run.standardError).find(c.said), std::string::npos)
            << run.standardOutput << run.standardError;
        std::vector<std::string> written = Written(folder.path);
        EXPECT_EQ(written, c.written);
        for (std::size_t i = 0; i < std::min(written.size(), c.entries.size()); ++i)
            EXPECT_EQ(Entries(folder.path / written[i]), c.entries[i]) << written[i];
        for (const std::string& name : written) fs::remove(folder.path / name);
    }
}

}  // namespace
}  // namespace ostrel
