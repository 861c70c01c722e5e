// SPDX-License-Identifier: GPL-3.0-or-later
// Video files as inputs of the reading programs: the names their tracks'
// outputs take (languages in two letters, forced tracks, a second track of
// a language, what a file's tags may not do to a name), the values of
// "-track:", the "-list" text, and through the real OstrelDecode on files
// mkvmerge and ffmpeg make: the listing, the tracks chosen, text tracks
// passed over, a track without palette, damage (a cut file, a picture track
// that does not decode) and a disc's VOB given alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/language_codes.h"
#include "reader/subtitle_input.h"
#include "reader/video_file_reading.h"
#include "support/dvd_fixture.h"
#include "support/json_lines.h"
#include "support/packages.h"
#include "support/sup_fixture.h"
#include "support/program_run.h"
#include "support/test_fonts.h"
#include "support/test_paths.h"
#include "support/video_fixture.h"
#include "tools/pgs_text.h"

namespace ostrel {
namespace {

using namespace fixture;
using platform::MediaContents;
using platform::MediaTrack;
using platform::MediaTrackKind;
namespace fs = std::filesystem;

MediaTrack Track(int id, MediaTrackKind kind, const std::string& language, bool forced = false,
                 const std::string& title = "") {
    MediaTrack track;
    track.id = id;
    track.kind = kind;
    track.codec = kind == MediaTrackKind::Text ? "subrip" : "dvd_subtitle";
    track.language = language;
    track.forced = forced;
    track.title = title;
    return track;
}

MediaContents Contents(const std::vector<MediaTrack>& tracks) {
    MediaContents contents;
    contents.opened = true;
    contents.format = "matroska,webm";
    contents.tracks = tracks;
    contents.data.resize(tracks.size());
    return contents;
}

TEST(VideoFileInput, LanguageTagsBecomeTwoLetterCodes) {
    const struct {
        const char* tag;
        const char* code;
    } cases[] = {{"eng", "en"}, {"ger", "de"}, {"deu", "de"}, {"fre", "fr"}, {"FRA", "fr"}, {"chi", "zh"},
                 {"en", "en"},  {"PT", "pt"},  {"tlh", "tlh"}, {"und", ""},  {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(TwoLetterLanguage(c.tag), c.code) << c.tag;
}

// Names beside the film, as media servers read them; what a tag holds never
// leaves the folder or hides the name.
TEST(VideoFileInput, TracksAreNamedAfterTheFileWithTheirLanguage) {
    const MediaContents contents = Contents({
        Track(0, MediaTrackKind::Text, "eng"),
        Track(1, MediaTrackKind::Dvd, "eng"),
        Track(2, MediaTrackKind::Pgs, "ger", true),
        Track(3, MediaTrackKind::Dvd, "eng", false, "Commentary"),
        Track(4, MediaTrackKind::Pgs, ""),
        Track(5, MediaTrackKind::Dvb, "../../etc"),
        Track(6, MediaTrackKind::Pgs, "e/n\x01"),
        Track(7, MediaTrackKind::Pgs, "ger", true),
    });
    const std::vector<std::string> bases = VideoTrackOutputBases("/films/Film (2001).mkv", contents);
    const std::vector<std::string> expected = {
        "/films/Film (2001).en.mkv",        "/films/Film (2001).en.mkv",       "/films/Film (2001).de.forced.mkv",
        "/films/Film (2001).en.3.mkv",      "/films/Film (2001).4.mkv",        "/films/Film (2001).____etc.mkv",
        "/films/Film (2001).e_n_.mkv",      "/films/Film (2001).de.forced.7.mkv",
    };
    EXPECT_EQ(bases, expected);
    for (const std::string& base : bases) EXPECT_EQ(fs::path(base).parent_path(), "/films") << base;
}

TEST(VideoFileInput, TrackValuesAreNumbersListsOrAll) {
    for (const char* good : {"0", "3", "2,5", "all", "ALL", "12,0,7"}) EXPECT_EQ(TrackValueProblem(good), "") << good;
    for (const char* bad : {"", "x", "1,", ",1", "1,,2", "-1", "1.5", "123456"})
        EXPECT_EQ(TrackValueProblem(bad),
                  "-track: takes a track number (as -list shows it), a comma list of them, or all")
            << bad;
}

TEST(VideoFileInput, TheListingNamesEachTrack) {
    MediaContents contents = Contents({
        Track(2, MediaTrackKind::Dvd, "ger", true, "Kommentar"),
        Track(3, MediaTrackKind::Text, ""),
    });
    contents.tracks[1].isDefault = true;
    contents.data[0].packets.resize(4);
    contents.data[1].packetCount = 1;
    EXPECT_EQ(VideoFileListingText("film.mkv", contents),
              "File \"film.mkv\" (matroska,webm): 2 subtitle tracks\n"
              "  Track 2: DVD, de, \"Kommentar\", forced, 4 entries\n"
              "  Track 3: text (subrip), no language, default, 1 entry\n");
}

// A Matroska file of a VobSub (English), a forced PGS stream (German) and a
// SubRip text, as mkvmerge makes it.
void MakeFilm(const fs::path& folder) {
    WriteVobSubFixture(folder, "subs");
    WritePgsFixture(folder, "pgs");
    const std::string srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";
    WriteFileBytes(folder / "text.srt", Bytes(srt.begin(), srt.end()));
    RunTool("mkvmerge",
            {"-o", "film.mkv", "--language", "0:eng", "subs.idx", "--language", "0:ger", "--forced-display-flag", "0:1",
             "pgs.sup", "--language", "0:eng", "text.srt"},
            folder);
}

std::vector<std::string> Outputs(const fs::path& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VideoFileInput, TracksAreListedChosenAndPassedOver) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    MakeFilm(folder.path);
    const ProgramRun list = RunProgram(DecodeProgram, {"-list", "film.mkv"}, folder.path);
    EXPECT_EQ(list.exitStatus, 0) << list.standardError;
    EXPECT_NE(list.standardOutput.find("film.mkv\" (matroska,webm): 3 subtitle tracks\n"
                                       "  Track 0: DVD, en, default, 3 entries\n"
                                       "  Track 1: PGS, de, forced, default, 3 entries\n"
                                       "  Track 2: text (subrip), en, default, 1 entry\n"),
              std::string::npos)
        << list.standardOutput;
    EXPECT_TRUE(Outputs(folder.path, ".txt").empty());

    const struct {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> written;
        std::string message;
    } cases[] = {
        {{}, 0, {"film.de.forced.txt", "film.en.txt"}, "film.mkv\" is text (subrip): passed over"},
        {{"-track:1"}, 0, {"film.de.forced.txt"}, ""},
        {{"-track:0,2"}, 0, {"film.en.txt"}, "passed over"},
        {{"-track:all"}, 0, {"film.de.forced.txt", "film.en.txt"}, ""},
        {{"-track:7"}, 1, {}, "film.mkv\" has no subtitle track 7 (see -list)"},
        {{"-track:x"}, 1, {}, "-track: takes a track number"},
        {{"-title:2"}, 0, {"film.de.forced.txt", "film.en.txt"}, "film.mkv\", which is no DVD-Video disc: ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "no option" : c.options[0]);
        for (const std::string& name : Outputs(folder.path, ".txt")) fs::remove(folder.path / name);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("film.mkv");
        const ProgramRun run = RunProgram(DecodeProgram, arguments, folder.path);
        EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
        EXPECT_EQ(Outputs(folder.path, ".txt"), c.written);
        EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    }
    // "-track:" says nothing to a ".sup".
    const ProgramRun sup = RunProgram(DecodeProgram, {"-track:1", "pgs.sup"}, folder.path);
    EXPECT_NE(sup.standardError.find("pgs.sup\", which is no video file: ignored"),
              std::string::npos)
        << sup.standardError;
}

// In a library run: a film's tracks carry their flags into the summary, and
// a film of text subtitles alone is noted, not failed.
TEST(VideoFileInput, LibraryRunReportsTrackFlagsAndFilmsWithoutPictures) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    MakeFilm(folder.path);
    RunTool("mkvmerge", {"-o", "talk.mkv", "--language", "0:eng", "text.srt"}, folder.path);
    const ProgramRun run = RunProgram(DecodeProgram, {"-json", "film.mkv", "talk.mkv"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::vector<nlohmann::json> summaries = EventsOf(JsonLines(run.standardOutput), "summary");
    ASSERT_EQ(summaries.size(), 2u) << run.standardOutput;
    const nlohmann::json& film = summaries[0];
    EXPECT_EQ(film["kind"], "video");
    ASSERT_EQ(film["tracks"].size(), 2u) << film.dump();
    EXPECT_EQ(film["tracks"][0]["language"], "en");
    EXPECT_EQ(film["tracks"][1]["language"], "de");
    // mkvmerge marks every track default unless told otherwise.
    EXPECT_EQ(film["tracks"][0]["flags"], nlohmann::json::array({"default"})) << film.dump();
    EXPECT_EQ(film["tracks"][1]["flags"], nlohmann::json::array({"forced", "default"})) << film.dump();
    EXPECT_EQ(summaries[1]["status"], "nothing") << summaries[1].dump();
    EXPECT_NE(run.standardError.find("talk.mkv\": no picture subtitles"), std::string::npos) << run.standardError;
    EXPECT_TRUE(Outputs(folder.path, ".txt") == (std::vector<std::string>{"film.de.forced.txt", "film.en.txt"}));
}

// A track without palette is read with the default one, and says so.
TEST(VideoFileInput, ADvdTrackWithoutPaletteIsANote) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    WriteVobSubFixture(folder.path, "subs", "en", false);
    RunTool("mkvmerge", {"-o", "film.mkv", "subs.idx"}, folder.path);
    const ProgramRun run = RunProgram(DecodeProgram, {"film.mkv"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("film.mkv\" gives no palette: the default palette is used"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(Outputs(folder.path, ".txt"), std::vector<std::string>{"film.en.txt"});
}

// A cut file: named with the file, its tracks and where they end; what was
// read is still written. A picture track whose pictures do not decode: named
// with the track and time.
TEST(VideoFileInput, DamageIsNamedWithFileTrackAndPlace) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    MakeFilm(folder.path);
    const Bytes film = ReadFileBytes(folder.path / "film.mkv");
    // Cut inside the PGS track's last block.
    const std::vector<ProbedPacket> pgsPackets = ProbedPackets(folder.path / "film.mkv", 1);
    ASSERT_FALSE(pgsPackets.empty());
    const auto cutAt = static_cast<std::ptrdiff_t>(pgsPackets.back().position + 5);
    WriteFileBytes(folder.path / "cut.mkv", Bytes(film.begin(), film.begin() + cutAt));
    const ProgramRun cut = RunProgram(DecodeProgram, {"cut.mkv"}, folder.path);
    EXPECT_EQ(cut.exitStatus, 1) << cut.standardError;
    EXPECT_NE(cut.standardError.find("cut.mkv\": damaged ("), std::string::npos) << cut.standardError;
    EXPECT_NE(cut.standardError.find("track 0 ends at 0:00:0"), std::string::npos) << cut.standardError;
    EXPECT_FALSE(Outputs(folder.path, ".txt").empty());

    // An object whose size disagrees with its run-length code.
    Bytes pgs = ReadFileBytes(folder.path / "pgs.sup");
    for (std::size_t at = 0; at + 20 < pgs.size(); ++at) {
        if (pgs[at] == 'P' && pgs[at + 1] == 'G' && pgs[at + 10] == 0x15) {
            pgs[at + 13 + 7] = 0x0F;  // the object's width: 3840 and more
            break;
        }
    }
    WriteFileBytes(folder.path / "bad.sup", pgs);
    RunTool("mkvmerge", {"-o", "bad.mkv", "bad.sup"}, folder.path);
    const ProgramRun bad = RunProgram(DecodeProgram, {"bad.mkv"}, folder.path);
    EXPECT_EQ(bad.exitStatus, 1) << bad.standardError;
    EXPECT_NE(bad.standardError.find("in track 0 at 0:00:01.000 (byte "), std::string::npos) << bad.standardError;
    EXPECT_NE(bad.standardError.find("bad.mkv\""), std::string::npos) << bad.standardError;
}

// DVB subtitles (what most transport stream recordings carry), as ffmpeg's
// encoder makes them of our VobSub: decoded into pictures, one entry each,
// times from the file's start.
TEST(VideoFileInput, DvbSubtitlesAreDecodedIntoPictures) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    OSTREL_REQUIRE(MissingFontPackage());
    TempFolder folder;
    std::vector<PgsTextSubtitle> subtitles;
    for (const long long ms : FixtureTimesMs)
        subtitles.push_back({{"Some words"}, static_cast<std::uint32_t>(ms * 90), 2 * 90000});
    WriteFileBytes(folder.path / "subs.sup", PgsTextStream(TestFonts(), subtitles, {}));
    RunTool(VobSubProgram, {"subs.sup"}, folder.path);
    RunTool("ffmpeg", {"-v", "error", "-i", "subs.idx", "-map", "0", "-c:s", "dvbsub", "-metadata:s:0", "language=ger",
                       "-f", "mpegts", "film.ts"},
            folder.path);
    const ProgramRun list = RunProgram(DecodeProgram, {"-list", "film.ts"}, folder.path);
    EXPECT_NE(list.standardOutput.find("  Track 0: DVB, de, 3 entries\n"), std::string::npos) << list.standardOutput;
    const ProgramRun run = RunProgram(DecodeProgram, {"film.ts"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string text = ReadFileText(folder.path / "film.de.txt");
    for (const char* line : {"{0}{50}{film.de_000001.bmp}", "{100}{150}{film.de_000002.bmp}",
                             "{200}{250}{film.de_000003.bmp}"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A disc's VOB given alone holds the disc's subtitle streams: read as a
// program stream, each stream a track of units.
TEST(VideoFileInput, ALoneVobWithSubtitleStreamsIsAProgramStream) {
    ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log;
    const std::string vob = (SharedTestDisc().disc / "VIDEO_TS" / "VTS_01_1.VOB").string();
    FileOutcome outcome;
    InputSource source = OpenInput(OptionList{}, vob, &outcome);
    EXPECT_EQ(source.kind, InputKind::VideoFile);
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    ASSERT_EQ(source.parts.size(), 2u);
    for (const InputPart& part : source.parts) {
        SubtitleInput input;
        ASSERT_TRUE(OpenInputPart(&source, part, &input, &outcome));
        EXPECT_TRUE(input.isVobSub);
        InputUnit unit;
        SubtitleBlock block;
        std::size_t units = 0;
        while (ReadInputUnit(&input, 0, &unit, &block)) {
            EXPECT_GE(block.headerCount, 1);
            ++units;
        }
        EXPECT_GT(units, 0u);
    }
}

}  // namespace
}  // namespace ostrel
