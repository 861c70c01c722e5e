// SPDX-License-Identifier: GPL-3.0-or-later
// Our reading of PGS streams against ffmpeg's own decoder: every fixture
// kind (1080p and 720p, one and two objects, forced, a palette-only fade,
// objects split over segments, cropping) is laid by ffmpeg onto a plain
// frame, and the frames in the middle of each display set's time are
// compared with our composed screens laid onto the same frame. ffmpeg turns
// palette entries into RGB with its own integer tables, so colours may
// differ by a level or two. ffmpeg's command line starts each input's times
// at 0 unless told to keep them (-copyts). Skipped, with the reason, where ffmpeg is not
// installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"
#include "support/packages.h"
#include "support/pgs_frames.h"
#include "tools/pgs_fixture.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr std::uint32_t Second = 90000;
constexpr int FramesPerSecond = 2;
constexpr int StreamSeconds = 6;
constexpr PgsColour Background{32, 64, 96, 255};  // in no palette used here
constexpr int Tolerance = 2;                      // levels per channel (ffmpeg 5.1 differs by none)

// A line of letters drawn as a subtitle renderer draws them: white text,
// antialiased outermost pixels, a black edge and a half-transparent rim.
PgsFixtureObject Letters(std::uint16_t id, int letters, int size, int parts = 1) {
    const int width = letters * size * 7 / 10 + 12;
    const int height = size + 12;
    return PgsFixtureObject{id, width, height,
                            StrokedPixels(width, height, LetterStrokes(letters, size, size / 6, 6, 6), 2, PgsInk{}),
                            parts};
}

PgsFixtureSet Show(std::uint32_t pts, int width, int height, std::vector<PgsCompositionObject> placed,
                   std::vector<PgsFixtureObject> objects) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = static_cast<std::uint16_t>(width);
    set.composition.height = static_cast<std::uint16_t>(height);
    set.composition.frameRate = 0x10;
    set.composition.state = PgsEpochStart;
    set.composition.objects = std::move(placed);
    for (std::size_t i = 0; i < set.composition.objects.size(); ++i) {
        PgsCompositionObject& object = set.composition.objects[i];
        object.windowId = static_cast<std::uint8_t>(i);
        const PgsFixtureObject& defined = objects[i];
        set.windows.push_back(PgsWindow{object.windowId, object.x, object.y, static_cast<std::uint16_t>(defined.width),
                                        static_cast<std::uint16_t>(defined.height)});
    }
    set.palette = InkPalette(PgsInk{});
    set.objects = std::move(objects);
    return set;
}

PgsFixtureSet Clear(std::uint32_t pts, int width, int height, std::uint16_t number) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = static_cast<std::uint16_t>(width);
    set.composition.height = static_cast<std::uint16_t>(height);
    set.composition.frameRate = 0x10;
    set.composition.number = number;
    return set;
}

// Yellow text with antialiasing in a dark blue edge, and its rim: entries
// that put the frame's colour matrix to work.
std::vector<PgsPaletteEntry> ColourPalette() {
    return {PgsPaletteEntry{0, 16, 128, 128, 0}, PgsPaletteEntry{1, 200, 150, 60, 255},
            PgsPaletteEntry{2, 40, 110, 170, 255}, PgsPaletteEntry{3, 120, 130, 115, 255},
            PgsPaletteEntry{4, 40, 110, 170, 96}};
}

PgsFixtureSet InColour(PgsFixtureSet set) {
    set.palette = ColourPalette();
    return set;
}

// The same objects under new alpha values: a fade step.
PgsFixtureSet Fade(const PgsFixtureSet& shown, std::uint32_t pts, std::uint8_t alpha) {
    PgsFixtureSet set = shown;
    set.pts = pts;
    set.composition.number = static_cast<std::uint16_t>(shown.composition.number + 1);
    set.composition.state = PgsNormalCase;
    set.composition.paletteUpdateOnly = true;
    set.windows.clear();
    set.objects.clear();
    set.palette = InkPalette(PgsInk{});
    for (PgsPaletteEntry& entry : set.palette) entry.alpha = static_cast<std::uint8_t>(entry.alpha * alpha / 255);
    return set;
}

struct FixtureKind {
    const char* name;
    int width;
    int height;
    std::vector<PgsFixtureSet> sets;
    bool cropped = false;
};

std::vector<FixtureKind> Kinds() {
    std::vector<FixtureKind> kinds;
    const auto add = [&](const char* name, int width, int height, std::vector<PgsFixtureSet> shown) {
        std::vector<PgsFixtureSet> sets = std::move(shown);
        sets.push_back(Clear(4 * Second, width, height, 9));
        kinds.push_back({name, width, height, std::move(sets), false});
    };
    add("1080p one object", 1920, 1080, {Show(Second, 1920, 1080, {Placed(0, 700, 940)}, {Letters(0, 12, 48)})});
    add("720p one object", 1280, 720, {Show(Second, 1280, 720, {Placed(0, 400, 620)}, {Letters(0, 10, 36)})});
    add("1080p in colour", 1920, 1080,
        {InColour(Show(Second, 1920, 1080, {Placed(0, 700, 940)}, {Letters(0, 12, 48)}))});
    add("720p in colour", 1280, 720, {InColour(Show(Second, 1280, 720, {Placed(0, 400, 620)}, {Letters(0, 10, 36)}))});
    add("1080p two objects", 1920, 1080,
        {Show(Second, 1920, 1080, {Placed(0, 760, 60), Placed(1, 640, 950)}, {Letters(0, 8, 48), Letters(1, 14, 48)})});
    add("720p two objects", 1280, 720,
        {Show(Second, 1280, 720, {Placed(0, 500, 40), Placed(1, 420, 640)}, {Letters(0, 6, 36), Letters(1, 11, 36)})});
    add("forced", 1920, 1080, {Show(Second, 1920, 1080, {Placed(0, 700, 940, true)}, {Letters(0, 12, 48)})});
    const PgsFixtureSet faded = Show(Second, 1920, 1080, {Placed(0, 700, 940)}, {Letters(0, 12, 48)});
    add("palette-only fade", 1920, 1080, {faded, Fade(faded, 2 * Second, 160), Fade(faded, 3 * Second, 64)});
    add("split over segments", 1920, 1080,
        {Show(Second, 1920, 1080, {Placed(0, 100, 700)}, {Letters(0, 24, 64, 4)})});
    PgsFixtureSet cropped = Show(Second, 1920, 1080, {Placed(0, 720, 930)}, {Letters(0, 12, 48)});
    PgsCompositionObject& crop = cropped.composition.objects[0];
    crop.cropped = true;
    crop.cropX = 40;
    crop.cropY = 10;
    crop.cropWidth = 200;
    crop.cropHeight = 30;
    cropped.windows[0] = PgsWindow{0, 720, 930, 200, 30};
    add("cropping", 1920, 1080, {cropped});
    kinds.back().cropped = true;
    return kinds;
}

// The frames ffmpeg shows at `seconds` (frame rate FramesPerSecond) with the
// stream `input` laid over a frame of the background: RGB, frame after frame.
Bytes FramesFfmpegShows(const fs::path& folder, const std::string& input, int width, int height,
                        const std::vector<int>& frames) {
    std::string select = "select='";
    for (std::size_t i = 0; i < frames.size(); ++i)
        select += (i ? "+eq(n\\," : "eq(n\\,") + std::to_string(frames[i]) + ")";
    select += "'";
    char colour[160];
    std::snprintf(colour, sizeof colour, "color=c=0x%02x%02x%02x:s=%dx%d:r=%d:d=%d,format=rgb24", Background.red,
                  Background.green, Background.blue, width, height, FramesPerSecond, StreamSeconds);
    const ProgramRun run = RunProgram(
        "ffmpeg", {"-v", "error", "-copyts", "-f", "lavfi", "-i", colour, "-i", input, "-filter_complex",
                   "[0:v][1:s]overlay=format=rgb," + select, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                   "rgb24", "-y", "frames.rgb"},
        folder);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return ReadFileBytes(folder / "frames.rgb");
}

// Our frame: the background with the set's composed screen laid over it.
Bytes OurFrame(const PgsDisplaySet& set, int width, int height) { return FrameShowing(&set, width, height, Background); }

// How far two frames are apart: pixels that differ by more than the
// tolerance, the largest difference, and the first such pixel.
struct FrameDifference {
    int pixels = 0;
    int largest = 0;
    int firstX = -1;
    int firstY = -1;
};

FrameDifference Compare(const std::uint8_t* ours, const std::uint8_t* theirs, int width, int height) {
    FrameDifference difference;
    if (std::memcmp(ours, theirs, static_cast<std::size_t>(width) * height * 3) == 0) return difference;
    for (int i = 0; i < width * height; ++i) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(ours[i * 3 + c] - theirs[i * 3 + c]));
        difference.largest = std::max(difference.largest, largest);
        if (largest <= Tolerance) continue;
        if (difference.pixels++ == 0) {
            difference.firstX = i % width;
            difference.firstY = i / width;
        }
    }
    return difference;
}

// The sets with every crop flag cleared: each object shown whole.
std::vector<PgsFixtureSet> Uncropped(std::vector<PgsFixtureSet> sets) {
    for (PgsFixtureSet& set : sets) {
        for (PgsCompositionObject& object : set.composition.objects) object.cropped = false;
    }
    return sets;
}

// ffmpeg (5.1) reads a composition's crop rectangle but shows the whole
// object at the composition's place. The crop rectangle names the part of
// the object that is shown there, as our reading shows it: where ffmpeg
// disagrees on a cropped object, its frame must be the whole object's, so
// that the crop is the only difference.
TEST(PgsAgainstFfmpeg, EveryFixtureKindComposesAsFfmpegShowsIt) {
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    for (const FixtureKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        const Bytes bytes = BuildPgs(kind.sets);
        WriteFileBytes(folder.path / "x.sup", bytes);
        const PgsStream stream = ReadPgsStream(bytes);
        ASSERT_TRUE(stream.problems.empty()) << stream.problems[0].text;
        ASSERT_EQ(stream.sets.size(), kind.sets.size());
        // The frame half a second after each set takes effect.
        std::vector<int> frames;
        for (const PgsDisplaySet& set : stream.sets)
            frames.push_back(static_cast<int>(set.pts * FramesPerSecond / Second) + FramesPerSecond / 2);
        const Bytes theirs = FramesFfmpegShows(folder.path, "x.sup", kind.width, kind.height, frames);
        const std::size_t frameSize = static_cast<std::size_t>(kind.width) * kind.height * 3;
        ASSERT_EQ(theirs.size(), frameSize * frames.size());
        for (std::size_t i = 0; i < stream.sets.size(); ++i) {
            const Bytes ours = OurFrame(stream.sets[i], kind.width, kind.height);
            const FrameDifference difference = Compare(ours.data(), &theirs[frameSize * i], kind.width, kind.height);
            if (kind.cropped && difference.pixels != 0) {
                const PgsStream whole = ReadPgsStream(BuildPgs(Uncropped(kind.sets)));
                const Bytes uncropped = OurFrame(whole.sets[i], kind.width, kind.height);
                const FrameDifference left =
                    Compare(uncropped.data(), &theirs[frameSize * i], kind.width, kind.height);
                EXPECT_EQ(left.pixels, 0) << "set " << i << ": ffmpeg shows neither the crop nor the whole object";
                continue;
            }
            EXPECT_EQ(difference.pixels, 0) << "set " << i << ": largest difference " << difference.largest
                                            << ", first at (" << difference.firstX << ", " << difference.firstY << ")";
        }
    }
}

}  // namespace
}  // namespace ostrel
