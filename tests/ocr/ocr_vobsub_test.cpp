// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on VobSub: one SubRip file per stream of an index, named after
// the stream, with the stream's language where its data is installed; and
// the whole path from a Matroska file with the real mkvmerge and mkvextract.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ocr_runs.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
#include "support/encoder_fixture.h"
#include "support/packages.h"
#include "support/test_paths.h"
#include "support/vobsub_fixture.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

// Palette word of the second renderer's pictures under the fixture palette
// (entry k is k * 0x111111): text 1 white, outline 0 black, rim 2 grey,
// background 3 black and transparent.
constexpr std::uint16_t FixturePaletteWord = 0x08F0;

// Subtitles `first` to `first + count - 1` of the prose, drawn by the second
// renderer as `name`.sup.
void WriteProseSup(const fs::path& folder, const std::string& name, std::size_t first, std::size_t count) {
    std::vector<tools::OtherSubtitle> subtitles = OtherProse();
    subtitles = std::vector<tools::OtherSubtitle>(subtitles.begin() + static_cast<std::ptrdiff_t>(first),
                                                  subtitles.begin() + static_cast<std::ptrdiff_t>(first + count));
    tools::OtherRendering rendering = TestOtherRendering();
    rendering.palette = FixturePaletteWord;
    ASSERT_TRUE(tools::WriteOtherSup((folder / (name + ".sup")).string(), subtitles, rendering));
}

std::vector<FixtureUnit> UnitsOf(const fs::path& sup, std::size_t stream) {
    DataFile file;
    OpenDataFile(&file, sup.c_str(), OfRead);
    std::vector<FixtureUnit> units;
    SupUnit unit;
    while (ReadSubtitleBlock(&file, nullptr, nullptr, nullptr, nullptr, &unit) == 1)
        units.push_back({stream, unit.startTime, unit.bytes});
    return units;
}

TEST(OcrVobSub, OneSubRipFilePerStreamOfAnIndex) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    WriteProseSup(folder.path, "english", 0, 4);
    WriteProseSup(folder.path, "other", 4, 3);
    std::vector<FixtureUnit> units = UnitsOf(folder.path / "english.sup", 0);
    const std::vector<FixtureUnit> second = UnitsOf(folder.path / "other.sup", 1);
    units.insert(units.end(), second.begin(), second.end());
    std::stable_sort(units.begin(), units.end(),
                     [](const FixtureUnit& a, const FixtureUnit& b) { return a.startTime < b.startTime; });
    const FixtureVobSub vobsub = BuildVobSub({"en", "xx"}, units);
    WriteText(folder.path / "movie.idx", vobsub.index);
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);

    const ProgramRun run = RunOcr(folder.path, {"movie.idx"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardOutput.find("movie.idx --> "), std::string::npos);
    ASSERT_EQ(RunOcr(folder.path, {"english.sup", "other.sup"}).exitStatus, 0);
    // The streams read as their own ".sup" files do, with the index's real
    // colours; "xx" has no language data, so it is read as English.
    EXPECT_EQ(ReadFileText(folder.path / "movie.en.srt"), ReadFileText(folder.path / "english.srt"));
    EXPECT_EQ(ReadFileText(folder.path / "movie.xx.srt"), ReadFileText(folder.path / "other.srt"));
    EXPECT_EQ(WrittenEntries(ReadFileText(folder.path / "movie.xx.srt")).size(), 3u);
    EXPECT_FALSE(fs::exists(folder.path / "movie.srt"));

    // An index without its ".sub" is a failure that names the missing file.
    fs::remove(folder.path / "movie.sub");
    const ProgramRun lone = RunOcr(folder.path, {"movie.idx"});
    EXPECT_EQ(lone.exitStatus, 1);
    EXPECT_NE(lone.standardError.find("movie.sub"), std::string::npos) << lone.standardError;
}

TEST(OcrVobSub, FromAMatroskaRipToText) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    OSTREL_REQUIRE_PROGRAM("mkvextract");
    TempFolder folder;
    ProfileScope profile(folder.path);
    const ProgramRun encode = EncodeSource(folder.path, "movie", ProseSource("", 2));
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardError;
    const ProgramRun toVobSub = RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    ASSERT_EQ(toVobSub.exitStatus, 0) << toVobSub.standardError;
    ASSERT_EQ(RunProgram("mkvmerge", {"-o", "movie.mkv", "movie.idx"}, folder.path).exitStatus, 0);
    const ProgramRun extract = RunProgram("mkvextract", {"movie.mkv", "tracks", "0:subs.idx"}, folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;

    const ProgramRun fromRip = RunOcr(folder.path, {"subs.idx"});
    ASSERT_EQ(fromRip.exitStatus, 0) << fromRip.standardError;
    ASSERT_EQ(RunOcr(folder.path, {"movie.sup"}).exitStatus, 0);
    const std::vector<WrittenEntry> ripped = WrittenEntries(ReadFileText(folder.path / "subs.srt"));
    const std::vector<WrittenEntry> direct = WrittenEntries(ReadFileText(folder.path / "movie.srt"));
    ASSERT_EQ(ripped.size(), direct.size());
    ASSERT_EQ(direct.size(), ProseSubtitles().size());
    for (std::size_t i = 0; i < ripped.size(); ++i) {
        // Matroska keeps whole milliseconds.
        EXPECT_LE(std::llabs(ripped[i].startMs - direct[i].startMs), 1) << "entry " << i + 1;
        EXPECT_LE(std::llabs(ripped[i].endMs - direct[i].endMs), 1) << "entry " << i + 1;
        EXPECT_EQ(ripped[i].lines, direct[i].lines) << "entry " << i + 1;
    }
}

}  // namespace
}  // namespace ostrel::ocrtest
