// SPDX-License-Identifier: GPL-3.0-or-later
// Every reading program takes a video file: OstrelDecode, OstrelHTML,
// OstrelVobSub and OstrelOCR on Matroska (a VobSub track and a forced PGS
// track, as mkvmerge muxes them), MP4 (a VobSub track, as ffmpeg muxes it)
// and M2TS (a PGS track, as ffmpeg muxes it), each track's outputs beside
// the file under its language; and a Blu-ray folder (the test tool's, its
// main playlist's PGS stream over two clips), whose outputs are named after
// the folder in the current folder. The pictures are text drawn as the tests
// draw it, so that OstrelOCR reads it back; OstrelDecode's text of a track
// is what it writes for the stream that was muxed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/bluray_fixture.h"
#include "support/language_data.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/test_fonts.h"
#include "support/test_paths.h"
#include "support/video_fixture.h"
#include "tools/pgs_text.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

constexpr std::uint32_t Second = 90000;
const std::vector<std::string> Lines = {"The harbour was quiet.", "Then where could he be?", "Nobody answered him."};

// source.sup (PGS) and source.idx/.sub (the same pictures as DVD
// sub-pictures, by OstrelVobSub), then the three films, and the Blu-ray
// folder beside them.
void MakeFilms(const fs::path& folder) {
    ASSERT_EQ(BluRayFixtureLines, Lines);
    ASSERT_TRUE(SharedBluRayFolder().made) << SharedBluRayFolder().log;
    fs::copy(SharedBluRayFolder().disc, folder / "Film (2001)", fs::copy_options::recursive);
    std::vector<PgsTextSubtitle> subtitles;
    for (std::size_t i = 0; i < Lines.size(); ++i)
        subtitles.push_back({{Lines[i]}, static_cast<std::uint32_t>(1 + 4 * i) * Second, 2 * Second});
    WriteFileBytes(folder / "source.sup", PgsTextStream(TestFonts(), subtitles, {}));
    RunTool(VobSubProgram, {"source.sup"}, folder);
    RunTool("mkvmerge",
            {"-o", "Film (2001).mkv", "--language", "0:eng", "source.idx", "--language", "0:eng",
             "--forced-display-flag", "0:1", "source.sup"},
            folder);
    RunTool("ffmpeg", {"-v", "error", "-i", "source.idx", "-map", "0", "-c", "copy", "-metadata:s:0", "language=eng",
                       "Film (2001).mp4"},
            folder);
    RunTool("ffmpeg", {"-v", "error", "-i", "source.sup", "-map", "0", "-c", "copy", "-f", "mpegts", "-mpegts_m2ts_mode", "1", "Film (2001).m2ts"},
            folder);
}

std::vector<std::string> NewFiles(const fs::path& folder, const std::vector<std::string>& before) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(before.begin(), before.end(), name) == before.end() && name.find("_0000") == std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The text's lines after its first (which names the input), the bitmap
// names (which follow the output's name) cut to their numbers.
std::string TextBody(const std::string& text) {
    const std::string body = text.substr(std::min(text.size(), text.find('\n') + 1));
    return std::regex_replace(body, std::regex("\\{[^{}]*_0000"), "{_0000");
}

TEST(VideoFilePrograms, EveryReadingProgramTakesEveryKindOfFile) {
    for (const char* tool : {"mkvmerge", "ffmpeg"}) OSTREL_REQUIRE_PROGRAM(tool);
    OSTREL_REQUIRE(MissingFontPackage());
    LanguageDataScope language({"eng"});
    OSTREL_REQUIRE(language.MissingPackage());
    TempFolder folder;
    MakeFilms(folder.path);
    if (HasFatalFailure()) return;
    std::vector<std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path))
        before.push_back(entry.path().filename().string());

    const struct {
        const char* program;
        const char* input;
        std::vector<std::string> written;
    } cases[] = {
        {DecodeProgram, "Film (2001).mkv", {"Film (2001).en.forced.txt", "Film (2001).en.txt"}},
        {DecodeProgram, "Film (2001).mp4", {"Film (2001).en.txt"}},
        // ffmpeg writes no language for a PGS stream of an M2TS: the track's number names it.
        {DecodeProgram, "Film (2001).m2ts", {"Film (2001).0.txt"}},
        {DecodeProgram, "Film (2001)", {"Film (2001).en.txt"}},
        {HtmlProgram, "Film (2001).mkv", {"Film (2001).en.forced.html", "Film (2001).en.html"}},
        {HtmlProgram, "Film (2001).mp4", {"Film (2001).en.html"}},
        {HtmlProgram, "Film (2001).m2ts", {"Film (2001).0.html"}},
        {HtmlProgram, "Film (2001)", {"Film (2001).en.html"}},
        {VobSubProgram, "Film (2001).mkv", {"Film (2001).en.forced.idx", "Film (2001).en.forced.sub", "Film (2001).en.sup"}},
        {VobSubProgram, "Film (2001).mp4", {"Film (2001).en.sup"}},
        {VobSubProgram, "Film (2001).m2ts", {"Film (2001).0.idx", "Film (2001).0.sub"}},
        {VobSubProgram, "Film (2001)", {"Film (2001).en.idx", "Film (2001).en.sub"}},
        // The English track holds no forced entries: the forced track takes
        // the name its forced file would have had.
        {OcrProgram, "Film (2001).mkv", {"Film (2001).en.forced.srt", "Film (2001).en.srt"}},
        {OcrProgram, "Film (2001).mp4", {"Film (2001).en.srt"}},
        {OcrProgram, "Film (2001).m2ts", {"Film (2001).0.srt"}},
        {OcrProgram, "Film (2001)", {"Film (2001).en.srt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fs::path(c.program).filename()) + " " + c.input);
        const ProgramRun run = RunProgram(c.program, {c.input}, folder.path);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const std::vector<std::string> written = NewFiles(folder.path, before);
        EXPECT_EQ(written, c.written);
        if (c.program == std::string(OcrProgram)) {
            // ffmpeg's MP4 keeps the units with a duration: all but the last.
            const std::size_t read = std::string(c.input).ends_with(".mp4") ? Lines.size() - 1 : Lines.size();
            for (const std::string& name : written) {
                const std::string srt = ReadFileText(folder.path / name);
                for (std::size_t i = 0; i < Lines.size(); ++i)
                    EXPECT_EQ(srt.find(Lines[i]) != std::string::npos, i < read) << name << "\n" << srt;
            }
        }
        if (c.program == std::string(DecodeProgram) && std::string(c.input).ends_with(".mkv")) {
            // The VobSub track gives the text its index gives.
            RunTool(DecodeProgram, {"-o:reference.txt", "source.idx"}, folder.path);
            EXPECT_EQ(TextBody(ReadFileText(folder.path / "Film (2001).en.txt")),
                      TextBody(ReadFileText(folder.path / "reference.txt")));
            fs::remove(folder.path / "reference.txt");
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
            const std::string name = entry.path().filename().string();
            if (std::find(before.begin(), before.end(), name) == before.end()) fs::remove(entry.path());
        }
    }
}

// FFmpeg's libraries, and the many they bring, are loaded only by a run
// that reads a film: a run on a ".sup" starts without them (the dynamic
// loader names every file it loads when LD_DEBUG asks it to).
TEST(VideoFilePrograms, FfmpegIsLoadedOnlyForFilms) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    WritePgsFixture(folder.path, "movie");
    RunTool("mkvmerge", {"-q", "-o", "film.mkv", "movie.sup"}, folder.path);
    setenv("LD_DEBUG", "files", 1);
    const ProgramRun sup = RunProgram(DecodeProgram, {"movie.sup"}, folder.path);
    const ProgramRun film = RunProgram(DecodeProgram, {"film.mkv"}, folder.path);
    unsetenv("LD_DEBUG");
    EXPECT_EQ(sup.exitStatus, 0);
    EXPECT_EQ(sup.standardError.find("libavformat"), std::string::npos) << sup.standardError;
    EXPECT_EQ(film.exitStatus, 0);
    EXPECT_NE(film.standardError.find("ostrel_media.so"), std::string::npos);
    EXPECT_NE(film.standardError.find("libavformat"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
