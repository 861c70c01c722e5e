// SPDX-License-Identifier: GPL-3.0-or-later
// Presentation graphics streams: segments into display sets and screens,
// objects joined and cropped, palettes in force over an epoch, and damage
// reported at its offset while the good sets are kept.
#include "supkit/pgs_stream.h"

#include <gtest/gtest.h>

#include "tools/pgs_fixture.h"

namespace ostrel {
namespace {

using fixture::Bytes;
using fixture::ClearingSet;
using fixture::PgsFixtureObject;
using fixture::PgsFixtureSet;
using fixture::Placed;

// Presentation times count at 90 kHz, so 90000 ticks make one second.
constexpr std::uint32_t Second = 90000;

// A 1080p set showing the given objects, with a palette of background (0,
// transparent), white text (1) and a black edge (2).
PgsFixtureSet ShowSet(std::uint32_t pts, std::vector<PgsCompositionObject> placed, std::vector<PgsFixtureObject> objects,
                      std::uint8_t state = PgsEpochStart) {
    // The single window is 280 lines high, which a later test reads back; the palette defines only
    // entries 0 to 2, so any other entry an object uses is undefined.
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.state = state;
    set.composition.objects = std::move(placed);
    set.windows = {PgsWindow{0, 0, 800, 1920, 280}};
    set.palette = {fixture::GreyEntry(0, 0, 0), fixture::GreyEntry(1, 255, 255), fixture::GreyEntry(2, 0, 255)};
    set.objects = std::move(objects);
    return set;
}

// The object is drawn with entry 1 inside and entry 2 on its one-pixel edge, which the crop test
// relies on; parts is the number of object segments its code is split across.
PgsFixtureObject Framed(std::uint16_t id, int width, int height, int parts = 1) {
    return PgsFixtureObject{id, width, height, fixture::FramedPixels(width, height, 1, 2), parts};
}

TEST(PgsStreamTest, RunLengthCodeRoundTrips) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<std::uint8_t> pixels;
    };
    // Here each run of three 0s is followed by four entries of value i / 50, so both the runs and
    // their values change along the lines; because 300 is no multiple of 7, the pattern carries on
    // across line ends.
    std::vector<std::uint8_t> mixed(300 * 3);
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<std::uint8_t>(i % 7 < 3 ? 0 : i / 50);
    const std::vector<Case> cases = {
        {"single pixels of every kind", 4, 1, {0, 1, 255, 2}},
        {"long runs of background and colour", 4096, 2, std::vector<std::uint8_t>(8192, 0)},
        {"a run of 64 needs the long form", 64, 1, std::vector<std::uint8_t>(64, 9)},
        {"mixed", 300, 3, mixed},
    };
    for (const Case& c : cases) {
        const Bytes rle = EncodePgsObject(c.pixels, c.width, c.height);
        // decoded starts empty, so the decoder has to size its output to width times height by
        // itself.
        std::vector<std::uint8_t> decoded;
        EXPECT_TRUE(DecodePgsObject(rle, c.width, c.height, &decoded)) << c.name;
        EXPECT_EQ(decoded, c.pixels) << c.name;
    }
}

TEST(PgsStreamTest, SetsGiveScreensWithTimesPlacesAndColours) {
    const Bytes bytes = fixture::BuildPgs({ShowSet(Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)}),
                                           ClearingSet(3 * Second)});
    ASSERT_TRUE(LooksLikePgs(bytes));
    const PgsStream stream = ReadPgsStream(bytes);
    EXPECT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.sets.size(), 2u);

    const PgsDisplaySet& shown = stream.sets[0];
    EXPECT_EQ(shown.pts, Second);
    EXPECT_TRUE(shown.ended);
    ASSERT_EQ(shown.windows.size(), 1u);
    EXPECT_EQ(shown.windows[0].height, 280);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].x, 100);
    EXPECT_EQ(shown.shown[0].y, 900);
    EXPECT_EQ(ShownEntries(shown.shown[0]), fixture::FramedPixels(40, 10, 1, 2));
    EXPECT_EQ(shown.colours[1].red, 255);
    EXPECT_EQ(shown.colours[1].alpha, 255);
    EXPECT_EQ(shown.colours[2].green, 0);
    EXPECT_EQ(shown.colours[0].alpha, 0);

    EXPECT_EQ(stream.sets[1].pts, 3 * Second);
    EXPECT_TRUE(stream.sets[1].shown.empty()) << "a composition without objects clears the screen";
    // The second set's offset equals the byte length of the first set built alone, so offsets
    // count from the stream's first byte.
    EXPECT_EQ(stream.sets[1].offset, BuildPgsSet(ShowSet(Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)})).size());
}

TEST(PgsStreamTest, TwoObjectsSplitDataCropAndForcedFlag) {
    // The top object carries the forced flag; the bottom one is cropped to 10 by 3 from (1, 2) of
    // a 20 by 8 object, which lies wholly inside its edge, so all 30 entries are 1.
    PgsCompositionObject top = Placed(1, 200, 50);
    top.forced = true;
    PgsCompositionObject bottom = Placed(2, 300, 950);
    bottom.cropped = true;
    bottom.cropX = 1;
    bottom.cropY = 2;
    bottom.cropWidth = 10;
    bottom.cropHeight = 3;
    // Object 1's code is split over three segments, which the reader must join before it decodes
    // them.
    const Bytes bytes = fixture::BuildPgs({ShowSet(Second, {top, bottom}, {Framed(1, 500, 40, 3), Framed(2, 20, 8)})});
    const PgsStream stream = ReadPgsStream(bytes);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems[0].text;
    ASSERT_EQ(stream.sets.size(), 1u);
    EXPECT_EQ(stream.sets[0].objects.size(), 4u) << "three parts of object 1, one of object 2";
    ASSERT_EQ(stream.sets[0].shown.size(), 2u);
    const PgsShownObject& first = stream.sets[0].shown[0];
    EXPECT_TRUE(first.forced);
    EXPECT_EQ(ShownEntries(first), fixture::FramedPixels(500, 40, 1, 2)) << "the three parts join into one object";
    const PgsShownObject& cropped = stream.sets[0].shown[1];
    EXPECT_FALSE(cropped.forced);
    EXPECT_EQ(cropped.width, 10);
    EXPECT_EQ(cropped.height, 3);
    EXPECT_EQ(ShownEntries(cropped), std::vector<std::uint8_t>(30, 1)) << "inside the frame of edge pixels";
}

TEST(PgsStreamTest, PaletteChangesAndRepeatsKeepThePicture) {
    // The fade defines no objects and no windows and changes only entries 1 and 2, to alpha 128,
    // so it can show a picture only through the object 0 defined by the first set of the epoch.
    PgsFixtureSet fade = ShowSet(2 * Second, {Placed(0, 100, 900)}, {}, PgsNormalCase);
    fade.composition.paletteUpdateOnly = true;
    fade.windows.clear();
    fade.palette = {fixture::GreyEntry(1, 128, 128), fixture::GreyEntry(2, 0, 128)};
    // The repeat is an acquisition point that defines object 0 again with the same pixels, and the
    // reader still counts it as the same picture.
    const PgsFixtureSet repeat = ShowSet(3 * Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)}, PgsAcquisitionPoint);
    const PgsStream stream = ReadPgsStream(
        fixture::BuildPgs({ShowSet(Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)}), fade, repeat}));
    EXPECT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.sets.size(), 3u);
    EXPECT_FALSE(stream.sets[0].samePicture);
    EXPECT_TRUE(stream.sets[1].composition.paletteUpdateOnly);
    EXPECT_TRUE(stream.sets[1].samePicture) << "the object defined before stays in force";
    EXPECT_EQ(stream.sets[1].colours[1].alpha, 128);
    EXPECT_TRUE(stream.sets[2].samePicture);
}

TEST(PgsStreamTest, EntryZeroWhereCodeStopsShortCountsAsUsed) {
    // A 2x2 object of entry 1 whose second line ends after one pixel (and
    // one byte too many follows): the pixel left out is entry 0, which this
    // palette does not define.
    const Bytes ink(4, 1);
    PgsFixtureSet set = ShowSet(Second, {Placed(0, 100, 900)}, {PgsFixtureObject{0, 2, 2, ink, 1}});
    set.palette = {fixture::GreyEntry(1, 255, 255)};
    Bytes bytes = fixture::BuildPgsSet(set);
    // The object's code lies just before the end segment, so it starts the end segment's head size
    // plus the code's length back from the end of the bytes.
    const std::size_t codeAt = bytes.size() - PgsSegmentHeadSize - EncodePgsObject(ink, 2, 2).size();
    // The first line is 1, 1 and then the line end 0, 0; the second line has one 1 before its line
    // end, and a stray 1 follows, so the pixel left out decodes as entry 0.
    const Bytes shortLine = {1, 1, 0, 0, 1, 0, 0, 1};
    std::copy(shortLine.begin(), shortLine.end(), bytes.begin() + static_cast<std::ptrdiff_t>(codeAt));
    const PgsStream stream = ReadPgsStream(bytes);
    // Exactly one problem is expected, even though the code both stops short and carries a byte
    // too many.
    ASSERT_EQ(stream.problems.size(), 1u);
    EXPECT_EQ(stream.problems[0].text, "object 0: its run-length data does not fill its 2 lines");
    ASSERT_EQ(stream.undefinedEntries.size(), 1u);
    EXPECT_EQ(stream.undefinedEntries[0].entry, 0);
    ASSERT_EQ(stream.sets[0].shown.size(), 1u);
    EXPECT_EQ(ShownEntries(stream.sets[0].shown[0]), Bytes({1, 1, 1, 0}));
}

TEST(PgsStreamTest, EntryColoursFollowTheFrameMatrix) {
    // The grey entry gives 200 on every channel at both 480 and 1080 lines, while pink gets a
    // different red at 1080 than at 576, so the frame height picks the conversion matrix.
    const PgsPaletteEntry grey = fixture::GreyEntry(0, 200, 255);
    for (int height : {480, 1080}) {
        const PgsColour colour = PgsEntryColour(grey, height);
        EXPECT_EQ(colour.red, 200);
        EXPECT_EQ(colour.green, 200);
        EXPECT_EQ(colour.blue, 200);
    }
    const PgsPaletteEntry red{0, 63, 255, 102, 255};  // pure red in BT.709 video levels
    EXPECT_GT(PgsEntryColour(red, 1080).red, 250);
    EXPECT_LT(PgsEntryColour(red, 1080).green, 10);
    const PgsPaletteEntry pink{0, 128, 160, 110, 255};
    EXPECT_GT(PgsEntryColour(pink, 1080).red, PgsEntryColour(pink, 576).red) << "the two matrices differ";
}

TEST(PgsStreamTest, DamageIsReportedAtItsOffsetAndGoodSetsStay) {
    const Bytes good = fixture::BuildPgsSet(ShowSet(Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)}));
    const auto withSecond = [&](const Bytes& second) {
        Bytes bytes = good;
        bytes.insert(bytes.end(), second.begin(), second.end());
        return bytes;
    };
    // Each damaged set follows a good set shown at one second; missingObject places object 7,
    // which no set defines, and noFrame has a frame 0 pixels wide.
    PgsFixtureSet missingObject = ShowSet(2 * Second, {Placed(7, 0, 0)}, {});
    PgsFixtureSet huge = ShowSet(2 * Second, {Placed(0, 0, 0)}, {Framed(0, 40, 10)});
    PgsFixtureSet noFrame = ShowSet(2 * Second, {Placed(0, 0, 0)}, {Framed(0, 40, 10)});
    noFrame.composition.width = 0;
    Bytes hugeBytes = fixture::BuildPgsSet(huge);
    Bytes tooLong = hugeBytes;
    {
        // The object segment's width field: composition, window and palette
        // segments come first.
        const std::size_t objectAt = hugeBytes.size() - 13 - (13 + 11 + EncodePgsObject(
                                                                             fixture::FramedPixels(40, 10, 1, 2), 40, 10)
                                                                             .size());
        // objectAt is where the object segment starts: in front of the 13-byte end segment lies
        // the object segment, made of a 13-byte head, 11 bytes of fields and the code. Byte 7
        // after the head is the width's high byte, and byte 10 is the height's low byte.
        hugeBytes[objectAt + 13 + 7] = 0x13;  // width 0x1328 = 4904 pixels
        tooLong[objectAt + 13 + 10] = 5;  // height 5 lines, but the data holds 10
    }
    struct Case {
        const char* name;
        Bytes bytes;
        const char* problem;
    };
    // The cut segment case drops the good set's last byte, so it is the only case whose damage
    // lies in the first set, and it leaves no good set to check.
    const std::vector<Case> cases = {
        {"cut segment", Bytes(good.begin(), good.end() - 1), "truncated segment"},
        {"unknown type", withSecond(fixture::PgsSegmentBytes(0x33, 0, {1, 2})), "unknown segment type 0x33"},
        {"missing object", withSecond(fixture::BuildPgsSet(missingObject)), "object 7, which is not defined"},
        {"huge declared size", withSecond(hugeBytes), "4904x10 pixels, outside what the format allows"},
        {"more pixels than its size", withSecond(tooLong), "does not fill its 5 lines"},
        {"foreign data", withSecond(Bytes(20, 'X')), "foreign data"},
        {"empty frame", withSecond(fixture::BuildPgsSet(noFrame)), "a frame of 0x1080 pixels"},
    };
    for (const Case& c : cases) {
        const PgsStream stream = ReadPgsStream(c.bytes);
        ASSERT_FALSE(stream.problems.empty()) << c.name;
        EXPECT_NE(stream.problems[0].text.find(c.problem), std::string::npos) << c.name << ": " << stream.problems[0].text;
        // For every other case the first problem lies at or after the second set's start, and the
        // good set keeps its one shown object.
        if (std::string(c.name) != "cut segment") {
            EXPECT_GE(stream.problems[0].offset, good.size()) << c.name;
            ASSERT_GE(stream.sets.size(), 1u) << c.name;
            EXPECT_EQ(stream.sets[0].shown.size(), 1u) << c.name << ": the good set is kept";
        }
    }
}

// An entry the objects use but the palette never defines is no damage:
// players show it transparent, and so does the stream (its colour all
// zero); each set that uses one lists it, with the set's offset.
TEST(PgsStreamTest, AnUndefinedPaletteEntryIsListedApartAndTransparent) {
    const Bytes good = fixture::BuildPgsSet(ShowSet(Second, {Placed(0, 100, 900)}, {Framed(0, 40, 10)}));
    // Object 0 here is 2 by 1 with entries 1 and 9; the palette defines only entries 0 to 2, so
    // entry 9 is undefined.
    PgsFixtureSet undefinedEntry = ShowSet(2 * Second, {Placed(0, 0, 0)}, {PgsFixtureObject{0, 2, 1, {1, 9}, 1}});
    Bytes bytes = good;
    const Bytes second = fixture::BuildPgsSet(undefinedEntry);
    bytes.insert(bytes.end(), second.begin(), second.end());
    const PgsStream stream = ReadPgsStream(bytes);
    EXPECT_TRUE(stream.problems.empty());
    ASSERT_EQ(stream.undefinedEntries.size(), 1u);
    EXPECT_EQ(stream.undefinedEntries[0].entry, 9);
    // The listed offset is the start of the second set, which is the byte length of the good set.
    EXPECT_EQ(stream.undefinedEntries[0].offset, good.size());
    ASSERT_EQ(stream.sets.size(), 2u);
    EXPECT_EQ(stream.sets[1].shown.size(), 1u);
    // Entry 9's colour stays all zero, so its alpha of 0 leaves it transparent.
    EXPECT_EQ(stream.sets[1].colours[9].alpha, 0);
}

}  // namespace
}  // namespace ostrel
