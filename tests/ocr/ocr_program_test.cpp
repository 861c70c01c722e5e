// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR as a program: its screens, its outputs beside the input (SubRip,
// forced SubRip, review page), older outputs replaced, the input never
// written over, the same text for any number of threads, missing language
// data, and damaged or unreadable input.
#include <gtest/gtest.h>

#include <random>

#include "ocr_runs.h"
#include "platform/ocr_engine.h"
#include "supkit/block_writer.h"
#include "supkit/control_header_builder.h"
#include "supkit/data_file.h"
#include "support/encoder_fixture.h"
#include "support/sup_fixture.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

// Writes the pictures (8-bit, colour index in the top two bits) as a ".sup",
// one every 4 s, each shown 3 s; palette 3210, alpha FFF0.
void WritePictureSup(const fs::path& path, const std::vector<IndexedBitmap>& pictures) {
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfWrite);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SubtitleBlock block;
        block.headers.assign(2, ControlHeader{});
        block.headerCount = 2;
        // Start times count 90000 ticks per second, the unit the round-trip helper divides by 90
        // to get milliseconds: picture 0 starts at 90000 ticks (1 s), picture 1 at 450000 ticks (5
        // s), and each one 4 s after the last.
        block.startTime = static_cast<std::uint32_t>(90000 + 360000 * i);
        // The first header carries the picture, with a delay of 0, so it shows at the block's
        // start time.
        ASSERT_EQ(BuildControlHeader(&pictures[i], {720, 576}, 0, 40, 0, 0x3210, 0xFFF0, &block.headers[0]), UnitStatus::Ok);
        // The second header carries no picture; its delay of 270000 ticks (3 s) ends the display
        // the first header began.
        BuildControlHeader(nullptr, {720, 576}, 0, 40, 270000, 0x3210, 0xFFF0, &block.headers[1]);
        // A failed ASSERT here returns from this helper only, so the calling test goes on with
        // whatever blocks were written.
        ASSERT_EQ(WriteSubtitleBlock(&file, &block), UnitStatus::Ok);
    }
    CloseDataFile(&file);
}

// Each value from `index` must be a colour index from 0 to 3; it is shifted into the top two bits,
// so index 3 becomes 192 and index 1 becomes 64.
IndexedBitmap IndexPicture(int width, int height, const std::function<int(int x, int y)>& index) {
    // The pixels start at zero, which is index 0.
    IndexedBitmap picture{width, height, std::vector<std::uint8_t>(PixelCount(width, height), 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.At(x, y) = static_cast<std::uint8_t>(index(x, y) << 6);
    }
    return picture;
}

// Three subtitles of the prose, the second one forced, from the second renderer.
std::vector<tools::OtherSubtitle> ThreeWithOneForced() {
    // OtherProse starts the subtitles at 1 s, 5 s and 9 s, so the forced one is the one shown at 5
    // s.
    std::vector<tools::OtherSubtitle> subtitles = OtherProse();
    subtitles.resize(3);
    subtitles[1].forced = true;
    return subtitles;
}

// The members are built in the order declared, so the folder exists before the profile takes its
// path; the profile is destroyed first.
struct OcrFolder {
    TempFolder folder;
    ProfileScope profile{folder.path};
};

TEST(OcrProgram, ScreensFollowTheSuiteConventions) {
    OcrFolder f;
    const ProgramRun bare = RunOcr(f.folder.path, {});
    EXPECT_EQ(bare.exitStatus, 0);
    // rfind with position 0 is a starts-with test: the version line must open the bare screen.
    EXPECT_EQ(bare.standardOutput.rfind("OstrelOCR version 1.5", 0), 0u) << bare.standardOutput;
    EXPECT_NE(bare.standardOutput.find("Usage:  OstrelOCR  [-options] subtitle1.sup"), std::string::npos);
    for (const char* help : {"-help", "--help", "-h"}) {
        const ProgramRun run = RunOcr(f.folder.path, {help});
        EXPECT_EQ(run.exitStatus, 0) << help;
        EXPECT_NE(run.standardOutput.find("-lang:L"), std::string::npos) << help;
        EXPECT_NE(run.standardOutput.find("movie.forced.srt"), std::string::npos) << help;
    }
    const ProgramRun version = RunOcr(f.folder.path, {"-version"});
    EXPECT_NE(version.standardOutput.find("Text engine: Tesseract "), std::string::npos) << version.standardOutput;
    // A pattern that matches no file fails the whole run with status 1.
    const ProgramRun missing = RunOcr(f.folder.path, {"nothing*.sup"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.standardError.find("no file matches"), std::string::npos);
}

TEST(OcrProgram, WritesCrLfUtf8SubRipAndOnlyForcedEntriesInTheForcedFile) {
    OcrFolder f;
    ASSERT_TRUE(tools::WriteOtherSup((f.folder.path / "movie.sup").string(), ThreeWithOneForced(), {}));
    // The upper-case pattern still finds movie.sup, so names are matched without regard to case.
    const ProgramRun run = RunOcr(f.folder.path, {"*.SUP"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardOutput.find("movie.sup --> "), std::string::npos);

    const std::string all = ReadFileText(f.folder.path / "movie.srt");
    ASSERT_GE(all.size(), 3u);
    // The SubRip text must not begin with a UTF-8 byte order mark.
    EXPECT_NE(all.substr(0, 3), "\xEF\xBB\xBF");
    // Every line feed must follow a carriage return; a single bare LF anywhere fails the test.
    for (std::size_t at = all.find('\n'); at != std::string::npos; at = all.find('\n', at + 1))
        ASSERT_EQ(all[at - 1], '\r') << "bare line feed at " << at;
    // The first entry ends at 4004 ms, not 4000 ms: 270000 ticks is 263.7 units of 1024 ticks. The
    // hide is held 264 units, which is 270336 ticks or about 3003.7 ms, written as 3004.
    EXPECT_EQ(all.rfind("1\r\n00:00:01,000 --> 00:00:04,004\r\nThe harbour was quiet before the storm.\r\n\r\n2\r\n", 0),
              0u) << all;
    ASSERT_EQ(WrittenEntries(all).size(), 3u);

    // The forced file holds only the forced subtitle. It is numbered again from 1 and keeps its
    // own times.
    const std::vector<WrittenEntry> forced = WrittenEntries(ReadFileText(f.folder.path / "movie.forced.srt"));
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].number, 1);
    // 450000 ticks divided by 90 gives 5000 ms, the start of the second subtitle.
    EXPECT_EQ(forced[0].startMs, 5000);
    EXPECT_EQ(forced[0].endMs, 8004);  // 3 s held in delay units of 1024 ticks
    // The forced entry's text must equal what the full file read for the same picture.
    EXPECT_EQ(forced[0].lines, WrittenEntries(all)[1].lines);
}

TEST(OcrProgram, NoForcedFileWithoutForcedShows) {
    OcrFolder f;
    std::vector<tools::OtherSubtitle> subtitles = ThreeWithOneForced();
    // With no subtitle forced, no forced file may appear, not even an empty one.
    subtitles[1].forced = false;
    ASSERT_TRUE(tools::WriteOtherSup((f.folder.path / "movie.sup").string(), subtitles, {}));
    ASSERT_EQ(RunOcr(f.folder.path, {"movie.sup"}).exitStatus, 0);
    EXPECT_TRUE(fs::exists(f.folder.path / "movie.srt"));
    EXPECT_FALSE(fs::exists(f.folder.path / "movie.forced.srt"));
}

TEST(OcrProgram, SameTextForEveryThreadCount) {
    OcrFolder f;
    // Every third subtitle, from the second (i % 3 == 1), is encoded in italics, so the runs below
    // read both upright and italic pictures.
    const std::string source = ProseSource("", 3);
    ASSERT_EQ(EncodeSource(f.folder.path, "movie", source).exitStatus, 0);
    std::string first;
    for (const char* threads : {"-j:1", "-j:2", "-j:5"}) {
        const ProgramRun run = RunOcr(f.folder.path, {threads, "movie.sup"});
        ASSERT_EQ(run.exitStatus, 0) << threads << run.standardError;
        const std::string text = ReadFileText(f.folder.path / "movie.srt");
        // The text of the first run becomes the reference; the later thread counts must match it
        // byte for byte.
        if (first.empty()) first = text;
        EXPECT_EQ(text, first) << threads;
    }
    // A zero, a non-number, an empty value and an overlarge count are each refused with the same
    // message and status 1.
    for (const char* bad : {"-j:0", "-j:x", "-j:", "-j:9999"}) {
        const ProgramRun run = RunOcr(f.folder.path, {bad, "movie.sup"});
        EXPECT_EQ(run.exitStatus, 1) << bad;
        EXPECT_NE(run.standardError.find("-j: takes a number of threads"), std::string::npos) << bad;
    }
}

// An older SubRip file (edited by hand, perhaps) is kept: the new one takes
// the next free name, its forced entries beside it. A file named with -o:
// is replaced, but never an input.
TEST(OcrProgram, OlderSubRipIsKeptNamedOutputReplacedAndTheInputNeverWrittenOver) {
    OcrFolder f;
    ASSERT_TRUE(tools::WriteOtherSup((f.folder.path / "movie.sup").string(), ThreeWithOneForced(), {}));
    // 100000 bytes of 'x' stand for an older SubRip file that must come through the run unchanged.
    WriteText(f.folder.path / "movie.srt", std::string(100000, 'x'));
    const ProgramRun first = RunOcr(f.folder.path, {"movie.sup"});
    ASSERT_EQ(first.exitStatus, 0);
    // A single line on standard error names both the kept file and the new output.
    EXPECT_NE(first.standardError.find("OstrelOCR: \"" + (f.folder.path / "movie.srt").string() +
                                       "\" is kept: the output is \"" + (f.folder.path / "movie.01.srt").string() +
                                       "\"\n"),
              std::string::npos)
        << first.standardError;
    EXPECT_EQ(ReadFileText(f.folder.path / "movie.srt"), std::string(100000, 'x'));
    const std::string text = ReadFileText(f.folder.path / "movie.01.srt");
    EXPECT_EQ(WrittenEntries(text).size(), 3u);
    // The forced file takes its name from the chosen output, movie.01, not from the input.
    EXPECT_TRUE(fs::exists(f.folder.path / "movie.01.forced.srt"));
    EXPECT_FALSE(fs::exists(f.folder.path / "movie.forced.srt"));

    // -o: replaces the file it names, whole.
    ASSERT_EQ(RunOcr(f.folder.path, {"-o:movie.srt", "movie.sup"}).exitStatus, 0);
    // The old movie.srt was 100000 bytes, longer than the new text, so equality shows the file was
    // cut to the new length and no trailing 'x' remains.
    EXPECT_EQ(ReadFileText(f.folder.path / "movie.srt"), text);

    // A stream named like the output it would get keeps its bytes: the
    // output is refused, before any picture is read.
    fs::copy_file(f.folder.path / "movie.sup", f.folder.path / "clip.srt");
    const std::vector<std::uint8_t> before = ReadFileBytes(f.folder.path / "clip.srt");
    // Both the default name and an explicit -o: naming the input are refused.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"clip.srt"}, {"-o:clip.srt", "clip.srt"}}) {
        const ProgramRun run = RunOcr(f.folder.path, arguments);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.standardError.find("is an input of this run: it is not written over"), std::string::npos)
            << run.standardError;
        EXPECT_EQ(ReadFileBytes(f.folder.path / "clip.srt"), before);
        // Refusing does not fall back to a numbered name either.
        EXPECT_FALSE(fs::exists(f.folder.path / "clip.01.srt"));
    }
}

// A folder that takes no output fails the input before a picture is read.
TEST(OcrProgram, AnOutputThatCannotBeWrittenFailsBeforeTheReading) {
    OcrFolder f;
    // The file holds only ten bytes beginning with 'S','P'. The failure must come from the output
    // folder, before this content matters.
    WriteFileBytes(f.folder.path / "movie.sup", {'S', 'P', 0, 0, 0, 0, 0, 0, 0, 0});
    // The fresh temporary folder has no "missing" subfolder, so the output file cannot be created.
    const ProgramRun run = RunOcr(f.folder.path, {"-o:missing/x.srt", "movie.sup"});
    EXPECT_EQ(run.exitStatus, 1);
    // The whole of standard error is compared: one line, ending with the system's text for a
    // missing directory.
    EXPECT_EQ(run.standardError, "OstrelOCR: cannot create \"missing/x.srt\": No such file or directory\n");
    // No "-->" line means no input was reported as read.
    EXPECT_EQ(run.standardOutput.find("-->"), std::string::npos) << run.standardOutput;
}

TEST(OcrProgram, ReviewPageShowsEveryPictureBesideItsText) {
    OcrFolder f;
    // A fixed seed makes the noise picture the same on every run.
    std::mt19937 noise(7);
    std::vector<IndexedBitmap> pictures;
    tools::OtherRendering rendering = TestOtherRendering();
    rendering.indexOf = {0, 1, 1, 3};  // the suite's own colours: text 3, outline 1
    IndexedBitmap text;
    ASSERT_TRUE(tools::RenderOtherPicture({"Nothing was ever found."}, rendering, &text));
    pictures.push_back(text);
    // Random indexes 0 to 3 over 300x60 pixels give a picture with no readable text.
    pictures.push_back(IndexPicture(300, 60, [&](int, int) { return static_cast<int>(noise() % 4); }));
    WritePictureSup(f.folder.path / "movie.sup", pictures);

    const ProgramRun run = RunOcr(f.folder.path, {"-review", "movie.sup"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string page = ReadFileText(f.folder.path / "movie.ocr.html");
    std::size_t images = 0;
    for (std::size_t at = page.find("<img src=\"data:image/png;base64,"); at != std::string::npos;
         at = page.find("<img src=\"data:image/png;base64,", at + 1))
        ++images;
    // Both pictures are embedded, including the one with no text.
    EXPECT_EQ(images, 2u) << page.substr(0, 2000);
    EXPECT_NE(page.find("Nothing was ever found."), std::string::npos);
    EXPECT_NE(page.find("no readable text: no entry"), std::string::npos);
    // Block 2 is the noise picture, started at 5 s.
    EXPECT_NE(run.standardError.find("block 2 (00:00:05,000) holds no readable text"), std::string::npos)
        << run.standardError;
}

TEST(OcrProgram, PicturesWithoutTextAreListedAndGetNoEntry) {
    OcrFolder f;
    IndexedBitmap text;
    tools::OtherRendering rendering = TestOtherRendering();
    ASSERT_TRUE(tools::RenderOtherPicture({"Then so will we."}, rendering, &text));
    std::mt19937 noise(11);
    // A whole frame of the text colour, a band of noise as large as a unit
    // holds, an empty picture, then text,
    WritePictureSup(f.folder.path / "movie.sup",
                    {IndexPicture(720, 576, [](int, int) { return 3; }),
                     IndexPicture(700, 120, [&](int, int) { return static_cast<int>(noise() % 4); }),
                     IndexPicture(200, 40, [](int, int) { return 0; }), text});
    // a block that only stops the display, and a picture of the largest size
    // the format allows, striped with ink: 4096 lines, each one code word.
    std::vector<std::uint8_t> bytes = ReadFileBytes(f.folder.path / "movie.sup");
    // 1800000 ticks is 20 s, the fifth block. It holds only a hide command and no show.
    const Bytes stopOnly = BuildSup({FixtureBlock{1800000, {}, {}, {FixtureSequence{0, HideCommand()}}}});
    bytes.insert(bytes.end(), stopOnly.begin(), stopOnly.end());
    // At 2160000 ticks (24 s), the rectangle from 0 to 4095 on both axes gives the 4096x4096
    // picture named in the message below.
    FixtureBlock largest = ShowHideBlock(2160000, 0x3210, 0xFFF0, 0, 4095, 0, 4095, 200);
    for (int line = 0; line < 4096; ++line) {
        const std::uint8_t colour = (line / 16) % 2 == 0 ? 3 : 0;  // a whole line of one index
        // Even lines go to the even field and odd lines to the odd field, so each field holds 2048
        // lines.
        Bytes& field = line % 2 == 0 ? largest.evenField : largest.oddField;
        field.insert(field.end(), {0x00, colour});
    }
    const Bytes largestBytes = BuildSupBlock(largest);
    bytes.insert(bytes.end(), largestBytes.begin(), largestBytes.end());
    WriteFileBytes(f.folder.path / "movie.sup", bytes);
    const ProgramRun run = RunOcr(f.folder.path, {"-review", "movie.sup"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The page does not show the picture too large to read.
    const std::string page = ReadFileText(f.folder.path / "movie.ocr.html");
    EXPECT_NE(page.find("too large to read: no entry"), std::string::npos);
    // A page under 100000 bytes cannot embed the 4096x4096 picture.
    EXPECT_LT(page.size(), 100000u);
    const std::vector<WrittenEntry> entries = WrittenEntries(ReadFileText(f.folder.path / "movie.srt"));
    ASSERT_EQ(entries.size(), 1u) << run.standardError;
    EXPECT_EQ(entries[0].number, 1);
    // Only the fourth picture, the text, gets an entry: 90000 + 3 × 360000 ticks is 1170000, which
    // is 13000 ms. It is numbered 1 because the pictures before it get no entries.
    EXPECT_EQ(entries[0].startMs, 13000);
    // The listing covers blocks 1, 2, 3, 5 and 6; block 4 is absent because it gets an entry.
    for (const char* listed : {"block 1 (00:00:01,000) holds no readable text and gets no entry",
                               "block 2 (00:00:05,000) holds no readable text", "block 3 (00:00:09,000)",
                               "block 5 has no show command and gets no entry",
                               "block 6 (00:00:24,000) holds a picture of 4096x4096 pixels, larger than a 1920x1080 "
                               "frame, and gets no entry"})
        EXPECT_NE(run.standardError.find(listed), std::string::npos) << listed << "\n" << run.standardError;
}

TEST(OcrProgram, DamagedStreamsAreReportedAndTheirGoodBlocksRead) {
    OcrFolder f;
    ASSERT_TRUE(tools::WriteOtherSup((f.folder.path / "whole.sup").string(), ThreeWithOneForced(), {}));
    const std::vector<std::uint8_t> whole = ReadFileBytes(f.folder.path / "whole.sup");
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
        std::size_t entries;
    };
    // Dropping the last 40 bytes cuts the third block short, so at least the first two entries
    // must still be read.
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 40);
    std::vector<std::uint8_t> trailing = whole;
    // The 11 characters of "not a block" follow the last good block, after all three subtitles.
    for (char c : std::string("not a block")) trailing.push_back(static_cast<std::uint8_t>(c));
    const std::vector<std::uint8_t> foreign(5000, 0x5A);
    const Damage cases[] = {
        {"cut.sup", cut, "truncated block at byte", 2},
        {"trailing.sup", trailing, "foreign data at byte", 3},
        {"foreign.sup", foreign, "is plain text, not a subtitle stream", 0},
    };
    // Each damaged stream fails the run with status 1, even when good blocks were read and
    // written.
    for (const Damage& damage : cases) {
        WriteFileBytes(f.folder.path / damage.name, damage.bytes);
        const ProgramRun run = RunOcr(f.folder.path, {damage.name});
        EXPECT_EQ(run.exitStatus, 1) << damage.name;
        EXPECT_TRUE(run.standardError.starts_with("OstrelOCR: ")) << damage.name;
        EXPECT_NE(run.standardError.find(damage.message), std::string::npos)
            << damage.name << ": " << run.standardError;
        EXPECT_NE(run.standardError.find(damage.name), std::string::npos);
        fs::path srt = f.folder.path / damage.name;
        srt.replace_extension(".srt");
        // A missing output reads as no entries, so for the 0 case this check always holds; the
        // next line tells the cases apart.
        EXPECT_GE(WrittenEntries(ReadFileText(srt)).size(), damage.entries) << damage.name;
        EXPECT_EQ(fs::exists(srt), damage.entries > 0) << damage.name;  // nothing is written for no subtitles
    }
    // The path can be opened by name but the reading fails, and that alone must fail the run.
    const ProgramRun unreadable = RunOcr(f.folder.path, {"/proc/self/mem"});
    EXPECT_EQ(unreadable.exitStatus, 1);
}

TEST(OcrProgram, MissingLanguageDataNamesTheDebianPackage) {
    OcrFolder f;
    ASSERT_TRUE(tools::WriteOtherSup((f.folder.path / "movie.sup").string(), ThreeWithOneForced(), {}));
    struct Missing {
        std::vector<std::string> arguments;
        const char* package;
    };
    const Missing cases[] = {
        {{"-lang:deu", "movie.sup"}, "install the Debian package tesseract-ocr-deu"},
        {{"-lang:eng+chi_sim", "movie.sup"}, "install the Debian package tesseract-ocr-chi-sim"},
        {{"-lang:", "movie.sup"}, "-lang: takes the engine's language codes"},
    };
    {
        // Each LanguageDataScope ends at its closing brace, before the next one is made.
        const LanguageDataScope english({"eng"});
        OSTREL_REQUIRE(english.MissingPackage());
        for (const Missing& missing : cases) {
            const ProgramRun run = RunOcr(f.folder.path, missing.arguments);
            EXPECT_EQ(run.exitStatus, 1) << missing.arguments[0];
            EXPECT_NE(run.standardError.find(missing.package), std::string::npos) << run.standardError;
            // A language failure writes no output at all.
            EXPECT_FALSE(fs::exists(f.folder.path / "movie.srt")) << missing.arguments[0];
        }
    }
    // The same German data present: the stream is read.
    {
        const LanguageDataScope german({"eng", "deu"});
        OSTREL_REQUIRE(german.MissingPackage());
        const ProgramRun run = RunOcr(f.folder.path, {"-lang:deu", "movie.sup"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(WrittenEntries(ReadFileText(f.folder.path / "movie.srt")).size(), 3u);
        // The outputs are removed so the folder again holds only the stream.
        fs::remove(f.folder.path / "movie.srt");
        fs::remove(f.folder.path / "movie.forced.srt");
    }
    // The English data itself missing (an empty data folder).
    const LanguageDataScope none({});
    // Without -lang:, English is read, so its absence names the English package.
    const ProgramRun run = RunOcr(f.folder.path, {"movie.sup"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("install the Debian package tesseract-ocr-eng"), std::string::npos)
        << run.standardError;
}

}  // namespace
}  // namespace ostrel::ocrtest
