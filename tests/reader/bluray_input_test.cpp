// SPDX-License-Identifier: GPL-3.0-or-later
// Blu-ray folders and images as inputs: the test tool's folder as libbluray
// itself lists it (bd_list_titles), the main playlist read over its two
// clips on one clock, another playlist picked by its number, and an ".iso"
// image of the folder read as a Blu-ray (a DVD's image still a DVD).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bluray_disc.h"
#include "reader/bluray_reading.h"
#include "reader/subtitle_input.h"
#include "support/bluray_fixture.h"
#include "support/dvd_fixture.h"
#include "support/packages.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

constexpr std::uint32_t Second = 90000;

// The start times of the units of each stream of each part the options ask for.
struct ReadDisc {
    InputSource source;
    FileOutcome outcome;
    std::vector<std::string> streamIds;
    std::vector<std::string> outputBases;
    std::vector<std::uint32_t> starts;  // every part's units, in order
};

void Read(const std::string& path, std::vector<std::string> options, ReadDisc* read) {
    read->source = OpenInput(OptionList{std::move(options)}, path, &read->outcome);
    for (const InputPart& part : read->source.parts) {
        SubtitleInput input;
        if (!OpenInputPart(&read->source, part, &input, &read->outcome)) continue;
        for (std::size_t s = 0; s < input.streams.size(); ++s) {
            read->streamIds.push_back(input.streams[s].id);
            read->outputBases.push_back(input.streams[s].outputBase);
            InputUnit unit;
            while (ReadInputUnit(&input, s, &unit)) read->starts.push_back(unit.startTime);
        }
    }
}

std::vector<std::uint32_t> Seconds(std::initializer_list<std::uint32_t> seconds) {
    std::vector<std::uint32_t> ticks;
    for (const std::uint32_t s : seconds) ticks.push_back(s * Second);
    return ticks;
}

// libbluray's own lister sees the playlists the test tool wrote, with their
// clips and languages; our reading of the disc says the same.
TEST(BluRayInput, TheTestFolderIsWhatLibblurayLists) {
    OSTREL_REQUIRE_PROGRAM("bd_list_titles");
    const BluRayFixture& disc = SharedBluRayFolder();
    ASSERT_TRUE(disc.made) << disc.log;
    const ProgramRun listed = RunProgram("bd_list_titles", {"-a", "-l", "-s", "0", disc.disc.string()}, disc.disc);
    ASSERT_EQ(listed.exitStatus, 0) << listed.standardError;
    const std::string& text = listed.standardOutput;
    EXPECT_NE(text.find("duration: 00:00:24 chapters:   1 angles:  1 clips:   2 (playlist: 00000.mpls)"),
              std::string::npos) << text;
    EXPECT_NE(text.find("duration: 00:00:12 chapters:   1 angles:  1 clips:   1 (playlist: 00800.mpls)"),
              std::string::npos) << text;
    EXPECT_NE(text.find("PG : eng"), std::string::npos) << text;
    EXPECT_NE(text.find("PG : fra"), std::string::npos) << text;

    const platform::BluRayOpenResult opened = platform::OpenBluRayDisc(disc.disc.string());
    ASSERT_NE(opened.disc, nullptr);
    const platform::BluRayDiscInfo& info = opened.info;
    EXPECT_FALSE(info.encrypted);
    EXPECT_TRUE(info.mainKnown);
    EXPECT_EQ(info.mainPlaylist, 0);
    ASSERT_EQ(info.playlists.size(), 2u);
    EXPECT_EQ(info.playlists[0].number, 0);
    EXPECT_EQ(info.playlists[0].duration, 24 * Second);
    ASSERT_EQ(info.playlists[0].clips.size(), 2u);
    EXPECT_EQ(info.playlists[0].clips[1].streamPath, "BDMV/STREAM/00001.m2ts");
    EXPECT_EQ(info.playlists[0].clips[1].inTime, ClipInTimeMs * 90);
    EXPECT_EQ(info.playlists[0].clips[1].outTime, (ClipInTimeMs + ClipLengthMs) * 90);
    ASSERT_EQ(info.playlists[0].clips[0].pgs.size(), 1u);
    EXPECT_EQ(info.playlists[0].clips[0].pgs[0].pid, BluRayPgsPid);
    EXPECT_EQ(info.playlists[0].clips[0].pgs[0].language, "eng");
    EXPECT_EQ(info.playlists[1].number, 800);
    EXPECT_EQ(info.playlists[1].clips.at(0).pgs.at(0).language, "fra");

    const std::string listing = BluRayListingText(info);
    EXPECT_NE(listing.find("  Playlist 0: 0:00:24.000, 2 clips (00000, 00001), main\n    PGS stream 1: en (PID 0x1200)\n"),
              std::string::npos) << listing;
    EXPECT_NE(listing.find("  Playlist 800: 0:00:12.000, 1 clip (00000)\n    PGS stream 1: fr (PID 0x1200)\n"),
              std::string::npos) << listing;
}

// The subtitles lie at 1, 5 and 9 s of each clip (its clock from the
// in-time): on the main playlist's clock the second clip's follow at 13, 17
// and 21 s. The folder, the BDMV folder itself and an image read the same.
TEST(BluRayInput, PlaylistsAreReadOnOneClock) {
    const BluRayFixture& disc = SharedBluRayFolder();
    ASSERT_TRUE(disc.made) << disc.log;
    TempFolder folder;
    std::vector<std::string> paths = {disc.disc.string(), (disc.disc / "BDMV").string()};
    if (Installed("genisoimage")) {
        const fs::path image = folder.path / "Film.iso";
        const ProgramRun made = RunProgram(
            "genisoimage", {"-quiet", "-udf", "-V", "FILM_2001", "-o", image.string(), disc.disc.string()}, folder.path);
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
        paths.push_back(image.string());
    } else if (OnCi()) {
        ADD_FAILURE() << "needs genisoimage, which the setup installs, for the image case";
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ReadDisc main;
        Read(path, {}, &main);
        EXPECT_EQ(main.source.kind, InputKind::BluRayDisc);
        EXPECT_TRUE(main.outcome.problems.empty()) << main.outcome.problems.front();
        EXPECT_EQ(main.streamIds, std::vector<std::string>{"en"});
        EXPECT_EQ(main.starts, Seconds({1, 5, 9, 13, 17, 21}));
        const std::string name = path.ends_with(".iso") ? "FILM_2001" : "Film (2001)";
        EXPECT_EQ(main.outputBases, std::vector<std::string>{name + ".en.bd"});

        ReadDisc other;
        Read(path, {"title:800"}, &other);
        EXPECT_EQ(other.streamIds, std::vector<std::string>{"fr"});
        EXPECT_EQ(other.starts, Seconds({1, 5, 9}));
        EXPECT_EQ(other.outputBases, std::vector<std::string>{name + ".t800.fr.bd"});
    }
    const TestDisc& dvd = SharedTestDisc();
    ASSERT_TRUE(dvd.made) << dvd.log;
    FileOutcome outcome;
    EXPECT_EQ(OpenInput(OptionList{}, dvd.image.string(), &outcome).kind, InputKind::DvdDisc);

    ReadDisc missing;
    Read(disc.disc.string(), {"title:7"}, &missing);
    EXPECT_TRUE(missing.source.parts.empty());
    ASSERT_EQ(missing.outcome.problems.size(), 1u);
    EXPECT_NE(missing.outcome.problems[0].find("has no playlist 7 (it has playlists 0, 800)"), std::string::npos)
        << missing.outcome.problems[0];
}

}  // namespace
}  // namespace ostrel
