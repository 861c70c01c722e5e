// OstrelDecode on a Blu-ray PGS stream: one line and one bitmap per picture
// shown, reduced to four colours as the conversion to DVD reduces it, so
// that OstrelEncode makes the same pictures of the text again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "supkit/pgs_dvd_pictures.h"
#include "supkit/rle_codec.h"
#include "support/encoder_fixture.h"
#include "support/pgs_fixture.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr std::uint32_t Second = 90000;

// A line of letter shapes with an edge, as a subtitle renderer draws it.
PgsFixtureObject Letters(int letters) {
    const int width = letters * 42 + 16;
    const int height = 76;
    return PgsFixtureObject{0, width, height,
                            StrokedPixels(width, height, LetterStrokes(letters, 60, 8, 8, 8), 3, PgsInk{}), 1};
}

PgsFixtureSet Showing(std::uint32_t pts, const PgsFixtureObject& object) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.state = PgsEpochStart;
    PgsCompositionObject placed;
    placed.x = static_cast<std::uint16_t>((1920 - object.width) / 2);
    placed.y = 900;
    set.composition.objects = {placed};
    set.windows = {PgsWindow{0, 0, 0, 1920, 1080}};
    set.palette = InkPalette({});
    set.objects = {object};
    return set;
}

PgsFixtureSet Clearing(std::uint32_t pts) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    return set;
}

TEST(DecodePgs, TextAndBitmapsEncodeIntoTheConvertedPictures) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const Bytes stream =
        BuildPgs({Showing(1 * Second, Letters(12)), Clearing(3 * Second), Showing(4 * Second, Letters(20)),
                  Clearing(6 * Second)});
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun decode = RunProgram(OSTREL_DECODE_PROGRAM, {"-bitmap", "movie.sup"}, folder.path);
    ASSERT_EQ(decode.exitStatus, 0) << decode.standardOutput << decode.standardError;
    const std::string text = ReadFileText(folder.path / "movie.txt");
    EXPECT_NE(text.find("{25}{75}{movie_000001.bmp}"), std::string::npos) << text;
    EXPECT_NE(text.find("{100}{150}{movie_000002.bmp}"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(folder.path / "movie_000003.bmp"));

    fs::remove(folder.path / "movie.sup");
    const ProgramRun encode = RunProgram(OSTREL_ENCODE_PROGRAM, {"movie.txt"}, folder.path);
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardOutput << encode.standardError;
    const std::vector<SubtitleBlock> blocks = ReadAllBlocks(folder.path / "movie.sup");
    const DvdSubPictures converted = ReduceForDvd(ReadPgsStream(stream), DvdFrame576);
    ASSERT_EQ(blocks.size(), converted.pictures.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const DvdPicture& expected = converted.pictures[i];
        EXPECT_EQ(blocks[i].startTime, expected.pts) << i;
        IndexedBitmap picture;
        DecodeSubPicture(blocks[i].headers[0], &picture);
        ASSERT_EQ(picture.width, expected.area.width) << i;
        ASSERT_EQ(picture.height, expected.area.height) << i;
        EXPECT_TRUE(picture.pixels == expected.indices) << i;
    }
}

}  // namespace
}  // namespace ostrel
