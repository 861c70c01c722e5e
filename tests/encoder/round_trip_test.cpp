// SPDX-License-Identifier: GPL-3.0-or-later
// A stream encoded from text, decoded to bitmaps and text, and encoded again
// from that text keeps its pictures and its times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "supkit/data_file.h"
#include "supkit/rle_codec.h"
#include "supkit/subtitle_block.h"
#include "support/encoder_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// A 24-bit bitmap of four vertical bands, one per colour index: grey 0, 100,
// 170 and 255.
void WriteBandBitmap(const fs::path& path, int width, int height) {
    // 4*x/width picks the band: with width 200, x from 0 to 49 is band 0, and x 199 gives 796/200
    // = 3.
    static const std::uint8_t Greys[] = {0, 100, 170, 255};
    WriteGreyBitmap(path, width, height, [&](int x, int) { return Greys[4 * x / width]; });
}

std::set<std::uint8_t> ColoursOf(const IndexedBitmap& picture) {
    // Returns the distinct colour indices a decoded picture uses, whatever their counts.
    return std::set<std::uint8_t>(picture.pixels.begin(), picture.pixels.end());
}

TEST(RoundTrip, EncodeDecodeEncodeKeepsPicturesAndTimes) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    // source holds the text and picture for the first encode; decoded receives the copied .sup and
    // what the decoder writes from it.
    fs::create_directories(folder.path / "source");
    fs::create_directories(folder.path / "decoded");
    WriteBandBitmap(folder.path / "source" / "bands.bmp", 200, 40);
    const std::string text =
        "; several kinds of subtitle\n"
        "FontName=DejaVu Sans\n"
        "{100}{150}First line|Second line\n"
        "{200}{260}Caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me, \xC3\x86r\xC3\xB8sk\xC3\xB8" "bing\n"
        "RightToLeft=1\n"
        "{300}{350}\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\n"
        "RightToLeft=0\n"
        "{400}{450}{bands.bmp}\n";
    WriteFileBytes(folder.path / "source" / "movie.txt", std::vector<std::uint8_t>(text.begin(), text.end()));

    // The first encode runs inside source, so the name bands.bmp resolves there.
    const ProgramRun first = RunProgram(fixture::EncodeProgram, {"movie.txt"}, folder.path / "source");
    ASSERT_EQ(first.exitStatus, 0) << first.standardOutput << first.standardError;
    // The file is copied, not moved, because source/movie.sup is read again at the end.
    fs::copy_file(folder.path / "source" / "movie.sup", folder.path / "decoded" / "movie.sup");
    const ProgramRun decode = RunProgram(fixture::DecodeProgram, {"-bitmap", "movie.sup"}, folder.path / "decoded");
    ASSERT_EQ(decode.exitStatus, 0) << decode.standardOutput << decode.standardError;
    const std::string decodedText = ReadFileText(folder.path / "decoded" / "movie.txt");
    // The fourth subtitle, a bitmap in the source, must come back as a reference to a decoded
    // bitmap with the same frames.
    EXPECT_NE(decodedText.find("{400}{450}{movie_000004.bmp}"), std::string::npos) << decodedText;
    // Encoded again from another folder: the bitmap names are found beside the text.
    const ProgramRun second = RunProgram(fixture::EncodeProgram, {"decoded/movie.txt"}, folder.path);
    ASSERT_EQ(second.exitStatus, 0) << second.standardOutput << second.standardError;

    const auto original = ReadAllBlocks(folder.path / "source" / "movie.sup");
    // decoded/movie.sup now holds the second encoding, written over the copy.
    const auto again = ReadAllBlocks(folder.path / "decoded" / "movie.sup");
    ASSERT_EQ(original.size(), 4u);
    ASSERT_EQ(again.size(), original.size());
    const std::set<std::uint8_t> textColours = {0, 1, 3};  // background, contour, text
    // The three text subtitles use only those three indices, while the banded picture uses all
    // four, one per band.
    const std::set<std::uint8_t> expectedColours[] = {textColours, textColours, textColours, {0, 1, 2, 3}};
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].startTime, original[i].startTime);
        // Each block has two headers: the first carries the picture, and the second carries the
        // delay compared next.
        ASSERT_EQ(again[i].headerCount, 2);
        EXPECT_EQ(again[i].headers[1].delay, original[i].headers[1].delay);
        IndexedBitmap before;
        IndexedBitmap after;
        DecodeSubPicture(original[i].headers[0], &before);
        DecodeSubPicture(again[i].headers[0], &after);
        EXPECT_EQ(ColoursOf(before), expectedColours[i]);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_TRUE(after.pixels == before.pixels);
    }
    // Frame 100 at 25 frames per second is 4000 ms, and at 90 ticks per ms, as the SubRip starts
    // use, that is 360000 = 100*3600.
    EXPECT_EQ(original[0].startTime, 100u * 3600);
    EXPECT_EQ(original[3].headers[1].delay, 176 * DelayUnit);  // 50 frames: 180000 ticks
}

// The ".sup" encoded from `text` (saved as `name` in a folder of its own),
// and the ".sup" encoded again from what OstrelDecode -bitmap made of it.
struct TwoEncodings {
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> again;
};

TwoEncodings EncodeDecodeEncode(const TempFolder& folder, const std::string& name, const std::string& text,
                                const std::vector<std::string>& options = {}) {
    const fs::path source = folder.path / "source";
    const fs::path decoded = folder.path / "decoded";
    fs::create_directories(source);
    fs::create_directories(decoded);
    WriteFileBytes(source / name, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Options come before the file name on the command line.
    std::vector<std::string> arguments = options;
    arguments.push_back(name);
    const ProgramRun first = RunProgram(fixture::EncodeProgram, arguments, source);
    EXPECT_EQ(first.exitStatus, 0) << first.standardOutput << first.standardError;
    const fs::path sup = fs::path(name).replace_extension(".sup");
    // The copy is named movie.sup so the decoder writes movie.txt, the name the second encode is
    // given.
    fs::copy_file(source / sup, decoded / "movie.sup");
    const ProgramRun decode = RunProgram(fixture::DecodeProgram, {"-bitmap", "movie.sup"}, decoded);
    EXPECT_EQ(decode.exitStatus, 0) << decode.standardOutput << decode.standardError;
    // The copy is removed so that, if the second encode writes nothing, the comparison cannot pass
    // on the copied file.
    fs::remove(decoded / "movie.sup");
    const ProgramRun second = RunProgram(fixture::EncodeProgram, {"movie.txt"}, decoded);
    EXPECT_EQ(second.exitStatus, 0) << second.standardOutput << second.standardError;
    return {ReadFileBytes(source / sup), ReadFileBytes(decoded / "movie.sup")};
}

TEST(RoundTrip, ForcedStreamComesBackByteForByte) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    // Forced=1 holds from the second subtitle until Forced=0. The Palette line between them must
    // also come back through the decoded text for the bytes to match.
    const TwoEncodings sups = EncodeDecodeEncode(folder, "forced.txt",
                                                 "FontName=DejaVu Sans\n"
                                                 "{100}{150}Spoken in English\n"
                                                 "Forced=1\n"
                                                 "{200}{260}Translated from the French\n"
                                                 "Palette=0123\n"
                                                 "{300}{350}Still forced|in two lines\n"
                                                 "Forced=0\n"
                                                 "{400}{450}Back to English\n");
    const auto blocks = ReadAllBlocks(folder.path / "source" / "forced.sup");
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FALSE(blocks[0].headers[0].forced);
    EXPECT_TRUE(blocks[1].headers[0].forced);
    EXPECT_TRUE(blocks[2].headers[0].forced);
    EXPECT_FALSE(blocks[3].headers[0].forced);
    EXPECT_FALSE(sups.first.empty());
    EXPECT_TRUE(sups.again == sups.first);
}

// Times on whole frames at 25 frames per second (multiples of 40 ms), so
// that the decoder's frame numbers hold them exactly.
const std::string FrameAlignedSubRip =
    "1\n00:00:04,000 --> 00:00:06,000\nA line with <i>italic words</i> inside\n\n"
    "2\n00:00:08,040 --> 00:00:10,000\n{\\an8}At the top, <b>bold</b>\nand a second line\n\n"
    "3\n00:00:12,000 --> 00:00:13,520\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, reads right to left\n\n"
    "4\n00:01:00,000 --> 00:01:02,000\n<u>under</u> and <s>struck</s>\n";

TEST(RoundTrip, SubRipComesBackByteForByte) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    // This profile's Default section sets nothing.
    WriteFileBytes(folder.path / "OstrelEncode.ini", {'[', 'D', 'e', 'f', 'a', 'u', 'l', 't', ']', '\n'});
    const TwoEncodings sups = EncodeDecodeEncode(folder, "movie.srt", FrameAlignedSubRip);
    const auto blocks = ReadAllBlocks(folder.path / "source" / "movie.sup");
    ASSERT_EQ(blocks.size(), 4u);
    // Start times are in ticks, 90 per millisecond: 4000 ms gives 360000, and 8040 ms gives
    // 723600.
    const std::uint32_t starts[] = {4000 * 90, 8040 * 90, 12000 * 90, 60000 * 90};
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].startTime, starts[i]);
    EXPECT_TRUE(sups.again == sups.first);
}

TEST(RoundTrip, ForcedSubRipTrackComesBackByteForByte) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const std::string ini = "[forced]\nFontName=DejaVu Sans\nForced=1\n";
    WriteFileBytes(folder.path / "OstrelEncode.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    // -p:forced selects the [forced] section, which turns Forced on for every subtitle, since the
    // SubRip text has no commands.
    const TwoEncodings sups = EncodeDecodeEncode(folder, "foreign.srt", FrameAlignedSubRip, {"-p:forced"});
    const auto blocks = ReadAllBlocks(folder.path / "source" / "foreign.sup");
    ASSERT_EQ(blocks.size(), 4u);
    for (const SubtitleBlock& block : blocks) EXPECT_TRUE(block.headers[0].forced);
    // 4000 ms and 6000 ms are frames 100 and 150 at 25 per second, and the decoder writes Forced=1
    // on its own CRLF line before the first subtitle.
    EXPECT_NE(ReadFileText(folder.path / "decoded" / "movie.txt").find("Forced=1\r\n{100}{150}"), std::string::npos);
    EXPECT_TRUE(sups.again == sups.first);
}

}  // namespace
}  // namespace ostrel
