// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on pictures of another authoring tool: the prose as SubRip, drawn
// by the real spumux (dvdauthor) in several faces and sizes, hard-edged white
// text with a black edge, multiplexed into a small DVD program stream that
// the real ffmpeg makes; the sub-picture stream taken out with ffmpeg and
// mkvextract as a VobSub, and read by the real program.
#include <gtest/gtest.h>

#include "ocr_runs.h"
#include "support/encoder_fixture.h"
#include "support/packages.h"
#include "support/test_fonts.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

struct SpumuxCase {
    const char* name;
    const char* font;  // a file of the tests' font folder
    int size;          // pixels
};

void PrintTo(const SpumuxCase& c, std::ostream* out) { *out << c.name; }

class SpumuxPictures : public ::testing::TestWithParam<SpumuxCase> {};

// spumux's description of one stream of text subtitles.
std::string SpumuxDescription(const fs::path& font, int size) {
    return "<subpictures format=\"PAL\"><stream>\n"
           "<textsub filename=\"movie.srt.in\" characterset=\"UTF-8\" fontsize=\"" + std::to_string(size) +
           ".0\" font=\"" + font.string() + "\" horizontal-alignment=\"center\" vertical-alignment=\"bottom\""
           " left-margin=\"40\" right-margin=\"40\" top-margin=\"20\" bottom-margin=\"30\" subtitle-fps=\"25\""
           " movie-fps=\"25\" movie-width=\"720\" movie-height=\"576\"/>\n"
           "</stream></subpictures>\n";
}

// Runs a shell command line in `folder`; its outputs go to the run.
ProgramRun Shell(const fs::path& folder, const std::string& line) { return RunProgram("sh", {"-c", line}, folder); }

TEST_P(SpumuxPictures, ReadWithinOnePerThousandCharacters) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    for (const char* tool : {"spumux", "ffmpeg", "mkvextract"}) OSTREL_REQUIRE_PROGRAM(tool);
    const SpumuxCase& c = GetParam();
    TempFolder folder;
    ProfileScope profile(folder.path);
    WriteText(folder.path / "movie.srt.in", ProseSubRip(false));
    WriteText(folder.path / "movie.xml", SpumuxDescription(TestFontFolder() / c.font, c.size));
    // Two seconds of black PAL DVD video; spumux puts the sub-pictures past
    // its end after it.
    const ProgramRun video = RunProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=black:s=720x576:r=25:d=2",
                                                   "-target", "pal-dvd", "-an", "-y", "video.mpg"},
                                        folder.path);
    ASSERT_EQ(video.exitStatus, 0) << video.standardError;
    const ProgramRun mux = Shell(folder.path, "spumux movie.xml < video.mpg > muxed.mpg");
    ASSERT_EQ(mux.exitStatus, 0) << mux.standardError;
    const ProgramRun copy = RunProgram(
        "ffmpeg", {"-v", "error", "-i", "muxed.mpg", "-map", "0:s:0", "-c", "copy", "-y", "subs.mkv"}, folder.path);
    ASSERT_EQ(copy.exitStatus, 0) << copy.standardError;
    const ProgramRun extract = RunProgram("mkvextract", {"subs.mkv", "tracks", "0:movie.idx"}, folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;

    const ProgramRun run = RunOcr(folder.path, {"movie.idx"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::string written = ReadFileText(folder.path / "movie.srt");
    const auto reference = score::SourceEntriesForScore(ProseSource(""));
    const auto recognised = score::SubRipEntriesForScore(written);
    ASSERT_EQ(recognised.size(), reference.size()) << written;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.001))
        << errors.errors << " errors in " << errors.characters << "\n" << written;
    // spumux draws upright text only.
    EXPECT_EQ(written.find("<i>"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(
    FacesAndSizes, SpumuxPictures,
    ::testing::ValuesIn(SampledCases<SpumuxCase>({{"DejaVuSans22", "DejaVuSans.ttf", 22},
                                                  {"DejaVuSans28", "DejaVuSans.ttf", 28},
                                                  {"LiberationSans22", "LiberationSans-Regular.ttf", 22},
                                                  {"LiberationSans28", "LiberationSans-Regular.ttf", 28},
                                                  {"LiberationSansBold22", "LiberationSans-Bold.ttf", 22},
                                                  {"DejaVuSansBold26", "DejaVuSans-Bold.ttf", 26}})),
    [](const ::testing::TestParamInfo<SpumuxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::ocrtest
