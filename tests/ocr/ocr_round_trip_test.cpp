// SPDX-License-Identifier: GPL-3.0-or-later
// A stream read to SubRip and encoded again from that SubRip, with the real
// programs: the same number of subtitles, the same starts (within 1 ms) and
// the same placement, italics and top placement among them.
#include <gtest/gtest.h>

#include <cmath>

#include "ocr/index_picture.h"
#include "ocr/text_colours.h"
#include "ocr_runs.h"
#include "supkit/sub_picture_unit.h"
#include "support/encoder_fixture.h"
#include "support/test_paths.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

constexpr int FrameHeight = 576;

struct Shown {
    double startMs = 0;
    bool upperHalf = false;
};

// Each block's show time and whether its text lies in the upper half.
std::vector<Shown> ShownBlocks(const fs::path& sup) {
    std::vector<Shown> shown;
    for (const SubtitleBlock& block : ReadAllBlocks(sup)) {
        for (std::size_t i = 0; i < UsedHeaderCount(block); ++i) {
            const ControlHeader& header = block.headers[i];
            if (header.command != CommandShow) continue;
            const ocr::IndexPicture picture = ocr::DecodeIndexPicture(header);
            const ocr::PixelBox ink =
                ocr::InkBounds(ocr::MakeInkMask(picture, ocr::FindTextColours(picture, {}).text));
            shown.push_back({(static_cast<double>(block.startTime) + header.delay) / 90.0,
                             2 * header.rect.top + ink.top + ink.bottom < FrameHeight});
            break;
        }
    }
    return shown;
}

TEST(OcrRoundTrip, SubRipEncodesBackToTheSameTimesAndPlacement) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    fs::create_directories(folder.path / "again");
    // Every third subtitle at the top, every other one in italics.
    std::string source;
    const std::vector<std::string> prose = ProseSubtitles();
    for (std::size_t i = 0; i < prose.size(); ++i) {
        source += i % 3 == 0 ? "OnTop=1\n" : "OnTop=0\n";
        source += i % 2 == 1 ? "FontStyle=ITALIC\n" : "FontStyle=REGULAR\n";
        const int from = 25 + FramesApart * static_cast<int>(i) + static_cast<int>(i % 7);
        source += "{" + std::to_string(from) + "}{" + std::to_string(from + FramesShown) + "}" + prose[i] + "\n";
    }
    ASSERT_EQ(EncodeSource(folder.path, "movie", source).exitStatus, 0);
    const ProgramRun read = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(read.exitStatus, 0) << read.standardError;
    fs::copy_file(folder.path / "movie.srt", folder.path / "again" / "movie.srt");
    const ProgramRun encode = RunProgram(fixture::EncodeProgram, {"movie.srt"}, folder.path / "again");
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardOutput << encode.standardError;

    const std::vector<Shown> first = ShownBlocks(folder.path / "movie.sup");
    const std::vector<Shown> second = ShownBlocks(folder.path / "again" / "movie.sup");
    ASSERT_EQ(first.size(), prose.size());
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_LE(std::abs(second[i].startMs - first[i].startMs), 1.0) << "subtitle " << i + 1;
        EXPECT_EQ(second[i].upperHalf, first[i].upperHalf) << "subtitle " << i + 1;
        EXPECT_EQ(first[i].upperHalf, i % 3 == 0) << "subtitle " << i + 1;
    }
}

}  // namespace
}  // namespace ostrel::ocrtest
