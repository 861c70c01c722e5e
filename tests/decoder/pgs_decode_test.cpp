// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode on a Blu-ray PGS stream: one line and one bitmap per picture
// shown, reduced to four colours as the conversion to DVD reduces it, so
// that OstrelEncode makes the same pictures of the text again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "supkit/pgs_dvd_pictures.h"
#include "supkit/rle_codec.h"
#include "support/encoder_fixture.h"
#include "tools/pgs_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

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

TEST(DecodePgs, TextAndBitmapsEncodeIntoTheConvertedPictures) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const Bytes stream =
        BuildPgs({Showing(1 * Second, Letters(12)), ClearingSet(3 * Second), Showing(4 * Second, Letters(20)),
                  ClearingSet(6 * Second)});
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun decode = RunProgram(fixture::DecodeProgram, {"-bitmap", "movie.sup"}, folder.path);
    ASSERT_EQ(decode.exitStatus, 0) << decode.standardOutput << decode.standardError;
    const std::string text = ReadFileText(folder.path / "movie.txt");
    EXPECT_NE(text.find("{25}{75}{movie_000001.bmp}"), std::string::npos) << text;
    EXPECT_NE(text.find("{100}{150}{movie_000002.bmp}"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(folder.path / "movie_000003.bmp"));

    fs::remove(folder.path / "movie.sup");
    const ProgramRun encode = RunProgram(fixture::EncodeProgram, {"movie.txt"}, folder.path);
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

// Bytes of a stream whose middle set (shown at 3 s) is damaged by `damage`,
// between two good ones (1 s to 2 s, 5 s to 6 s).
Bytes WithDamagedMiddle(void (*damage)(PgsFixtureSet* set, Bytes* bytes)) {
    Bytes bytes = BuildPgs({Showing(1 * Second, Letters(6)), ClearingSet(2 * Second)});
    PgsFixtureSet middle = Showing(3 * Second, Letters(8));
    Bytes damaged;
    damage(&middle, &damaged);
    if (damaged.empty()) damaged = BuildPgsSet(middle);
    bytes.insert(bytes.end(), damaged.begin(), damaged.end());
    const Bytes rest = BuildPgs({ClearingSet(4 * Second), Showing(5 * Second, Letters(7)), ClearingSet(6 * Second)});
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// The set's bytes with the object segment's 16-bit field at `field` (from the
// start of its payload) set to `value`.
void PatchObjectField(const PgsFixtureSet& set, std::size_t field, std::uint16_t value, Bytes* bytes) {
    *bytes = BuildPgsSet(set);
    const PgsStream parsed = ReadPgsStream(*bytes);
    const std::size_t at = parsed.sets.at(0).objects.at(0).offset + PgsSegmentHeadSize + field;
    (*bytes)[at] = static_cast<std::uint8_t>(value >> 8);
    (*bytes)[at + 1] = static_cast<std::uint8_t>(value);
}

// A set whose palette defines none of the entries its object uses is no
// damage: players show those entries transparent, and so does the decoder
// (one note for the stream, exit status 0; the set shows nothing, the sets
// around it are decoded).
TEST(DecodePgs, UndefinedPaletteEntriesAreTransparentAndNotedOnce) {
    TempFolder folder;
    const Bytes bytes = WithDamagedMiddle([](PgsFixtureSet* set, Bytes*) { set->palette.clear(); });
    WriteFileBytes(folder.path / "movie.sup", bytes);
    const ProgramRun decode = RunProgram(fixture::DecodeProgram, {"movie.sup"}, folder.path);
    EXPECT_EQ(decode.exitStatus, 0) << decode.standardError;
    const PgsStream parsed = ReadPgsStream(bytes);
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_FALSE(parsed.undefinedEntries.empty());
    const std::string note = "OstrelDecode: \"" + (folder.path / "movie.sup").string() + "\" uses palette entr";
    const std::size_t at = decode.standardError.find(note);
    ASSERT_NE(at, std::string::npos) << decode.standardError;
    EXPECT_EQ(decode.standardError.find(note, at + 1), std::string::npos) << "one note for the stream";
    EXPECT_NE(decode.standardError.find("(first at byte " + std::to_string(parsed.undefinedEntries[0].offset) +
                                        "): they are shown transparent, as players show them"),
              std::string::npos)
        << decode.standardError;
    const std::string text = ReadFileText(folder.path / "movie.txt");
    for (const char* shown : {"{25}{50}", "{125}{150}"}) EXPECT_NE(text.find(shown), std::string::npos) << text;
}

TEST(DecodePgs, DamageIsNamedWithItsOffsetAndTheGoodSetsAreStillDecoded) {
    constexpr std::size_t WidthField = 7;
    constexpr std::size_t HeightField = 9;
    const struct {
        const char* name;
        void (*damage)(PgsFixtureSet* set, Bytes* bytes);
        const char* says;
    } cases[] = {
        {"unknown segment type",
         [](PgsFixtureSet* set, Bytes* bytes) {
             *bytes = BuildPgsSet(*set);
             const Bytes unknown = PgsSegmentBytes(0x33, set->pts, {1, 2, 3});
             const std::size_t second = ReadPgsStream(*bytes).sets.at(0).segments.at(1).offset;
             bytes->insert(bytes->begin() + static_cast<std::ptrdiff_t>(second), unknown.begin(), unknown.end());
         },
         "unknown segment type 0x33"},
        {"run-length data longer than the size",
         [](PgsFixtureSet* set, Bytes* bytes) { PatchObjectField(*set, HeightField, 40, bytes); },
         "run-length data"},
        {"huge declared size",
         [](PgsFixtureSet* set, Bytes* bytes) { PatchObjectField(*set, WidthField, 60000, bytes); },
         "outside what the format allows"},
        {"missing object", [](PgsFixtureSet* set, Bytes*) { set->composition.objects[0].objectId = 7; },
         "not defined"},
        {"truncated segment",
         [](PgsFixtureSet* set, Bytes* bytes) {
             *bytes = BuildPgsSet(*set);
             const PgsStream parsed = ReadPgsStream(*bytes);
             const std::size_t object = parsed.sets.at(0).objects.at(0).offset;
             const Bytes head(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(object + 40));
             *bytes = head;  // the object's segment ends 40 bytes in; what follows reads as its payload
         },
         "truncated segment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const Bytes bytes = WithDamagedMiddle(c.damage);
        WriteFileBytes(folder.path / "movie.sup", bytes);
        const ProgramRun decode = RunProgram(fixture::DecodeProgram, {"movie.sup"}, folder.path);
        EXPECT_EQ(decode.exitStatus, 1);
        const PgsStream parsed = ReadPgsStream(bytes);
        ASSERT_FALSE(parsed.problems.empty());
        const std::string expected = parsed.problems[0].text + " at byte " + std::to_string(parsed.problems[0].offset) +
                                     " in \"" + (folder.path / "movie.sup").string() + "\"";
        EXPECT_NE(decode.standardError.find(c.says), std::string::npos) << decode.standardError;
        EXPECT_NE(decode.standardError.find(expected), std::string::npos) << decode.standardError;
        const std::string text = ReadFileText(folder.path / "movie.txt");
        EXPECT_NE(text.find("{25}{50}{movie_000001.bmp}"), std::string::npos) << text;
        if (std::string(c.name) != "truncated segment") {
            EXPECT_NE(text.find("{125}{150}"), std::string::npos) << text;
        }
    }
}

// The text alone leaves the pictures' sub-pictures uncoded: it is the text
// that -bitmap writes, and a picture too large for a sub-picture (a
// full-frame checkerboard of text pixels, 4 bits a pixel) is still left out
// and named. The frame is the DVD's own, so that the checkerboard stays one.
TEST(DecodePgs, TextAloneIsTheTextWrittenWithBitmaps) {
    const auto onDvdFrame = [](std::uint32_t pts, const PgsFixtureObject& object, int x, int y) {
        PgsFixtureSet set = Showing(pts, object);
        set.composition.width = 720;
        set.composition.height = 576;
        set.composition.objects[0].x = static_cast<std::uint16_t>(x);
        set.composition.objects[0].y = static_cast<std::uint16_t>(y);
        set.windows = {PgsWindow{0, 0, 0, 720, 576}};
        return set;
    };
    PgsFixtureObject checkerboard{0, 720, 576, std::vector<std::uint8_t>(720 * 576), 16};  // its code in 16 parts
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 720; ++x) checkerboard.pixels[static_cast<std::size_t>(y) * 720 + x] = (x + y) % 2 ? 1 : 0;
    const Bytes stream = BuildPgs({onDvdFrame(1 * Second, Letters(12), 100, 400), ClearingSet(3 * Second, 720, 576),
                                   onDvdFrame(4 * Second, checkerboard, 0, 0), ClearingSet(5 * Second, 720, 576),
                                   onDvdFrame(6 * Second, Letters(8), 180, 420), ClearingSet(7 * Second, 720, 576)});
    std::string texts[2];
    for (const bool bitmaps : {false, true}) {
        SCOPED_TRACE(bitmaps ? "-bitmap" : "text alone");
        TempFolder folder;
        WriteFileBytes(folder.path / "movie.sup", stream);
        std::vector<std::string> arguments{"movie.sup"};
        if (bitmaps) arguments.insert(arguments.begin(), "-bitmap");
        const ProgramRun decode = RunProgram(fixture::DecodeProgram, arguments, folder.path);
        EXPECT_EQ(decode.exitStatus, 1);
        EXPECT_NE(decode.standardError.find("picture too large for a sub-picture"), std::string::npos)
            << decode.standardError;
        texts[bitmaps] = ReadFileText(folder.path / "movie.txt");
        EXPECT_NE(texts[bitmaps].find("{25}{75}{movie_000001.bmp}"), std::string::npos) << texts[bitmaps];
        EXPECT_NE(texts[bitmaps].find("{150}{175}{movie_000002.bmp}"), std::string::npos) << texts[bitmaps];
        EXPECT_EQ(fs::exists(folder.path / "movie_000002.bmp"), bitmaps);
        EXPECT_FALSE(fs::exists(folder.path / "movie_000003.bmp"));
    }
    EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace ostrel
