// SPDX-License-Identifier: GPL-3.0-or-later
// VobSub between this suite and the real tools: mkvmerge muxes our index
// into Matroska and mkvextract gives it back; ffmpeg reads our VobSub with
// the same times and pictures; a VobSub that ffmpeg's encoder wrote (through
// Matroska and mkvextract) reads exactly, its pictures as ffmpeg shows them.
// Each test is skipped, with the reason, where its tool is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "tools/sample_stream.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

using Bytes = std::vector<std::uint8_t>;

constexpr int FrameWidth = 720;
constexpr int FrameHeight = 576;
constexpr std::uint32_t Background = 0xff00ff;  // in no palette used here
constexpr std::uint32_t OneMillisecond = 90;    // ticks
constexpr int SampleUnits = 5;                   // one every 4 s from 1 s, shown 2 to 4 s
const std::string DistinctPalette =
    "-palette:000000,ff0000,00ff00,0000ff,000000,000000,000000,000000,"
    "000000,000000,000000,000000,000000,000000,000000,000000";

// The sample stream as movie.sup and, through OstrelVobSub, movie.idx and movie.sub.
void WriteSampleVobSub(const fs::path& folder, const std::vector<std::string>& options) {
    ASSERT_TRUE(WriteSampleStream((folder / "movie.sup").c_str(), SampleUnits, true));
    std::vector<std::string> arguments = options;
    arguments.push_back("movie.sup");
    const ProgramRun run = RunProgram(fixture::VobSubProgram, arguments, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
}

// Every unit of every stream of an input, and its palette.
struct Units {
    std::vector<InputUnit> units;
    std::vector<SubtitleBlock> blocks;
    VobSubPalette palette{};
    std::vector<std::string> problems;
};

Units ReadUnits(const fs::path& path) {
    Units read;
    SubtitleInput input;
    FileOutcome outcome;
    if (OpenSubtitleInput(path.string(), &input, &outcome)) {
        read.palette = input.index.palette;
        for (std::size_t s = 0; s < input.streams.size(); ++s) {
            InputUnit unit;
            SubtitleBlock block;
            while (ReadInputUnit(&input, s, &unit, &block)) {
                read.units.push_back(unit);
                read.blocks.push_back(block);
            }
        }
    }
    read.problems = outcome.problems;
    return read;
}

// The units of two inputs: the same bytes, times within 1 ms.
void ExpectSameUnits(const Units& a, const Units& b) {
    ASSERT_EQ(a.units.size(), b.units.size());
    for (std::size_t i = 0; i < a.units.size(); ++i) {
        EXPECT_EQ(a.units[i].bytes, b.units[i].bytes) << "unit " << i;
        const std::int64_t difference = std::int64_t{a.units[i].startTime} - b.units[i].startTime;
        EXPECT_LE(std::abs(difference), OneMillisecond) << "unit " << i;
    }
}

// The start times (in ticks) of the subtitle packets ffprobe reads.
std::vector<std::int64_t> ProbedStartTimes(const fs::path& folder, const std::string& input) {
    const ProgramRun run = RunProgram("ffprobe", {"-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0",
                                                  input},
                                      folder);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    std::vector<std::int64_t> times;
    std::istringstream lines(run.standardOutput);
    for (double seconds; lines >> seconds;) times.push_back(std::llround(seconds * 90000));
    return times;
}

// The frame at `second` + 0.5 of each unit, as ffmpeg shows the subtitles of
// `input` over a plain background: RGB, 3 bytes a pixel, frame after frame.
Bytes FramesFfmpegShows(const fs::path& folder, const std::string& input, const std::vector<int>& frames) {
    std::string select = "select='";
    for (std::size_t i = 0; i < frames.size(); ++i)
        select += (i ? "+eq(n\\," : "eq(n\\,") + std::to_string(frames[i]) + ")";
    select += "'";
    const ProgramRun run = RunProgram(
        "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=0xff00ff:s=720x576:r=2:d=30,format=rgb24", "-i", input,
                   "-filter_complex", "[0:v][1:s]overlay=format=rgb," + select, "-fps_mode", "passthrough", "-f",
                   "rawvideo", "-pix_fmt", "rgb24", "-y", "frames.rgb"},
        folder);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return ReadFileBytes(folder / "frames.rgb");
}

// The frame our decoding shows: the background, and each pixel of the first
// control header's picture whose alpha is not 0 in its palette colour.
Bytes FrameWeShow(const SubtitleBlock& block, const VobSubPalette& palette) {
    Bytes frame;
    for (int i = 0; i < FrameWidth * FrameHeight; ++i)
        frame.insert(frame.end(), {Background >> 16, Background >> 8 & 0xFF, Background & 0xFF});
    const ControlHeader& header = block.headers[0];
    IndexedBitmap picture;
    DecodeSubPicture(header, &picture);
    for (int line = 0; line < picture.height; ++line)
        for (int x = 0; x < picture.width; ++x) {
            const int index = picture.At(x, line);
            const int alpha = header.alpha >> (4 * index) & 0xF;
            const std::uint32_t colour = palette[header.palette >> (4 * index) & 0xF];
            EXPECT_TRUE(alpha == 0 || alpha == 0xF) << "a blend the comparison does not model";
            const int fx = header.rect.left + x;
            const int fy = header.rect.top + line;
            if (alpha == 0 || fx >= FrameWidth || fy >= FrameHeight) continue;
            const std::size_t at = static_cast<std::size_t>(fy * FrameWidth + fx) * 3;
            frame[at] = static_cast<std::uint8_t>(colour >> 16);
            frame[at + 1] = static_cast<std::uint8_t>(colour >> 8);
            frame[at + 2] = static_cast<std::uint8_t>(colour);
        }
    return frame;
}

// ffmpeg's pictures of `input` against ours of the same units.
void ExpectFfmpegShowsOurPictures(const fs::path& folder, const std::string& input, const Units& ours) {
    std::vector<int> frames;
    for (const InputUnit& unit : ours.units) frames.push_back(static_cast<int>(unit.startTime / 45000) + 1);
    const Bytes shown = FramesFfmpegShows(folder, input, frames);
    const std::size_t frameSize = std::size_t{FrameWidth} * FrameHeight * 3;
    ASSERT_EQ(shown.size(), frameSize * ours.units.size());
    for (std::size_t i = 0; i < ours.units.size(); ++i) {
        const Bytes expected = FrameWeShow(ours.blocks[i], ours.palette);
        const Bytes frame(shown.begin() + static_cast<std::ptrdiff_t>(i * frameSize),
                          shown.begin() + static_cast<std::ptrdiff_t>((i + 1) * frameSize));
        std::size_t differing = 0;
        for (std::size_t b = 0; b < frameSize; ++b) differing += frame[b] != expected[b];
        EXPECT_EQ(differing, 0u) << "subtitle " << i;
    }
}

TEST(RealClients, MatroskaMuxesOurIndexAndGivesItBack) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    OSTREL_REQUIRE_PROGRAM("mkvextract");
    TempFolder folder;
    WriteSampleVobSub(folder.path, {"-lang:de"});
    const ProgramRun mux = RunProgram("mkvmerge", {"-o", "movie.mkv", "movie.idx"}, folder.path);
    EXPECT_EQ(mux.exitStatus, 0) << mux.standardOutput;  // 1 would mean warnings
    EXPECT_EQ(mux.standardOutput.find("Warning"), std::string::npos) << mux.standardOutput;
    const ProgramRun extract =
        RunProgram("mkvextract", {"movie.mkv", "tracks", "0:back.idx"}, folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;
    EXPECT_NE(ReadFileText(folder.path / "back.idx").find("id: de, index: 0"), std::string::npos);

    const Units original = ReadUnits(folder.path / "movie.sup");
    const Units back = ReadUnits(folder.path / "back.idx");
    EXPECT_TRUE(back.problems.empty()) << back.problems.front();
    ExpectSameUnits(original, back);
    const ProgramRun toSup = RunProgram(fixture::VobSubProgram, {"back.idx"}, folder.path);
    EXPECT_EQ(toSup.exitStatus, 0) << toSup.standardError;
    ExpectSameUnits(original, ReadUnits(folder.path / "back.sup"));
}

TEST(RealClients, FfmpegReadsOurTimesAndPictures) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    OSTREL_REQUIRE_PROGRAM("ffprobe");
    TempFolder folder;
    WriteSampleVobSub(folder.path, {DistinctPalette});
    const Units ours = ReadUnits(folder.path / "movie.idx");
    ASSERT_EQ(ours.units.size(), static_cast<std::size_t>(SampleUnits));
    const std::vector<std::int64_t> times = ProbedStartTimes(folder.path, "movie.idx");
    ASSERT_EQ(times.size(), ours.units.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_LE(std::abs(times[i] - std::int64_t{ours.units[i].startTime}), OneMillisecond) << "subtitle " << i;
    ExpectFfmpegShowsOurPictures(folder.path, "movie.idx", ours);
}

TEST(RealClients, VobSubFromFfmpegsEncoderReadsExactly) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    OSTREL_REQUIRE_PROGRAM("mkvextract");
    TempFolder folder;
    WriteSampleVobSub(folder.path, {DistinctPalette});
    const ProgramRun encode = RunProgram(
        "ffmpeg", {"-v", "error", "-i", "movie.idx", "-c:s", "dvdsub", "-f", "matroska", "-y", "other.mkv"},
        folder.path);
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardError;
    const ProgramRun extract = RunProgram("mkvextract", {"other.mkv", "tracks", "0:other.idx"}, folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;

    const Units original = ReadUnits(folder.path / "movie.sup");
    const Units other = ReadUnits(folder.path / "other.idx");
    EXPECT_TRUE(other.problems.empty()) << other.problems.front();
    ASSERT_EQ(other.units.size(), original.units.size());
    for (std::size_t i = 0; i < other.units.size(); ++i) {
        const std::int64_t difference = std::int64_t{other.units[i].startTime} - original.units[i].startTime;
        EXPECT_LE(std::abs(difference), OneMillisecond) << "unit " << i;
    }
    // OstrelVobSub takes no -bitmap: it would refuse it.
    const std::pair<const char*, std::vector<std::string>> runs[] = {
        {fixture::VobSubProgram, {"other.idx"}}, {fixture::DecodeProgram, {"-bitmap", "other.idx"}}};
    for (const auto& [program, arguments] : runs) {
        const ProgramRun run = RunProgram(program, arguments, folder.path);
        EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.standardError;
        EXPECT_EQ(run.standardError, "");
    }
    ExpectFfmpegShowsOurPictures(folder.path, "other.idx", other);
}

}  // namespace
}  // namespace ostrel
