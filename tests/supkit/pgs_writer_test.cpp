// SPDX-License-Identifier: GPL-3.0-or-later
// The PGS writer read back by our own reader: the pictures given come back
// with their pixels, palette, places, forced flags and times to the tick;
// the segments keep DTS <= PTS, split a large object's code, start an epoch
// with every picture and clear the screen at each end time.
#include "supkit/pgs_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "supkit/pgs_stream.h"

namespace ostrel {
namespace {

// Every entry used at least once, in a pattern that makes runs and single pixels.
PgsPictureObject Patterned(int x, int y, int width, int height, int entries, bool forced = false) {
    // The entry at (row, column) is (column / (1 + row % 3) + row) % entries, so on row 0 it
    // changes every pixel, on row 1 every two and on row 2 every three; for example row 1, column
    // 4 gives (2 + 1) % entries.
    PgsPictureObject object{x, y, width, height, {}, forced};
    object.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            object.pixels[static_cast<std::size_t>(row) * width + column] =
                static_cast<std::uint8_t>((column / (1 + row % 3) + row) % entries);
    }
    return object;
}

std::vector<PgsColour> Colours(int count) {
    // Entry 0 is transparent and every other entry has alpha 255 - i % 7, between 249 and 255; the
    // colour channels also vary with i, so neighbouring entries differ.
    std::vector<PgsColour> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(PgsColour{static_cast<std::uint8_t>(i * 37 % 256), static_cast<std::uint8_t>(255 - i),
                                    static_cast<std::uint8_t>(i * 11 % 256), static_cast<std::uint8_t>(i == 0 ? 0 : 255 - i % 7)});
    return palette;
}

// Colours through 8-bit Y'CbCr come back within a few levels.
void ExpectNear(const PgsColour& got, const PgsColour& want) {
    // Alpha is compared exactly, and each colour channel within 3 levels.
    EXPECT_LE(std::abs(got.red - want.red), 3);
    EXPECT_LE(std::abs(got.green - want.green), 3);
    EXPECT_LE(std::abs(got.blue - want.blue), 3);
    EXPECT_EQ(got.alpha, want.alpha);
}

// These are the fields of one segment head, plus the offset of that head within the bytes.
struct Segment {
    std::uint8_t type;
    std::uint32_t pts;
    std::uint32_t dts;
    std::size_t size;
    std::size_t offset;
};

// Walks the heads one after another while a whole head still fits, checking the 'P' 'G' mark. PTS
// sits big-endian at bytes 2 to 5, DTS at 6 to 9, the type at 10 and the payload size at 11 and
// 12, and the next head follows after head plus payload. Trailing bytes shorter than a head are
// left unread.
std::vector<Segment> Segments(const std::vector<std::uint8_t>& bytes) {
    std::vector<Segment> segments;
    for (std::size_t at = 0; at + PgsSegmentHeadSize <= bytes.size();) {
        EXPECT_EQ(bytes[at], 'P');
        EXPECT_EQ(bytes[at + 1], 'G');
        const auto be32 = [&](std::size_t i) {
            return std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 | std::uint32_t{bytes[i + 2]} << 8 |
                   bytes[i + 3];
        };
        const std::size_t size = std::size_t{bytes[at + 11]} << 8 | bytes[at + 12];
        segments.push_back(Segment{bytes[at + 10], be32(at + 2), be32(at + 6), size, at});
        at += PgsSegmentHeadSize + size;
    }
    return segments;
}

// The pictures as the reader gives them back: each shown set against its picture.
void ExpectRoundTrip(const std::vector<PgsPicture>& pictures, const PgsVideoFormat& format) {
    const std::vector<std::uint8_t> bytes = WritePgsStream(pictures, format);
    const PgsStream stream = ReadPgsStream(bytes);
    ASSERT_TRUE(stream.problems.empty()) << stream.problems.front().text;
    std::size_t next = 0;
    for (const PgsDisplaySet& set : stream.sets) {
        EXPECT_EQ(set.composition.width, format.width);
        EXPECT_EQ(set.composition.height, format.height);
        EXPECT_EQ(set.composition.frameRate, format.frameRate);
        // Sets that show nothing are the clearing sets and match no picture; each other set takes
        // the next picture in order, and next ending at pictures.size() shows that each picture
        // appeared once.
        if (set.shown.empty()) continue;
        ASSERT_LT(next, pictures.size());
        const PgsPicture& picture = pictures[next++];
        EXPECT_EQ(set.composition.state, PgsEpochStart);
        EXPECT_EQ(set.pts, picture.start);
        ASSERT_EQ(set.shown.size(), picture.objects.size());
        // There is one window per object, and each one is exactly its object's rectangle.
        ASSERT_EQ(set.windows.size(), picture.objects.size());
        for (std::size_t i = 0; i < picture.objects.size(); ++i) {
            const PgsPictureObject& want = picture.objects[i];
            const PgsShownObject& got = set.shown[i];
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.forced, want.forced);
            EXPECT_EQ(ShownEntries(got), want.pixels);
            // Each window holds exactly its object.
            EXPECT_EQ(set.windows[i].x, want.x);
            EXPECT_EQ(set.windows[i].y, want.y);
            EXPECT_EQ(set.windows[i].width, want.width);
            EXPECT_EQ(set.windows[i].height, want.height);
        }
        // Only the picture's own palette entries are checked, each near its colour after the trip
        // through the stream.
        for (std::size_t entry = 0; entry < picture.palette.size(); ++entry)
            ExpectNear(set.colours[entry], picture.palette[entry]);
    }
    EXPECT_EQ(next, pictures.size());

    // Every segment's decoding starts no later than its presentation, and no
    // set starts decoding before the set before it is presented.
    std::uint32_t lastSetPts = 0;
    for (const PgsDisplaySet& set : stream.sets) {
        // lastSetPts starts at 0, so the first set passes this check trivially.
        EXPECT_GE(set.dts, lastSetPts);
        for (const PgsSegment& segment : set.segments) {
            EXPECT_LE(segment.dts, segment.pts);
            EXPECT_EQ(segment.pts, set.pts);
        }
        lastSetPts = set.pts;
    }
}

TEST(PgsWriter, PicturesComeBackThroughTheReader) {
    // Frame rate code 0x10 is 23.976, as the frame rate test shows; twoLines ends one tick past
    // three seconds and full starts 7 ticks after it, so times are checked to the tick, and full
    // uses 255 entries.
    const PgsVideoFormat hd{1920, 1080, 0x10};
    PgsPicture twoLines;  // a top line and a bottom line: two objects, one forced
    twoLines.start = 90000;
    twoLines.end = 90000 * 3 + 1;
    twoLines.palette = Colours(5);
    twoLines.objects = {Patterned(600, 60, 700, 50, 5, true), Patterned(500, 960, 900, 64, 5)};
    PgsPicture full;  // 255 colours
    full.start = twoLines.end + 7;
    full.end = full.start + 45045;
    full.palette = Colours(255);
    full.objects = {Patterned(0, 0, 300, 200, 255)};
    ExpectRoundTrip({twoLines, full}, hd);

    // Code 0x30 is 25 frames a second; the object is 700 by 76 inside a 720 by 576 frame and is
    // shown for a single tick.
    const PgsVideoFormat sd{720, 576, 0x30};
    PgsPicture small;
    small.start = 0;
    small.end = 1;
    small.palette = Colours(3);
    small.objects = {Patterned(10, 500, 700, 76, 3)};
    ExpectRoundTrip({small}, sd);
}

TEST(PgsWriter, ClearsAtEachEndAndStartsAnEpochAfterIt) {
    const PgsVideoFormat format{1280, 720, 0x40};
    // first ends exactly where touching starts, so no clearing set falls at 50000: touching
    // replaces first there, and only 80000 and 300000 get clears.
    PgsPicture first{1000, 50000, Colours(4), {Patterned(100, 600, 400, 40, 4)}};
    PgsPicture touching{50000, 80000, Colours(4), {Patterned(100, 600, 400, 40, 4)}};  // starts at the end
    PgsPicture later{200000, 300000, Colours(4), {Patterned(200, 30, 300, 40, 4)}};
    const PgsStream stream = ReadPgsStream(WritePgsStream({first, touching, later}, format));
    ASSERT_TRUE(stream.problems.empty());
    // show, show (replacing at the first one's end), clear, show, clear.
    std::vector<std::pair<std::uint32_t, std::size_t>> timeline;
    for (const PgsDisplaySet& set : stream.sets) timeline.emplace_back(set.pts, set.shown.size());
    const std::vector<std::pair<std::uint32_t, std::size_t>> expected = {
        {1000, 1}, {50000, 1}, {80000, 0}, {200000, 1}, {300000, 0}};
    EXPECT_EQ(timeline, expected);
    for (const PgsDisplaySet& set : stream.sets) {
        // Sets that show something start an epoch, and clearing sets are normal cases; no set
        // places more than two objects or two windows.
        EXPECT_EQ(set.composition.state, set.shown.empty() ? PgsNormalCase : PgsEpochStart);
        EXPECT_TRUE(set.composition.objects.size() <= 2 && set.windows.size() <= 2);
    }
}

TEST(PgsWriter, SplitsALargeObjectOverSegments) {
    // Noise codes at a byte or more a pixel: about 3 segments' worth.
    PgsPictureObject noise{0, 0, 1000, 180, {}, false};
    std::mt19937 random(7);
    for (int i = 0; i < 1000 * 180; ++i) noise.pixels.push_back(static_cast<std::uint8_t>(1 + random() % 254));
    const PgsPicture picture{0, 900000, Colours(255), {noise}};
    const std::vector<std::uint8_t> bytes = WritePgsStream({picture}, PgsVideoFormat{});
    std::vector<Segment> objects;
    for (const Segment& segment : Segments(bytes)) {
        EXPECT_LE(segment.size, PgsMaxSegmentPayload);
        if (segment.type == PgsObjectType) objects.push_back(segment);
    }
    ASSERT_GE(objects.size(), 3u);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The flags byte is the fourth byte after the head, following the two-byte id and the
        // version: the first part carries 0x80, the last one 0x40, and the parts between carry
        // neither.
        const std::uint8_t flags = bytes[objects[i].offset + PgsSegmentHeadSize + 3];
        EXPECT_EQ(flags, (i == 0 ? 0x80 : 0) | (i + 1 == objects.size() ? 0x40 : 0)) << i;
    }
    const PgsStream stream = ReadPgsStream(bytes);
    ASSERT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.sets.front().shown.size(), 1u);
    EXPECT_EQ(ShownEntries(stream.sets.front().shown.front()), noise.pixels);
}

TEST(PgsWriter, DecodeTimeFollowsTheModel) {
    const PgsVideoFormat format{};
    const PgsPicture picture{900000, 990000, Colours(2), {Patterned(0, 0, 1000, 100, 2)}};
    // Plane 1920 * 1080 at 32 MB/s: 5832 ticks; the object at 16 MB/s: 563;
    // its window at 32 MB/s: 282.
    EXPECT_EQ(PgsShowDecodeTicks(picture, format), 5832u + 563u + 282u);
    // Clearing decodes only the window, which takes 282 ticks.
    EXPECT_EQ(PgsClearDecodeTicks(picture), 282u);
    const std::vector<Segment> segments = Segments(WritePgsStream({picture}, format));
    ASSERT_FALSE(segments.empty());
    // The first segment belongs to the showing set, so its DTS lies the whole show time before its
    // PTS; the last segment belongs to the clearing set at the picture's end.
    EXPECT_EQ(segments.front().pts - segments.front().dts, 5832u + 563u + 282u);
    EXPECT_EQ(segments.back().pts, 990000u);
    EXPECT_EQ(segments.back().pts - segments.back().dts, 282u);

    // Pictures too close together: decoding starts when the set before is shown, and the set counts late.
    PgsWriter writer;
    std::vector<std::uint8_t> out;
    // The two pictures are only 20 ticks apart, far less than the show time, so the second set
    // cannot finish decoding before its PTS; the writer counts it in lateSets, while every segment
    // still keeps DTS no later than PTS.
    ASSERT_TRUE(AppendPgsPicture(&writer, PgsPicture{100000, 100010, Colours(2), {Patterned(0, 0, 10, 10, 2)}}, &out));
    ASSERT_TRUE(AppendPgsPicture(&writer, PgsPicture{100020, 100030, Colours(2), {Patterned(0, 0, 10, 10, 2)}}, &out));
    FinishPgsStream(&writer, &out);
    EXPECT_EQ(writer.lateSets, 1);
    for (const Segment& segment : Segments(out)) EXPECT_LE(segment.dts, segment.pts);
}

TEST(PgsWriter, RefusesWhatTheFormatCannotHold) {
    const PgsVideoFormat format{720, 480, 0x40};
    const auto problem = [&](PgsPicture picture) { return PgsPictureProblem(picture, format); };
    // A good picture gives no problem text.
    PgsPicture good{0, 10, Colours(3), {Patterned(0, 0, 10, 10, 3)}};
    EXPECT_EQ(problem(good), "");
    // The bad pictures are: three objects; an object at x 715 that is 10 wide and passes the 720
    // frame; a palette of two while the pixels use entry 2; a palette of 256 entries; an end
    // before the start; and no objects at all.
    PgsPicture three = good;
    three.objects.assign(3, good.objects.front());
    PgsPicture outside = good;
    outside.objects.front().x = 715;
    PgsPicture missingColour = good;
    missingColour.palette.resize(2);
    PgsPicture tooManyColours = good;
    tooManyColours.palette = Colours(256);
    PgsPicture backwards = good;
    backwards.end = 0;
    backwards.start = 5;
    PgsPicture empty = good;
    empty.objects.clear();
    for (const PgsPicture& bad : {three, outside, missingColour, tooManyColours, backwards, empty}) {
        EXPECT_NE(problem(bad), "");
        PgsWriter writer;
        writer.format = format;
        std::vector<std::uint8_t> out;
        // A refused picture leaves out untouched, so nothing of it reaches the stream.
        EXPECT_FALSE(AppendPgsPicture(&writer, bad, &out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(PgsWriter, FrameRatesAndFrames) {
    // Each frame rate maps to its code, and 30 has no code and gives 0; IsBluRayFrame accepts 1920
    // by 1080 and 720 by 480 but not the portrait 1080 by 1920.
    EXPECT_EQ(PgsFrameRateCode(23.976), 0x10);
    EXPECT_EQ(PgsFrameRateCode(24), 0x20);
    EXPECT_EQ(PgsFrameRateCode(25), 0x30);
    EXPECT_EQ(PgsFrameRateCode(29.97), 0x40);
    EXPECT_EQ(PgsFrameRateCode(50), 0x60);
    EXPECT_EQ(PgsFrameRateCode(59.94), 0x70);
    EXPECT_EQ(PgsFrameRateCode(30), 0);
    EXPECT_TRUE(IsBluRayFrame(1920, 1080));
    EXPECT_TRUE(IsBluRayFrame(720, 480));
    EXPECT_FALSE(IsBluRayFrame(1080, 1920));
}

}  // namespace
}  // namespace ostrel
