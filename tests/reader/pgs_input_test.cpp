// SPDX-License-Identifier: GPL-3.0-or-later
// A PGS ".sup" through the shared input: recognised by its marker whatever
// its name, one block per picture shown (or per object), with the display
// sets' times, the forced flag, the stream palette's words and the frame the
// reading program chose; damage named with its byte offset while the good
// sets are still read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"
#include "supkit/show_times.h"
#include "tools/pgs_fixture.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using namespace fixture;

constexpr std::uint32_t Second = 90000;

PgsFixtureObject Box(std::uint16_t id, int width, int height) {
    return PgsFixtureObject{id, width, height, FramedPixels(width, height, 1, 2), 1};
}

PgsFixtureSet Showing(std::uint32_t pts, std::vector<PgsCompositionObject> places, std::vector<PgsFixtureObject> objects) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.state = PgsEpochStart;
    set.composition.objects = std::move(places);
    set.windows = {PgsWindow{0, 0, 0, 1920, 1080}};
    set.palette = InkPalette({});
    set.objects = std::move(objects);
    return set;
}

// Two boxes shown together (the top one forced) from 1 s to 3 s, one from 4 s to the end.
Bytes ExampleStream() {
    return BuildPgs({Showing(1 * Second, {Placed(0, 600, 100, true), Placed(1, 600, 900)}, {Box(0, 400, 60), Box(1, 600, 60)}),
                     ClearingSet(3 * Second), Showing(4 * Second, {Placed(0, 800, 900)}, {Box(0, 300, 60)})});
}

struct ReadBlocks {
    FileOutcome outcome;
    SubtitleInput input;
    std::vector<SubtitleBlock> blocks;
    std::vector<InputUnit> units;
};

void ReadAll(const std::string& path, const PgsFrameChoice& choice, ReadBlocks* read) {
    ASSERT_TRUE(OpenSubtitleInput(path, &read->input, &read->outcome));
    ASSERT_EQ(read->input.kind, InputKind::PgsSup);
    read->input.pgs.choice = choice;
    InputUnit unit;
    SubtitleBlock block;
    while (ReadInputUnit(&read->input, 0, &unit, &block)) {
        read->blocks.push_back(block);
        read->units.push_back(unit);
    }
}

TEST(PgsInputTest, APgsStreamIsRecognisedByItsMarkerAndGivesOneBlockPerPicture) {
    TempFolder folder;
    const std::string path = (folder.path / "subtitles.dat").string();
    WriteFileBytes(path, ExampleStream());
    ReadBlocks read;
    ReadAll(path, {}, &read);
    EXPECT_TRUE(read.outcome.problems.empty());
    ASSERT_EQ(read.input.streams.size(), 1u);
    EXPECT_EQ(read.input.streams[0].outputBase, path);
    ASSERT_EQ(read.blocks.size(), 2u);

    const ShowTimes first = FindShowTimes(read.blocks[0]);
    EXPECT_EQ(first.startTicks, 1 * Second);
    EXPECT_TRUE(first.hidden);
    EXPECT_EQ(first.endTicks, 3 * Second);
    EXPECT_TRUE(first.forced);  // one of its objects is
    const DisplayRect& rect = read.blocks[0].headers[0].rect;
    EXPECT_EQ(rect.left, 225);  // both boxes on the 720x576 frame: x 600 to 1200, y 100 to 960
    EXPECT_EQ(rect.right, 449);
    EXPECT_EQ(rect.top, 53);
    EXPECT_EQ(rect.bottom, 511);
    EXPECT_EQ(read.blocks[0].headers[0].palette, 0x3210);

    const ShowTimes last = FindShowTimes(read.blocks[1]);
    EXPECT_EQ(last.startTicks, 4 * Second);
    EXPECT_FALSE(last.hidden);  // the stream ends while it is up
    EXPECT_FALSE(last.forced);
    EXPECT_EQ(read.input.pgs.blocks.palette[3], 0xFFFFFFu);  // the first triple's text: white

    // The units are the blocks as bytes, placed as in a ".sup" of them.
    EXPECT_EQ(read.units[0].startTime, 1 * Second);
    EXPECT_EQ(InputUnitSize(read.units[0]), read.units[0].bytes.size());
    EXPECT_EQ(read.units[1].supPosition, BlockHeadSize + read.units[0].bytes.size());
}

TEST(PgsInputTest, PerPositionEachObjectIsABlockWithItsOwnForcedFlag) {
    TempFolder folder;
    const std::string path = (folder.path / "movie.sup").string();
    WriteFileBytes(path, ExampleStream());
    ReadBlocks read;
    ReadAll(path, PgsFrameChoice{.ownFrame = true, .perPosition = true}, &read);
    ASSERT_EQ(read.blocks.size(), 3u);
    struct Expected {
        DisplayRect rect;
        bool forced;
    };
    const std::vector<Expected> expected = {
        {{600, 100, 999, 159}, true}, {{600, 900, 1199, 959}, false}, {{800, 900, 1099, 959}, false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlHeader& show = read.blocks[i].headers[0];
        EXPECT_EQ(show.rect.left, expected[i].rect.left) << i;
        EXPECT_EQ(show.rect.top, expected[i].rect.top) << i;
        EXPECT_EQ(show.rect.right, expected[i].rect.right) << i;
        EXPECT_EQ(show.rect.bottom, expected[i].rect.bottom) << i;
        EXPECT_EQ(show.forced, expected[i].forced) << i;
        IndexedBitmap picture;
        DecodeSubPicture(show, &picture);
        EXPECT_EQ(picture.At(0, 0), DvdEdgeIndex) << i;  // the box's frame
        EXPECT_EQ(picture.At(5, 5), DvdTextIndex) << i;  // its fill (white, the lighter)
    }
    EXPECT_EQ(read.input.pgs.blocks.frameHeight, 1080);
}

TEST(PgsInputTest, FramesAreChosenByTheReadingProgram) {
    struct Case {
        const char* name;
        PgsFrameChoice choice;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"DVD 576 lines", {}, 720, 576},
        {"DVD 480 lines", {.dvd = DvdFrame480}, 720, 480},
        {"the stream's own", {.ownFrame = true}, 1920, 1080},
        {"its own, scaled to 540 lines", {.ownFrame = true, .maxLines = 540}, 960, 540},
        {"its own, smaller than the lines asked", {.ownFrame = true, .maxLines = 2000}, 1920, 1080},
    };
    const PgsStream stream = ReadPgsStream(ExampleStream());
    for (const Case& c : cases) {
        const DvdFrame frame = ChosenPgsFrame(stream, c.choice);
        EXPECT_EQ(frame.width, c.width) << c.name;
        EXPECT_EQ(frame.height, c.height) << c.name;
    }
}

TEST(PgsInputTest, DamageIsNamedWithItsOffsetAndTheGoodSetsAreStillRead) {
    TempFolder folder;
    const std::string path = (folder.path / "movie.sup").string();
    Bytes bytes = ExampleStream();
    const std::size_t firstSetEnd = BuildPgsSet(Showing(1 * Second, {Placed(0, 600, 100, true), Placed(1, 600, 900)},
                                                        {Box(0, 400, 60), Box(1, 600, 60)})).size();
    Bytes unknown = PgsSegmentBytes(0x33, 2 * Second, {1, 2, 3});
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(firstSetEnd), unknown.begin(), unknown.end());
    WriteFileBytes(path, bytes);
    ReadBlocks read;
    ReadAll(path, {}, &read);
    ASSERT_EQ(read.outcome.problems.size(), 1u);
    EXPECT_EQ(read.outcome.problems[0],
              "unknown segment type 0x33 at byte " + std::to_string(firstSetEnd) + " in \"" + path + "\"");
    EXPECT_EQ(read.blocks.size(), 2u);
}

}  // namespace
}  // namespace ostrel
