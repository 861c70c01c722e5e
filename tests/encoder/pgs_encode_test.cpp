// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelEncode -pgs run as a program: the stream it writes read back by our
// reader, by the real ffmpeg (the frames it composites against our
// screens), through mkvmerge and mkvextract (the same segments, times to the
// millisecond); the frame and rate options against the profile; PNG colours
// kept; and the output gate between PGS and DVD streams of one name.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"
#include "support/encoder_fixture.h"
#include "support/language_data.h"
#include "support/packages.h"
#include "support/pgs_frames.h"
#include "support/png_file.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;
using Bytes = std::vector<std::uint8_t>;

// Because no palette the encoder writes uses this colour, any pixel left at it in a composited
// frame is one the subtitle did not cover.
constexpr PgsColour Background{32, 64, 96, 255};  // in no palette the encoder writes
// At four frames a second, frame n lies at n / 4 seconds: frame 6 is 1.5 s, frame 9 is 2.25 s,
// frame 11 is 2.75 s.
constexpr int FramesPerSecond = 4;

// The profile scope is declared after the folder, so the folder exists before the scope is built
// on its path and is removed after the scope ends.
struct PgsFolder {
    TempFolder folder;
    ProfileScope profile{folder.path};

    void Write(const std::string& name, const std::string& text) const {
        WriteFileBytes(folder.path / name, Bytes(text.begin(), text.end()));
    }
    // The folder is the working directory, so relative names such as a.srt and a.sup resolve
    // inside it.
    ProgramRun Run(std::vector<std::string> arguments) const {
        return RunProgram(fixture::EncodeProgram, arguments, folder.path);
    }
    PgsStream Read(const std::string& name) const { return ReadPgsStream(ReadFileBytes(folder.path / name)); }
};

// Two entries: a bottom line, then a top line; the profile draws with a packaged face.
const std::string TinySubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n\r\n"
    "2\r\n00:00:02,500 --> 00:00:03,250\r\n{\\an8}Top line\r\n";
// The forced section is chosen with -p:forced in the first test. There, each shown object must
// carry the forced flag.
const std::string DejaVuProfile = "[Default]\r\nFontName=DejaVu Sans\r\nFontSize=40\r\nContour=2\r\n"
                                  "[forced]\r\nForced=1\r\n";

// The sets that show something and those that clear, as (pts, objects shown).
std::vector<std::pair<std::uint32_t, std::size_t>> Timeline(const PgsStream& stream) {
    std::vector<std::pair<std::uint32_t, std::size_t>> timeline;
    // One pair per display set, in stream order. Clearing sets show zero objects.
    for (const PgsDisplaySet& set : stream.sets) timeline.emplace_back(set.pts, set.shown.size());
    return timeline;
}

// Our frame: the background with the screen the stream leaves at `seconds` laid over it.
Bytes OurFrame(const PgsStream& stream, double seconds, int width, int height) {
    const PgsDisplaySet* current = nullptr;
    for (const PgsDisplaySet& set : stream.sets) {
        // PTS are in 90 kHz ticks. The last set at or before the time wins: at 2.25 s (202500)
        // that is the clear at 180000, so the frame is plain background. Before the first set,
        // current stays null.
        if (set.pts <= seconds * 90000) current = &set;
    }
    return FrameShowing(current, width, height, Background);
}

// Pixels more than two levels apart (ffmpeg's integer colour tables).
int Differing(const Bytes& ours, const Bytes& theirs) {
    int count = 0;
    // Steps over rgb24 triples and stops at the shorter buffer. A pixel counts once, however many
    // of its channels differ.
    for (std::size_t i = 0; i + 2 < ours.size() && i + 2 < theirs.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            // The bytes are promoted to int before subtracting, so the difference can be negative
            // and std::abs applies.
            if (std::abs(ours[i + c] - theirs[i + c]) > 2) {
                ++count;
                break;
            }
        }
    }
    return count;
}

TEST(PgsEncode, SubRipToPgsThatOurReaderAndFfmpegShowAlike) {
    OSTREL_REQUIRE(MissingFontPackage());
    OSTREL_REQUIRE_PROGRAM("ffmpeg");
    const PgsFolder f;
    f.Write("OstrelEncode.ini", DejaVuProfile);
    f.Write("a.srt", TinySubRip);
    // -p:forced picks the profile's forced section.
    const ProgramRun run = f.Run({"-pgs", "-p:forced", "a.srt"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError << run.standardOutput;
    const Bytes bytes = ReadFileBytes(f.folder.path / "a.sup");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], 'G');
    // Without a size option the log must report the Blu-ray default frame of 1920x1080.
    EXPECT_NE(ReadFileText(f.folder.path / "a.log").find("Stream    = Blu-ray PGS, 1920x1080"), std::string::npos);

    const PgsStream stream = ReadPgsStream(bytes);
    // The message after << is only evaluated when the assertion fails, so front() is only called
    // on a non-empty list.
    ASSERT_TRUE(stream.problems.empty()) << stream.problems.front().text;
    // Shown and cleared at the entries' times, to the tick.
    const std::vector<std::pair<std::uint32_t, std::size_t>> expected = {
        {90000, 1}, {180000, 0}, {225000, 1}, {292500, 0}};
    EXPECT_EQ(Timeline(stream), expected);
    for (const PgsDisplaySet& set : stream.sets) {
        EXPECT_EQ(set.composition.width, 1920);
        EXPECT_EQ(set.composition.height, 1080);
        // 0x10 is the code the options test expects when neither options nor profile give a rate.
        EXPECT_EQ(set.composition.frameRate, 0x10);
        for (const PgsShownObject& object : set.shown) EXPECT_TRUE(object.forced);
        // No segment may be decoded after it is due.
        for (const PgsSegment& segment : set.segments) EXPECT_LE(segment.dts, segment.pts);
    }
    // The bottom line below the middle, the top line above it; white text on a black contour.
    ASSERT_EQ(stream.sets[0].shown.size(), 1u);
    // 540 is half the 1080-line frame. The second entry's {\an8} tag places it at the top.
    EXPECT_GT(stream.sets[0].shown[0].y, 540);
    EXPECT_LT(stream.sets[2].shown[0].y, 540);
    // sets[0] shows "Hello". Counting exact opaque white and black pixels checks the text and
    // contour colours from the profile.
    const PgsScreen hello = ComposePgsScreen(stream.sets[0]);
    int white = 0;
    int black = 0;
    for (const PgsColour& pixel : hello.pixels) {
        if (pixel.alpha == 255 && pixel.red == 255 && pixel.green == 255 && pixel.blue == 255) ++white;
        if (pixel.alpha == 255 && pixel.red == 0 && pixel.green == 0 && pixel.blue == 0) ++black;
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 100);

    // ffmpeg's frames at 1.5 s (Hello), 2.25 s (cleared) and 2.75 s (Top line).
    char colour[160];
    // A four-second clip at four frames a second gives 16 background frames, enough to reach frame
    // 11.
    std::snprintf(colour, sizeof colour, "color=c=0x%02x%02x%02x:s=1920x1080:r=%d:d=4,format=rgb24", Background.red,
                  Background.green, Background.blue, FramesPerSecond);
    // This list must match the select expression below, where the commas are escaped for the
    // filter parser.
    const std::vector<int> frames = {6, 9, 11};
    const ProgramRun ffmpeg = RunProgram(
        "ffmpeg", {"-v", "error", "-copyts", "-f", "lavfi", "-i", colour, "-i", "a.sup", "-filter_complex",
                   "[0:v][1:s]overlay=format=rgb,select='eq(n\\,6)+eq(n\\,9)+eq(n\\,11)'", "-fps_mode", "passthrough",
                   "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", "frames.rgb"},
        f.folder.path);
    // -copyts keeps the subtitle times on the clip's clock, and passthrough keeps only the
    // selected frames, so the output holds exactly three frames.
    ASSERT_EQ(ffmpeg.exitStatus, 0) << ffmpeg.standardError;
    const Bytes theirs = ReadFileBytes(f.folder.path / "frames.rgb");
    // One rgb24 frame is 1920 * 1080 * 3 = 6,220,800 bytes.
    const std::size_t frameBytes = std::size_t{1920} * 1080 * 3;
    ASSERT_EQ(theirs.size(), frameBytes * frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double seconds = static_cast<double>(frames[i]) / FramesPerSecond;
        const Bytes ours = OurFrame(stream, seconds, 1920, 1080);
        // Cuts frame i out of ffmpeg's concatenated output.
        const Bytes frame(theirs.begin() + static_cast<std::ptrdiff_t>(i * frameBytes),
                          theirs.begin() + static_cast<std::ptrdiff_t>((i + 1) * frameBytes));
        // The tolerance in Differing absorbs small rounding in colour conversion, so any counted
        // pixel is a real difference in placement or colour.
        EXPECT_EQ(Differing(ours, frame), 0) << "at " << seconds << " s";
    }
}

TEST(PgsEncode, MkvmergeAndMkvextractGiveTheSameSegmentsBack) {
    OSTREL_REQUIRE(MissingFontPackage());
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    OSTREL_REQUIRE_PROGRAM("mkvextract");
    const PgsFolder f;
    f.Write("OstrelEncode.ini", DejaVuProfile);
    f.Write("a.srt", TinySubRip);
    ASSERT_EQ(f.Run({"-pgs", "a.srt"}).exitStatus, 0);
    // Muxes the encoder's stream into Matroska, then takes track 0 back out as b.sup.
    const ProgramRun mux = RunProgram("mkvmerge", {"-q", "-o", "a.mkv", "a.sup"}, f.folder.path);
    ASSERT_EQ(mux.exitStatus, 0) << mux.standardOutput;
    const ProgramRun extract = RunProgram("mkvextract", {"-q", "a.mkv", "tracks", "0:b.sup"}, f.folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;

    const PgsStream ours = f.Read("a.sup");
    const PgsStream back = f.Read("b.sup");
    ASSERT_TRUE(back.problems.empty()) << back.problems.front().text;
    ASSERT_EQ(back.sets.size(), ours.sets.size());
    const Bytes original = ReadFileBytes(f.folder.path / "a.sup");
    const Bytes returned = ReadFileBytes(f.folder.path / "b.sup");
    for (std::size_t i = 0; i < ours.sets.size(); ++i) {
        // Dividing by 90 turns ticks into whole milliseconds, the precision the round trip is
        // checked to.
        EXPECT_EQ(back.sets[i].pts / 90, ours.sets[i].pts / 90) << "set " << i;  // milliseconds
        ASSERT_EQ(back.sets[i].segments.size(), ours.sets[i].segments.size());
        for (std::size_t s = 0; s < ours.sets[i].segments.size(); ++s) {
            const PgsSegment& a = ours.sets[i].segments[s];
            const PgsSegment& b = back.sets[i].segments[s];
            EXPECT_EQ(a.type, b.type);
            ASSERT_EQ(a.size, b.size);
            // Only the bytes after each segment's head are compared. The head's timestamps may
            // shift below a millisecond, but the payloads must be byte for byte the same.
            EXPECT_EQ(0, std::memcmp(&original[a.offset + PgsSegmentHeadSize], &returned[b.offset + PgsSegmentHeadSize],
                                     a.size))
                << "set " << i << " segment " << s;
        }
    }
}

TEST(PgsEncode, FrameAndRateFromOptionsThenProfileThenDefaults) {
    OSTREL_REQUIRE(MissingFontPackage());
    // Each case gives the profile lines, the options, and the composition width, height and rate
    // code that sets[0] must carry.
    struct Case {
        std::string profile;
        std::vector<std::string> options;
        int width, height;
        std::uint8_t rate;
    };
    // The cases in order: defaults, options alone, profile alone, and options overriding a profile
    // that disagrees on both frame and rate.
    const std::vector<Case> cases = {
        {"", {"-pgs"}, 1920, 1080, 0x10},
        {"", {"-pgs", "-size:1280x720", "-fr:25"}, 1280, 720, 0x30},
        {"FrameW=720\r\nFrameH=576\r\nFrameRate=25\r\n", {"-pgs"}, 720, 576, 0x30},
        {"FrameW=720\r\nFrameH=480\r\nFrameRate=29.97\r\n", {"-pgs", "-size:1920x1080", "-fr:59.94"}, 1920, 1080, 0x70},
    };
    for (const Case& c : cases) {
        const PgsFolder f;
        // The case's profile lines are appended to a [Default] section.
        f.Write("OstrelEncode.ini", "[Default]\r\nFontName=DejaVu Sans\r\n" + c.profile);
        f.Write("a.srt", TinySubRip);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("a.srt");
        const ProgramRun run = f.Run(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        const PgsStream stream = f.Read("a.sup");
        ASSERT_FALSE(stream.sets.empty());
        EXPECT_EQ(stream.sets[0].composition.width, c.width);
        EXPECT_EQ(stream.sets[0].composition.height, c.height);
        EXPECT_EQ(stream.sets[0].composition.frameRate, c.rate);
        // Every object must fit inside the chosen frame's height.
        for (const PgsShownObject& object : stream.sets[0].shown) EXPECT_LE(object.y + object.height, c.height);
    }
    // A profile frame Blu-ray lacks, and -size: or -fr: without -pgs: refused, nothing written.
    const PgsFolder f;
    // A profile width of 704 is a frame the test expects -pgs to refuse.
    f.Write("OstrelEncode.ini", "[Default]\r\nFrameW=704\r\n");
    f.Write("a.srt", TinySubRip);
    // Each refusal must exit with status 1 and leave neither a stream nor a log behind.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-pgs", "a.srt"}, {"-size:1920x1080", "a.srt"}, {"-fr:25", "a.srt"}}) {
        const ProgramRun run = f.Run(arguments);
        EXPECT_EQ(run.exitStatus, 1) << arguments.front();
        EXPECT_FALSE(fs::exists(f.folder.path / "a.sup")) << arguments.front();
        EXPECT_FALSE(fs::exists(f.folder.path / "a.log")) << arguments.front();
    }
    // Bad values after -pgs are refused too: 1920x1000 is not an accepted frame, and 30 is not an
    // accepted rate.
    EXPECT_EQ(f.Run({"-pgs", "-size:1920x1000", "a.srt"}).exitStatus, 1);
    EXPECT_EQ(f.Run({"-pgs", "-fr:30", "a.srt"}).exitStatus, 1);
}

TEST(PgsEncode, APngKeepsItsColoursAndALineAtTheTopAndOneAtTheBottomAreTwoObjects) {
    const PgsFolder f;
    // A 1920x1080 picture: a red bar near the top, a half-transparent green one near the bottom.
    platform::PngPicture png;
    png.width = 1920;
    png.height = 1080;
    png.colourType = platform::PngColourType::Rgba;
    png.samples.assign(std::size_t{1920} * 1080 * 4, 0);
    // Samples are RGBA, four per pixel, at (y * 1920 + x) * 4 + channel.
    const auto paint = [&](int x0, int y0, int w, int h, std::array<std::uint16_t, 4> rgba) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                for (int c = 0; c < 4; ++c) png.samples[(static_cast<std::size_t>(y) * 1920 + x) * 4 + c] = rgba[c];
            }
        }
    };
    // The red bar covers rows 100 to 139 and the green bar rows 950 to 979. The gap between them
    // makes the encoder split the picture into two objects.
    paint(800, 100, 300, 40, {200, 30, 40, 255});
    paint(700, 950, 500, 30, {20, 180, 60, 128});
    ASSERT_EQ(WritePngFile(f.folder.path / "pic.png", png), platform::PngResult::Ok);
    // A frame-numbered line shows pic.png from frame 25 to frame 50.
    f.Write("a.txt", "{25}{50}{pic.png}\r\n");
    const ProgramRun run = f.Run({"-pgs", "a.txt"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError << run.standardOutput;
    const PgsStream stream = f.Read("a.sup");
    ASSERT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.sets.size(), 2u);
    EXPECT_EQ(stream.sets[0].pts, 90000u);  // frame 25 at 25 frames a second
    EXPECT_EQ(stream.sets[1].pts, 180000u);
    const std::vector<PgsShownObject>& shown = stream.sets[0].shown;
    ASSERT_EQ(shown.size(), 2u);
    // A picture of the frame's size stands at the frame's corner: the bars keep their places.
    EXPECT_EQ(shown[0].x, 800);
    EXPECT_EQ(shown[0].width, 300);
    EXPECT_EQ(shown[0].height, 40);
    EXPECT_EQ(shown[1].x, 700);
    EXPECT_EQ(shown[1].width, 500);
    EXPECT_EQ(shown[1].height, 30);
    EXPECT_EQ(shown[0].y, 100);
    EXPECT_EQ(shown[1].y, 950);
    // front() is the palette entry of each object's first pixel, which lies inside a bar.
    const PgsColour red = stream.sets[0].colours[ShownEntries(shown[0]).front()];
    const PgsColour green = stream.sets[0].colours[ShownEntries(shown[1]).front()];
    // A tolerance of 3 allows for rounding in the palette. The alpha values must match exactly.
    EXPECT_NEAR(red.red, 200, 3);
    EXPECT_NEAR(red.green, 30, 3);
    EXPECT_NEAR(red.blue, 40, 3);
    EXPECT_EQ(red.alpha, 255);
    EXPECT_NEAR(green.green, 180, 3);
    EXPECT_EQ(green.alpha, 128);
}

TEST(PgsEncode, ABitmapKeepsItsColoursOverATransparentBackground) {
    const PgsFolder f;
    // A blue bar with a yellow stripe on black (the background a DVD stream leaves out).
    WriteColourBitmap(f.folder.path / "pic.bmp", 64, 16, [](int x, int y) -> std::array<std::uint8_t, 3> {
        if (x < 8 || x >= 56 || y < 4 || y >= 12) return {0, 0, 0};
        return y == 8 ? std::array<std::uint8_t, 3>{250, 220, 20} : std::array<std::uint8_t, 3>{40, 60, 230};
    });
    f.Write("a.txt", "{25}{50}{pic.bmp}\r\n");
    // A bitmap on a 720x576 frame checks colour keeping away from the default size.
    const ProgramRun run = f.Run({"-pgs", "-size:720x576", "a.txt"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError << run.standardOutput;
    const PgsStream stream = f.Read("a.sup");
    ASSERT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.sets.size(), 2u);
    ASSERT_EQ(stream.sets[0].shown.size(), 1u);
    const PgsShownObject& bar = stream.sets[0].shown[0];
    EXPECT_EQ(bar.width, 48);
    EXPECT_EQ(bar.height, 8);
    const std::vector<std::uint8_t> entries = ShownEntries(bar);
    const PgsColour blue = stream.sets[0].colours[entries.front()];
    // The yellow stripe is picture row 8, which is row 4 of the object starting at row 4. Entry 4
    // * 48 is therefore the first pixel of that row.
    const PgsColour yellow = stream.sets[0].colours[entries[4 * 48]];
    EXPECT_NEAR(blue.red, 40, 3);
    EXPECT_NEAR(blue.green, 60, 3);
    EXPECT_NEAR(blue.blue, 230, 3);
    EXPECT_EQ(blue.alpha, 255);
    EXPECT_NEAR(yellow.red, 250, 3);
    EXPECT_NEAR(yellow.blue, 20, 3);
}

TEST(PgsEncode, APgsOutputReplacesAPgsStreamButNeverADvdOne) {
    OSTREL_REQUIRE(MissingFontPackage());
    const PgsFolder f;
    f.Write("OstrelEncode.ini", DejaVuProfile);
    f.Write("a.srt", TinySubRip);
    // Without -pgs the encoder writes a DVD stream, whose first byte is 'S' rather than 'P'.
    ASSERT_EQ(f.Run({"a.srt"}).exitStatus, 0);  // a DVD stream
    const Bytes dvd = ReadFileBytes(f.folder.path / "a.sup");
    ASSERT_EQ(dvd[0], 'S');
    const ProgramRun pgs = f.Run({"-pgs", "a.srt"});
    ASSERT_EQ(pgs.exitStatus, 0) << pgs.standardError;
    // Over a DVD stream of the same name, the PGS output goes to a.01.sup, reported on standard
    // error, and a.sup is left untouched.
    EXPECT_NE(pgs.standardError.find("a.01.sup"), std::string::npos) << pgs.standardError;
    EXPECT_EQ(ReadFileBytes(f.folder.path / "a.sup"), dvd);
    ASSERT_TRUE(fs::exists(f.folder.path / "a.01.sup"));
    EXPECT_EQ(ReadFileBytes(f.folder.path / "a.01.sup")[0], 'P');
    // Again over the PGS stream: replaced, no third name.
    fs::remove(f.folder.path / "a.sup");
    fs::rename(f.folder.path / "a.01.sup", f.folder.path / "a.sup");
    const Bytes before = ReadFileBytes(f.folder.path / "a.sup");
    ASSERT_EQ(f.Run({"-pgs", "a.srt"}).exitStatus, 0);
    EXPECT_FALSE(fs::exists(f.folder.path / "a.01.sup"));
    // Same input and options, so the rewritten stream must equal the earlier bytes.
    EXPECT_EQ(ReadFileBytes(f.folder.path / "a.sup"), before);
}

TEST(PgsEncode, OstrelOcrReadsTheStreamBack) {
    OSTREL_REQUIRE(MissingFontPackage());
    const LanguageDataScope english({"eng"});
    OSTREL_REQUIRE(english.MissingPackage());
    const PgsFolder f;
    f.Write("OstrelEncode.ini", DejaVuProfile);
    f.Write("a.srt", "1\r\n00:00:01,000 --> 00:00:02,500\r\nThe train leaves at nine\r\n");
    // -o: sets the output name, so the OCR step reads b.sup and writes b.srt beside it.
    ASSERT_EQ(f.Run({"-pgs", "-o:b.sup", "a.srt"}).exitStatus, 0);
    const ProgramRun ocr = RunProgram(fixture::OcrProgram, {"-lang:eng", "b.sup"}, f.folder.path);
    ASSERT_EQ(ocr.exitStatus, 0) << ocr.standardError;
    // The recognized text and times must match the source entry, followed by the blank line that
    // ends the entry.
    EXPECT_EQ(ReadFileText(f.folder.path / "b.srt"), "1\r\n00:00:01,000 --> 00:00:02,500\r\nThe train leaves at nine\r\n\r\n");
}

}  // namespace
}  // namespace ostrel
