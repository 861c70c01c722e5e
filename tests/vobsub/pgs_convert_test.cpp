// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub on a Blu-ray PGS stream: a VobSub (or with -sup a DVD
// ".sup") of its pictures scaled to the DVD frame, reduced to four colours
// under the stream's palette, with times, places and the forced flag kept;
// read by ffmpeg at the same times and muxed by mkvmerge without warnings
// (each skipped, with the reason, where its tool is not installed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "reader/subtitle_input.h"
#include "supkit/pgs_dvd_pictures.h"
#include "supkit/rle_codec.h"
#include "supkit/show_times.h"
#include "support/packages.h"
#include "tools/pgs_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// PGS and DVD times are both counted in 90 kHz ticks.
constexpr std::uint32_t Second = 90000;
// This is the tolerance for the times ffprobe prints in seconds.
constexpr std::int64_t OneMillisecond = 90;

PgsFixtureObject Letters(std::uint16_t id, int letters) {
    // Each letter adds 42 columns, plus 16 in all: 12 letters make a 520x76 object.
    const int width = letters * 42 + 16;
    const int height = 76;
    return PgsFixtureObject{id, width, height,
                            StrokedPixels(width, height, LetterStrokes(letters, 60, 8, 8, 8), 3, PgsInk{}), 1};
}

// Each object is centred across the frame, so 520 columns in 1920 start at x = 700. The window
// covers the whole frame and the forced flag goes on every placed object. `objects` is moved into
// the set only after the loop has read it.
PgsFixtureSet Showing(std::uint32_t pts, int frameWidth, int frameHeight, std::vector<PgsFixtureObject> objects,
                      int y, bool forced = false) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = static_cast<std::uint16_t>(frameWidth);
    set.composition.height = static_cast<std::uint16_t>(frameHeight);
    set.composition.state = PgsEpochStart;
    for (const PgsFixtureObject& object : objects) {
        PgsCompositionObject placed;
        placed.objectId = object.id;
        placed.x = static_cast<std::uint16_t>((frameWidth - object.width) / 2);
        placed.y = static_cast<std::uint16_t>(y);
        placed.forced = forced;
        set.composition.objects.push_back(placed);
        // Each further object sits 200 rows higher: two lines at y = 900 are placed at rows 900
        // and 700.
        y -= 200;
    }
    set.windows = {PgsWindow{0, 0, 0, static_cast<std::uint16_t>(frameWidth), static_cast<std::uint16_t>(frameHeight)}};
    set.palette = InkPalette({});
    set.objects = std::move(objects);
    return set;
}

// 1080p: a line from 1 s to 3.5 s, two lines (forced) from 4.25 s to 6 s,
// one at 7.0111 s to the end of the stream.
Bytes ExampleStream() {
    // In ticks: 90000 to 315000, then 382500 to 540000, then 631000, which is about 7.0111 s. The
    // last set has no clearing set after it, so its picture gets no end.
    return BuildPgs({Showing(1 * Second, 1920, 1080, {Letters(0, 12)}, 900), ClearingSet(3 * Second + Second / 2, 1920, 1080),
                     Showing(4 * Second + Second / 4, 1920, 1080, {Letters(0, 20), Letters(1, 8)}, 900, true),
                     ClearingSet(6 * Second, 1920, 1080), Showing(7 * Second + 1000, 1920, 1080, {Letters(0, 5)}, 800)});
}

struct Converted {
    std::vector<SubtitleBlock> blocks;
    std::vector<InputUnit> units;
    VobSubIndex index;
    std::vector<std::string> problems;
};

// When the file cannot be opened, only `problems` is filled. Otherwise every unit is read, paired
// with its block, until ReadInputUnit returns false.
Converted ReadConverted(const fs::path& path) {
    Converted read;
    SubtitleInput input;
    FileOutcome outcome;
    if (OpenSubtitleInput(path.string(), &input, &outcome)) {
        read.index = input.index;
        InputUnit unit;
        SubtitleBlock block;
        while (ReadInputUnit(&input, 0, &unit, &block)) {
            read.blocks.push_back(block);
            read.units.push_back(unit);
        }
    }
    read.problems = outcome.problems;
    return read;
}

// Each block read is checked against the picture at the same position from ReduceForDvd. The start
// must match exactly. The end need only match within half of DelayUnit, allowing for rounding to a
// whole delay word.
void ExpectTheConvertedPictures(const Converted& read, const DvdSubPictures& expected) {
    ASSERT_EQ(read.blocks.size(), expected.pictures.size());
    for (std::size_t i = 0; i < read.blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const DvdPicture& picture = expected.pictures[i];
        const ShowTimes times = FindShowTimes(read.blocks[i]);
        EXPECT_EQ(times.startTicks, picture.pts);
        EXPECT_EQ(times.forced, picture.forced);
        // A block is hidden exactly when its picture has an end; the last picture of ExampleStream
        // has none.
        EXPECT_EQ(times.hidden, picture.end.has_value());
        if (picture.end) {
            EXPECT_LE(std::abs(times.endTicks - std::int64_t{*picture.end}), DelayUnit / 2);
        }
        // The first control header is the show header, which carries the rectangle, palette, alpha
        // and bitmap.
        const ControlHeader& show = read.blocks[i].headers[0];
        EXPECT_EQ(show.rect.left, picture.area.x);
        EXPECT_EQ(show.rect.top, picture.area.y);
        EXPECT_EQ(show.palette, picture.paletteWord);
        EXPECT_EQ(show.alpha, picture.alphaWord);
        IndexedBitmap pixels;
        DecodeSubPicture(show, &pixels);
        // The sizes are asserted first, so the pixel comparison below only runs on bitmaps of the
        // same shape.
        ASSERT_EQ(pixels.width, picture.area.width);
        ASSERT_EQ(pixels.height, picture.area.height);
        EXPECT_TRUE(pixels.pixels == picture.indices);
    }
}

TEST(PgsConvert, AVobSubOfTheReducedPicturesUnderTheStreamsPalette) {
    TempFolder folder;
    const Bytes stream = ExampleStream();
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun run = RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const Converted read = ReadConverted(folder.path / "movie.idx");
    EXPECT_TRUE(read.problems.empty());
    // There are three pictures because the two clearing sets only end pictures and add none.
    const DvdSubPictures expected = ReduceForDvd(ReadPgsStream(stream), DvdFrame576);
    ASSERT_EQ(expected.pictures.size(), 3u);
    EXPECT_EQ(read.index.width, 720);
    EXPECT_EQ(read.index.height, 576);
    EXPECT_EQ(read.index.palette, expected.palette);
    ExpectTheConvertedPictures(read, expected);
}

TEST(PgsConvert, FrameSizeAndPaletteOptionsAndTheDvdSup) {
    TempFolder folder;
    const Bytes stream = ExampleStream();
    WriteFileBytes(folder.path / "movie.sup", stream);
    const std::string palette = "-palette:000000,ff0000,00ff00,0000ff,000000,000000,000000,000000,"
                                "000000,000000,000000,000000,000000,000000,000000,000000";
    // -size:720x480 selects the 480-line frame, and -palette replaces the index palette, so entry
    // 1 becomes ff0000. The pictures must still equal those reduced for DvdFrame480.
    const ProgramRun vobsub = RunProgram(fixture::VobSubProgram, {"-size:720x480", palette, "movie.sup"}, folder.path);
    ASSERT_EQ(vobsub.exitStatus, 0) << vobsub.standardOutput << vobsub.standardError;
    const Converted read = ReadConverted(folder.path / "movie.idx");
    EXPECT_EQ(read.index.height, 480);
    EXPECT_EQ(read.index.palette[1], 0xff0000u);
    const DvdSubPictures expected = ReduceForDvd(ReadPgsStream(stream), DvdFrame480);
    ExpectTheConvertedPictures(read, expected);

    // -sup writes "movie.dvd.sup" and names it on standard output.
    const ProgramRun sup = RunProgram(fixture::VobSubProgram, {"-sup", "-size:720x480", "movie.sup"}, folder.path);
    ASSERT_EQ(sup.exitStatus, 0) << sup.standardOutput << sup.standardError;
    EXPECT_NE(sup.standardOutput.find("movie.sup --> "), std::string::npos);
    const Converted dvd = ReadConverted(folder.path / "movie.dvd.sup");
    EXPECT_TRUE(dvd.problems.empty());
    ExpectTheConvertedPictures(dvd, expected);
    ASSERT_EQ(dvd.units.size(), read.units.size());
    // The DVD ".sup" must carry the very same units, byte for byte, as the VobSub's ".sub".
    for (std::size_t i = 0; i < dvd.units.size(); ++i) EXPECT_EQ(dvd.units[i].bytes, read.units[i].bytes) << i;
}

TEST(PgsConvert, DamageIsNamedAndTheGoodSetsAreStillConverted) {
    TempFolder folder;
    Bytes stream = ExampleStream();
    const std::size_t cut = stream.size() - 5;  // inside the end segment of the last set
    stream.resize(cut);
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun run = RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    // The reported offset is 8 bytes before the cut. The run fails with status 1, yet the index
    // still holds three blocks, as many as the whole stream gives.
    EXPECT_NE(run.standardError.find("at byte " + std::to_string(stream.size() - 8) + " in \""), std::string::npos)
        << run.standardError;
    EXPECT_EQ(ReadConverted(folder.path / "movie.idx").blocks.size(), 3u);
}

// A palette that leaves the entry of the transparent background undefined
// is read as players read it, that entry transparent: the same VobSub as
// the whole palette gives, one note, exit status 0.
TEST(PgsConvert, AnUndefinedPaletteEntryIsTransparentAndNoted) {
    TempFolder folder;
    // Both streams are built from the same sets. Without `whole`, each set that has a palette
    // loses its first entry; the empty check skips sets that carry none.
    const auto stream = [](bool whole) {
        std::vector<PgsFixtureSet> sets = {Showing(1 * Second, 1920, 1080, {Letters(0, 12)}, 900),
                                           ClearingSet(3 * Second, 1920, 1080),
                                           Showing(4 * Second, 1920, 1080, {Letters(0, 6)}, 800)};
        for (PgsFixtureSet& set : sets) {
            if (!whole && !set.palette.empty()) set.palette.erase(set.palette.begin());  // entry 0, the background
        }
        return BuildPgs(sets);
    };
    WriteFileBytes(folder.path / "whole.sup", stream(true));
    WriteFileBytes(folder.path / "movie.sup", stream(false));
    // The run on the whole palette is the reference the other run must match.
    ASSERT_EQ(RunProgram(fixture::VobSubProgram, {"whole.sup"}, folder.path).exitStatus, 0);
    const ProgramRun run = RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The note is the whole of standard error: one line, and "first at byte 0" because the first
    // set starts the file.
    EXPECT_EQ(run.standardError, "OstrelVobSub: \"" + (folder.path / "movie.sup").string() +
                                     "\" uses palette entry 0, which its palettes never define (first at byte 0): it "
                                     "is shown transparent, as players show it\n");
    // The missing entry changes nothing in the output: both ".sub" files and both indexes are
    // identical.
    EXPECT_TRUE(ReadFileBytes(folder.path / "movie.sub") == ReadFileBytes(folder.path / "whole.sub"));
    const std::string index = ReadFileText(folder.path / "movie.idx");
    EXPECT_EQ(index, ReadFileText(folder.path / "whole.idx"));
}

// The start times (in ticks) of the subtitle packets ffprobe reads.
std::vector<std::int64_t> ProbedStartTimes(const fs::path& folder, const std::string& input) {
    const ProgramRun run = RunProgram(
        "ffprobe", {"-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0", input}, folder);
    // EXPECT, unlike ASSERT, lets the helper go on and return whatever times it could read.
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    std::vector<std::int64_t> times;
    std::istringstream lines(run.standardOutput);
    // Seconds become ticks, so 1.000000 gives 90000. Reading stops at the first token that is not
    // a number.
    for (double seconds; lines >> seconds;) times.push_back(std::llround(seconds * 90000));
    return times;
}

TEST(PgsConvert, FfmpegReadsTheVobSubAtTheSetsTimesAndMkvmergeMuxesIt) {
    // The test is skipped, with the reason, when either tool is not installed.
    OSTREL_REQUIRE_PROGRAM("ffprobe");
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    const Bytes stream = ExampleStream();
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun run = RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const DvdSubPictures expected = ReduceForDvd(ReadPgsStream(stream), DvdFrame576);
    const std::vector<std::int64_t> times = ProbedStartTimes(folder.path, "movie.idx");
    ASSERT_EQ(times.size(), expected.pictures.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_LE(std::abs(times[i] - std::int64_t{expected.pictures[i].pts}), OneMillisecond) << i;

    const ProgramRun mux = RunProgram("mkvmerge", {"-o", "movie.mkv", "movie.idx"}, folder.path);
    EXPECT_EQ(mux.exitStatus, 0) << mux.standardOutput;  // 1 would mean warnings
    // The output text is searched too, so a warning fails the test even if the exit status were 0.
    EXPECT_EQ(mux.standardOutput.find("Warning"), std::string::npos) << mux.standardOutput;
}

}  // namespace
}  // namespace ostrel
