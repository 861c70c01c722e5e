// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on Blu-ray PGS streams: known prose drawn as 1080p subtitles
// (antialiased white text with a dark edge) in three fonts, read by the real
// program with the real engine; the times of the display sets, two objects
// shown together, forced objects, and fades and repeated sets that are not
// new entries.
#include <gtest/gtest.h>

#include "ocr_runs.h"
#include "support/encoder_fixture.h"
#include "support/packages.h"
#include "tools/pgs_text.h"
#include "support/test_fonts.h"
#include "support/test_paths.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

// PGS times count a 90 kHz clock, so one second is 90000 ticks and a time in milliseconds is ticks
// / 90. For example, 2 * Second is 180000 ticks, which is the 2000 ms the tests below expect.
constexpr std::uint32_t Second = 90000;

// The prose as PGS subtitles, one every 4 s, shown 3 s.
std::vector<PgsTextSubtitle> ProseAsPgs() {
    // Each subtitle takes the lines, start and duration of the OtherProse subtitle at the same
    // index, so written entry i can be checked against subtitles[i].
    std::vector<PgsTextSubtitle> subtitles;
    for (const tools::OtherSubtitle& prose : OtherProse())
        subtitles.push_back({prose.lines, prose.startTicks, prose.durationTicks});
    return subtitles;
}

// Built from the same OtherProse list in the same order as ProseAsPgs, one ScoredEntry per
// subtitle with each line paired with false, so the scorer compares output entry i with subtitle
// i.
std::vector<score::ScoredEntry> ProseReference() {
    std::vector<score::ScoredEntry> reference;
    for (const tools::OtherSubtitle& prose : OtherProse()) {
        score::ScoredEntry entry;
        for (const std::string& line : prose.lines) entry.push_back({line, false});
        reference.push_back(entry);
    }
    return reference;
}

// The name serves as the test's name and as the label in the printed error count. The style is
// passed unchanged to PgsTextStream.
struct FontCase {
    const char* name;
    PgsTextStyle style;
};

// Lets gtest show a failing case by its name.
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class PgsAccuracy : public ::testing::TestWithParam<FontCase> {};

TEST_P(PgsAccuracy, ReadsProseWithinItsErrorRate) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const std::vector<PgsTextSubtitle> subtitles = ProseAsPgs();
    WriteFileBytes(folder.path / "movie.sup", PgsTextStream(TestFonts(), subtitles, GetParam().style));

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::string written = ReadFileText(folder.path / "movie.srt");
    const auto reference = ProseReference();
    const auto recognised = score::SubRipEntriesForScore(written);
    // The entry count must match before scoring, so that the scorer pairs reference and output
    // entries one to one.
    ASSERT_EQ(recognised.size(), reference.size()) << written;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    // Prints the tally even when the test passes, so the rate for each font stays visible in the
    // log.
    std::printf("%s: %zu errors in %zu characters\n", GetParam().name, errors.errors, errors.characters);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.001))
        << errors.errors << " errors in " << errors.characters << "\n" << written;

    const std::vector<WrittenEntry> entries = WrittenEntries(written);
    ASSERT_EQ(entries.size(), subtitles.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Start and end come straight from the ticks. A subtitle at 360000 ticks lasting 270000
        // must be written as 4000 --> 7000 ms.
        EXPECT_EQ(entries[i].startMs, subtitles[i].startTicks / 90) << i;
        EXPECT_EQ(entries[i].endMs, (subtitles[i].startTicks + subtitles[i].durationTicks) / 90) << i;
    }
    // This stream must give no .forced.srt.
    EXPECT_FALSE(fs::exists(folder.path / "movie.forced.srt"));
}

// Sends the same stream through VobSubProgram, which has to leave a movie.idx, and reads that
// instead. The allowed rate here is 0.003 rather than 0.001. Start times must still match exactly,
// while end times may be off by up to 12 ms.
TEST_P(PgsAccuracy, ReadsProseConvertedToDvdWithinItsErrorRate) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const std::vector<PgsTextSubtitle> subtitles = ProseAsPgs();
    WriteFileBytes(folder.path / "movie.sup", PgsTextStream(TestFonts(), subtitles, GetParam().style));
    const ProgramRun convert = fixture::RunProgram(fixture::VobSubProgram, {"movie.sup"}, folder.path);
    ASSERT_EQ(convert.exitStatus, 0) << convert.standardOutput << convert.standardError;

    const ProgramRun run = RunOcr(folder.path, {"movie.idx"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::string written = ReadFileText(folder.path / "movie.srt");
    const auto reference = ProseReference();
    const auto recognised = score::SubRipEntriesForScore(written);
    ASSERT_EQ(recognised.size(), reference.size()) << written;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    std::printf("%s after conversion: %zu errors in %zu characters\n", GetParam().name, errors.errors,
                errors.characters);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.003))
        << errors.errors << " errors in " << errors.characters << "\n" << written;
    const std::vector<WrittenEntry> entries = WrittenEntries(written);
    ASSERT_EQ(entries.size(), subtitles.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].startMs, subtitles[i].startTicks / 90) << i;
        EXPECT_NEAR(entries[i].endMs, (subtitles[i].startTicks + subtitles[i].durationTicks) / 90, 12) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, PgsAccuracy,
                         ::testing::ValuesIn(SampledCases<FontCase>(
                             {{"DejaVuSans", {"DejaVu Sans"}},
                              {"LiberationSans", {"Liberation Sans"}},
                              {"LiberationSansBold", {"Liberation Sans", 54, 700}}})),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// A 1080p set that shows `objects` at `places` (x, y, forced).
PgsFixtureSet ShowingSet(std::uint32_t pts, std::uint8_t state, std::vector<PgsFixtureObject> objects,
                         const std::vector<PgsCompositionObject>& places) {
    // Every set built here covers the whole 1920x1080 frame with a single window at the origin and
    // the text palette. If `objects` is empty, the set places objects without defining any, which
    // the fade test uses for a palette-only update.
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.state = state;
    set.composition.objects = places;
    set.windows = {PgsWindow{0, 0, 0, 1920, 1080}};
    set.palette = PgsTextPalette();
    set.objects = std::move(objects);
    return set;
}

// Centres the object across the width, so an object 800 pixels wide gets x = (1920 - 800) / 2 =
// 560. Only the vertical position comes from the caller.
PgsCompositionObject Place(std::uint16_t id, const PgsFixtureObject& object, int y, bool forced = false) {
    PgsCompositionObject place;
    place.objectId = id;
    place.x = static_cast<std::uint16_t>((1920 - object.width) / 2);
    place.y = static_cast<std::uint16_t>(y);
    place.forced = forced;
    return place;
}

// The top object, at y 60 and forced, and the bottom one, at y 960, are shown in one set from 2 s
// and cleared at 5 s. The expected result is two entries with the same times. The top entry comes
// first and carries {\an8}, and only it goes to the forced file. The last argument of
// RenderPgsText, 0 or 1, pairs with the id given to Place.
TEST(PgsReading, TwoObjectsShownTogetherGiveOneEntryEachTheTopOneMarked) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const PgsFixtureObject top = RenderPgsText(TestFonts(), {"Kestrel Point, three miles north"}, {}, 0);
    const PgsFixtureObject bottom = RenderPgsText(TestFonts(), {"Nobody had seen the ferry since Tuesday."}, {}, 1);
    const std::vector<PgsCompositionObject> places{Place(0, top, 60, true), Place(1, bottom, 960)};
    WriteFileBytes(folder.path / "movie.sup",
                   BuildPgs({ShowingSet(2 * Second, PgsEpochStart, {top, bottom}, places), ClearingSet(5 * Second)}));

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(folder.path / "movie.srt"));
    ASSERT_EQ(entries.size(), 2u) << ReadFileText(folder.path / "movie.srt");
    EXPECT_EQ(entries[0].lines, std::vector<std::string>{"{\\an8}Kestrel Point, three miles north"});
    EXPECT_EQ(entries[1].lines, std::vector<std::string>{"Nobody had seen the ferry since Tuesday."});
    for (const WrittenEntry& entry : entries) {
        EXPECT_EQ(entry.startMs, 2000);
        EXPECT_EQ(entry.endMs, 5000);
    }
    const std::vector<WrittenEntry> forced = WrittenEntries(ReadFileText(folder.path / "movie.forced.srt"));
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].lines, std::vector<std::string>{"{\\an8}Kestrel Point, three miles north"});
}

TEST(PgsReading, FadesAndRepeatedPicturesAreNoNewEntries) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const PgsFixtureObject line = RenderPgsText(TestFonts(), {"The tide will wash them away by noon."}, {}, 0);
    const std::vector<PgsCompositionObject> places{Place(0, line, 960)};
    // A set at 1.5 s that only updates the palette, with no objects. Every alpha is cut to three
    // quarters, so 255 becomes 191, as a fade would do.
    PgsFixtureSet faded = ShowingSet(1 * Second + Second / 2, PgsNormalCase, {}, places);
    faded.composition.paletteUpdateOnly = true;
    for (PgsPaletteEntry& entry : faded.palette) entry.alpha = static_cast<std::uint8_t>(entry.alpha * 3 / 4);
    // The order is: shown at 1 s, faded at 1.5 s, the same object repeated as an acquisition point
    // at 2 s, cleared at 4 s. All of this must collapse into one entry from 1000 to 4000 ms.
    WriteFileBytes(folder.path / "movie.sup",
                   BuildPgs({ShowingSet(1 * Second, PgsEpochStart, {line}, places), faded,
                             ShowingSet(2 * Second, PgsAcquisitionPoint, {line}, places), ClearingSet(4 * Second)}));

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(folder.path / "movie.srt"));
    ASSERT_EQ(entries.size(), 1u) << ReadFileText(folder.path / "movie.srt");
    EXPECT_EQ(entries[0].lines, std::vector<std::string>{"The tide will wash them away by noon."});
    EXPECT_EQ(entries[0].startMs, 1000);
    EXPECT_EQ(entries[0].endMs, 4000);
}

TEST(PgsReading, DamageIsNamedWithItsOffsetAndTheGoodSetsAreStillRead) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const PgsFixtureObject first = RenderPgsText(TestFonts(), {"The harbour was quiet before the storm."}, {}, 0);
    const PgsFixtureObject last = RenderPgsText(TestFonts(), {"Then where could he possibly be?"}, {}, 0);
    PgsFixtureSet damaged = ShowingSet(3 * Second, PgsEpochStart, {first}, {Place(0, first, 960)});
    // The only object this set defines is `first`; the composition now points elsewhere.
    damaged.composition.objects[0].objectId = 5;  // names an object it does not define
    const Bytes stream = BuildPgs({ShowingSet(1 * Second, PgsEpochStart, {first}, {Place(0, first, 960)}),
                                   ClearingSet(2 * Second), damaged, ClearingSet(4 * Second),
                                   ShowingSet(5 * Second, PgsEpochStart, {last}, {Place(0, last, 960)}),
                                   ClearingSet(6 * Second)});
    WriteFileBytes(folder.path / "movie.sup", stream);
    // The test's own parser must find exactly one problem. Its byte offset is the one the
    // program's message has to name.
    const PgsStream parsed = ReadPgsStream(stream);
    ASSERT_EQ(parsed.problems.size(), 1u);

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    // Exit status 1 reports the damage. Even so, the sets at 1 s and 5 s must still give two
    // entries with their text, and the damaged set gives none.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("composition 0 shows object 5, which is not defined at byte " +
                                     std::to_string(parsed.problems[0].offset) + " in \""),
              std::string::npos)
        << run.standardError;
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(folder.path / "movie.srt"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].lines, std::vector<std::string>{"The harbour was quiet before the storm."});
    EXPECT_EQ(entries[1].lines, std::vector<std::string>{"Then where could he possibly be?"});
}

// A palette that leaves the transparent entry undefined, as some streams
// do: read as players read it, that entry transparent. One note for the
// stream, exit status 0, and the text read.
TEST(PgsReading, AnUndefinedPaletteEntryIsTransparentAndNotedOnce) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    TempFolder folder;
    ProfileScope profile(folder.path);
    const PgsFixtureObject first = RenderPgsText(TestFonts(), {"The harbour was quiet before the storm."}, {}, 0);
    const PgsFixtureObject last = RenderPgsText(TestFonts(), {"Then where could he possibly be?"}, {}, 0);
    std::vector<PgsFixtureSet> sets = {ShowingSet(1 * Second, PgsEpochStart, {first}, {Place(0, first, 960)}),
                                       ClearingSet(2 * Second),
                                       ShowingSet(3 * Second, PgsEpochStart, {last}, {Place(0, last, 960)}),
                                       ClearingSet(4 * Second)};
    // Clearing sets may carry no palette, so only palettes that have entries lose their first one.
    for (PgsFixtureSet& set : sets) {
        if (!set.palette.empty()) set.palette.erase(set.palette.begin());  // entry 0, the transparent one
    }
    WriteFileBytes(folder.path / "movie.sup", BuildPgs(sets));

    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The first set starts the stream, hence byte 0. The note must appear once: after it, the rest
    // of standard error must not contain "palette entry" again, even though every showing set
    // lacks entry 0.
    const std::string note = "OstrelOCR: \"" + (folder.path / "movie.sup").string() +
                             "\" uses palette entry 0, which its palettes never define (first at byte 0): it is shown "
                             "transparent, as players show it\n";
    const std::size_t at = run.standardError.find(note);
    EXPECT_NE(at, std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find("palette entry", at + note.size()), std::string::npos) << run.standardError;
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(folder.path / "movie.srt"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].lines, std::vector<std::string>{"The harbour was quiet before the storm."});
    EXPECT_EQ(entries[1].lines, std::vector<std::string>{"Then where could he possibly be?"});
}

TEST(PgsReading, MatroskaTakesTheStreamAndGivesBackTheSameBytesWhichAreRead) {
    OSTREL_REQUIRE(fixture::MissingFontPackage());
    for (const char* tool : {"mkvmerge", "mkvextract"}) OSTREL_REQUIRE_PROGRAM(tool);
    TempFolder folder;
    ProfileScope profile(folder.path);
    // Four subtitles are enough to round-trip through Matroska while keeping the run short.
    std::vector<PgsTextSubtitle> subtitles = ProseAsPgs();
    subtitles.resize(4);
    const Bytes stream = PgsTextStream(TestFonts(), subtitles, {});
    WriteFileBytes(folder.path / "movie.sup", stream);
    const ProgramRun mux = fixture::RunProgram("mkvmerge", {"-o", "movie.mkv", "movie.sup"}, folder.path);
    // Exit status 1 from mkvmerge would mean warnings, and the test treats that as a failure.
    ASSERT_EQ(mux.exitStatus, 0) << mux.standardOutput;  // 1 would mean warnings
    const ProgramRun extract =
        fixture::RunProgram("mkvextract", {"movie.mkv", "tracks", "0:back.sup"}, folder.path);
    ASSERT_EQ(extract.exitStatus, 0) << extract.standardOutput;
    // Track 0 extracted from movie.mkv must be byte for byte the stream that was muxed.
    EXPECT_TRUE(ReadFileBytes(folder.path / "back.sup") == stream);

    const ProgramRun run = RunOcr(folder.path, {"back.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(folder.path / "back.srt"));
    // Reading the extracted file must give back each subtitle's exact lines and start time. End
    // times are not checked here.
    ASSERT_EQ(entries.size(), subtitles.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].lines, subtitles[i].lines) << i;
        EXPECT_EQ(entries[i].startMs, subtitles[i].startTicks / 90) << i;
    }
}

}  // namespace
}  // namespace ostrel::ocrtest
