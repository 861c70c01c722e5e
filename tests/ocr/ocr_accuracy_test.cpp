// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on known prose: streams written by the real OstrelEncode in its
// forms (contour, box, top placement, italics among upright lines) and by a
// second renderer (another face, antialiased, text on another index), and
// italics inside lines from SubRip, read by the real program with the real
// engine. The character error rate, the placement, the italic marks of lines
// and words and the times must hold.
#include <gtest/gtest.h>

#include <cmath>

#include "ocr_runs.h"
#include "supkit/sub_picture_unit.h"
#include "support/encoder_fixture.h"
#include "support/test_paths.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

struct AccuracyCase {
    const char* name;
    std::string head;       // encoder settings before the prose
    int italicEvery = 0;    // every n-th subtitle italic (0: none)
    bool otherRenderer = false;
    double maxErrorRate = 0;
    bool top = false;       // placed at the top of the frame
};

void PrintTo(const AccuracyCase& c, std::ostream* out) { *out << c.name; }

class Accuracy : public ::testing::TestWithParam<AccuracyCase> {};

// The stream of the case in `folder` as movie.sup, and the source text it
// was made from (the reference).
std::string MakeStream(const AccuracyCase& c, const fs::path& folder) {
    const std::string source = ProseSource(c.head, c.italicEvery);
    if (c.otherRenderer) {
        tools::OtherRendering rendering = TestOtherRendering();
        rendering.onTop = c.top;
        EXPECT_TRUE(tools::WriteOtherSup((folder / "movie.sup").string(), OtherProse(), rendering));
    } else {
        const ProgramRun encode = EncodeSource(folder, "movie", source);
        EXPECT_EQ(encode.exitStatus, 0) << encode.standardOutput << encode.standardError;
    }
    return source;
}

// Start and end of each block's show in milliseconds, unrounded.
std::vector<std::pair<double, double>> BlockTimes(const fs::path& sup) {
    std::vector<std::pair<double, double>> times;
    for (const SubtitleBlock& block : ReadAllBlocks(sup)) {
        double start = -1;
        double end = -1;
        for (std::size_t i = 0; i < UsedHeaderCount(block); ++i) {
            const double at = (static_cast<double>(block.startTime) + block.headers[i].delay) / 90.0;
            if (block.headers[i].command == CommandShow && start < 0) start = at;
            if (block.headers[i].command == CommandHide && start >= 0 && end < 0) end = at;
        }
        times.emplace_back(start, end);
    }
    return times;
}

TEST_P(Accuracy, ReadsProseWithinItsErrorRate) {
    const AccuracyCase& c = GetParam();
    TempFolder folder;
    ProfileScope profile(folder.path);
    const std::string source = MakeStream(c, folder.path);

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::string written = fixture::ReadFileText(folder.path / "movie.srt");
    const auto reference = score::SourceEntriesForScore(source);
    const auto recognised = score::SubRipEntriesForScore(written);
    ASSERT_EQ(recognised.size(), reference.size()) << written;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    EXPECT_LE(errors.errors, AllowedErrors(errors, c.maxErrorRate))
        << errors.errors << " errors in " << errors.characters << "\n" << written;

    const std::vector<WrittenEntry> entries = WrittenEntries(written);
    const auto times = BlockTimes(folder.path / "movie.sup");
    ASSERT_EQ(entries.size(), times.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, static_cast<int>(i) + 1);
        EXPECT_LE(std::abs(entries[i].startMs - times[i].first), 1.0) << "entry " << i + 1;
        EXPECT_LE(std::abs(entries[i].endMs - times[i].second), 1.0) << "entry " << i + 1;
        ASSERT_FALSE(entries[i].lines.empty());
        EXPECT_EQ(entries[i].lines[0].rfind("{\\an8}", 0) == 0, c.top) << entries[i].lines[0];
    }
    if (c.italicEvery > 0) {
        const score::ItalicTally italics = score::ScoreItalics(reference, recognised);
        EXPECT_EQ(italics.unmatchedEntries, 0u);
        EXPECT_GE(italics.italicMarked * 100, italics.italicLines * 95) << written;
        EXPECT_LE(italics.uprightMarked * 40, italics.uprightLines) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Accuracy,
    ::testing::Values(AccuracyCase{"DefaultContour", "", 0, false, 0.001, false},
                      AccuracyCase{"Box", "Contour=-1\n", 0, false, 0.001, false},
                      AccuracyCase{"TopPlacement", "OnTop=1\n", 0, false, 0.001, true},
                      AccuracyCase{"ItalicsAmongUpright", "", 2, false, 0.002, false},
                      AccuracyCase{"OtherRendererOtherIndex", "", 0, true, 0.003, false},
                      AccuracyCase{"OtherRendererAtTop", "", 0, true, 0.003, true}),
    [](const ::testing::TestParamInfo<AccuracyCase>& info) { return std::string(info.param.name); });

// Italics inside lines, from SubRip: single words and runs of words in
// italics among upright ones, and whole italic lines.
TEST(MixedItalics, ItalicWordsAreMarkedAloneAndWholeLinesAsOneSpan) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const std::string source = ProseSubRip(true);
    WriteText(folder.path / "movie.srt", source);
    const ProgramRun encode = RunProgram(fixture::EncodeProgram, {"movie.srt"}, folder.path);
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardOutput << encode.standardError;
    fs::rename(folder.path / "movie.srt", folder.path / "source.srt");

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string written = ReadFileText(folder.path / "movie.srt");
    const auto reference = score::SubRipEntriesForScore(source);
    const auto recognised = score::SubRipEntriesForScore(written);
    ASSERT_EQ(recognised.size(), reference.size()) << written;
    const score::ItalicWordTally words = score::ScoreItalicWords(reference, recognised);
    EXPECT_LE(words.unmatchedEntries, 2u) << written;
    EXPECT_GE(words.italicWords, ReadsProseSample ? 20u : 100u);
    EXPECT_GE(words.italicMarked * 100, words.italicWords * 95) << written;
    EXPECT_LE(words.uprightMarked * 100, words.uprightWords) << written;
    const score::ItalicTally lines = score::ScoreItalics(reference, recognised);
    EXPECT_EQ(lines.italicMarked, lines.italicLines) << written;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.003)) << written;
    // A whole italic line is one span; a word alone keeps the stop after it upright.
    EXPECT_NE(written.find("<i>We should ask the lighthouse keeper.</i>\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Its <i>captain never missed</i> a crossing."), std::string::npos) << written;
    EXPECT_NE(written.find("<i>He</i> never leaves"), std::string::npos) << written;
}

}  // namespace
}  // namespace ostrel::ocrtest
