// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's page of a PGS stream: one section per display set with its
// segments and their fields, the time codes, the composed screen as a PNG
// with "-bitmap", and damage reported at its offset with the good sets kept.
#include "htmlview/pgs_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "htmlview/html_report.h"
#include "platform/png_image.h"
#include "reader/html_text.h"
#include "tools/pgs_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Ticks in a second of the PTS clock; the fixture times are whole seconds of it.
constexpr std::uint32_t Second = 90000;

// Puts "\r" before each "\n", as the page's lines end.
std::string Crlf(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// Unlike a plain search, the part goes through Crlf first, so callers write "\n". A part that
// already holds "\r\n" would not be found.
bool Contains(const std::string& text, const std::string& part) { return text.find(Crlf(part)) != std::string::npos; }

// Counts overlapping matches too, since each search starts one byte after the last match. The text
// and the part are used as given, without Crlf.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

OptionList Options(const std::vector<std::string>& entries) {
    OptionList options;
    options.entries = entries;
    return options;
}

// A composition for a 1920x1080 screen with frame rate code 0x10, which the page names 23.976 fps.
// The caller chooses the time, the composition number and its state.
PgsFixtureSet Set1080(std::uint32_t pts, std::uint16_t number, std::uint8_t state) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.frameRate = 0x10;
    set.composition.number = number;
    set.composition.state = state;
    return set;
}

// Shows a 40x10 framed object (its data in two segments) at (100, 900) from
// 1 s, fades it to half alpha at 2 s, clears at 3 s; shows a forced object
// at the top and a cropped one at the bottom at 4 s, clears at 6 s.
std::vector<PgsFixtureSet> FilmSets() {
    PgsFixtureSet first = Set1080(Second, 0, PgsEpochStart);
    first.composition.objects = {Placed(0, 100, 900)};
    first.windows = {PgsWindow{0, 100, 900, 40, 10}};
    first.palette = {GreyEntry(0, 0, 0), GreyEntry(1, 255, 255), GreyEntry(2, 0, 255)};
    first.objects = {PgsFixtureObject{0, 40, 10, FramedPixels(40, 10, 1, 2), 2}};

    // The fade carries only palette changes: entries 1 and 2 drop to alpha 128, and the object
    // keeps its place.
    PgsFixtureSet fade = Set1080(2 * Second, 1, PgsNormalCase);
    fade.composition.paletteUpdateOnly = true;
    fade.composition.objects = {Placed(0, 100, 900)};
    fade.palette = {GreyEntry(1, 255, 128), GreyEntry(2, 0, 128)};

    PgsFixtureSet two = Set1080(4 * Second, 3, PgsEpochStart);
    PgsCompositionObject top = Placed(1, 200, 50);
    top.windowId = 0;
    top.forced = true;
    PgsCompositionObject bottom = Placed(2, 300, 950);
    bottom.windowId = 1;
    bottom.cropped = true;
    bottom.cropX = 2;
    bottom.cropY = 1;
    bottom.cropWidth = 10;
    bottom.cropHeight = 4;
    two.composition.objects = {top, bottom};
    // Window 1 is 10 x 4, the size of the cropped area it holds.
    two.windows = {PgsWindow{0, 200, 50, 30, 6}, PgsWindow{1, 300, 950, 10, 4}};
    two.palette = {GreyEntry(0, 0, 0), GreyEntry(1, 255, 255), GreyEntry(2, 0, 255)};
    two.objects = {PgsFixtureObject{1, 30, 6, FramedPixels(30, 6, 1, 2), 1},
                   PgsFixtureObject{2, 20, 8, FramedPixels(20, 8, 2, 1), 1}};
    // The sets are numbered 0 to 4 and come at 1, 2, 3, 4 and 6 s; the clearing sets carry a
    // composition only. Set one has 6 segments (composition, window, palette, two object parts,
    // end), the fade 3, each clearing set 2 and set four 6. Together they make the 19 segments the
    // page reports.
    return {first, fade, Set1080(3 * Second, 2, PgsNormalCase), two, Set1080(6 * Second, 4, PgsNormalCase)};
}

// The page text is "" when no page was written.
struct Page {
    std::string text;
    FileOutcome outcome;
};

Page PageOf(const TempFolder& folder, const Bytes& bytes, const std::vector<std::string>& options = {},
            const std::string& name = "movie.sup") {
    const fs::path input = folder.path / name;
    WriteFileBytes(input, bytes);
    Page page;
    // Unlike the DVD helper, the outcome is returned for the test to check rather than compared
    // here.
    page.outcome = ostrel::RunFileHandler(WriteHtmlReport, Options(options), input.c_str());
    fs::path html = input;
    html.replace_extension(".html");
    page.text = ReadFileText(html);
    return page;
}

TEST(PgsPage, EverySetHasItsSectionWithEverySegmentAndField) {
    TempFolder folder;
    const Page page = PageOf(folder, BuildPgs(FilmSets()));
    EXPECT_EQ(page.outcome.status, FileStatus::Ok);
    // The head's byte count is the size of the whole built stream.
    EXPECT_TRUE(page.text.starts_with(Crlf(
        "<HTML>\n<HEAD>\n<TITLE>movie.sup</TITLE>\n</HEAD>\n\n"
        "<BODY>\n<FONT face=\"Verdana, Arial, Helvetica, Sans-Serif\" size=2>\n"
        "Frame Rate = 23.976 fps\n"
        "<BR>\nBlu-ray presentation graphics (PGS): 5 display sets, 19 segments, " +
        std::to_string(BuildPgs(FilmSets()).size()) + " bytes\n<BR>\n" + ReportRule)))
        << page.text;
    EXPECT_TRUE(page.text.ends_with(Crlf(std::string(ReportRule) + ReportFoot)));
    // Six rules: one under the head and one under each of the five sets.
    EXPECT_EQ(Count(page.text, Crlf(ReportRule)), 6u) << "one rule under the head, one under each set";

    // The first set, whole: its segments, composition, window, palette and
    // the two parts of its object.
    const std::string section = Crlf(
        "# 1\n<BR>\n"
        "Address = 00000000, PTS = 90000 [00:00:01:00] (1.000 s), DTS = 0\n<BR>\n"
        "Shown [00:00:01:00] (1.000 s) - [00:00:02:00] (2.000 s)\n<BR><BR>\n"
        "Segments:\n");
    const std::size_t start = page.text.find(section);
    ASSERT_NE(start, std::string::npos) << page.text;
    const std::string rest = page.text.substr(start, page.text.find("# 2") - start);
    // The composition segment starts at 0 with 19 bytes. The window segment follows at 0x20 = 32,
    // which is 13 bytes of segment head plus those 19.
    EXPECT_TRUE(Contains(rest, "<TR><TD>00000000</TD><TD>0x16 presentation composition</TD><TD>90000</TD><TD>0</TD>"
                               "<TD>19</TD></TR>\n"))
        << rest;
    EXPECT_TRUE(Contains(rest, "<TR><TD>00000020</TD><TD>0x17 window definition</TD><TD>90000</TD><TD>0</TD>"
                               "<TD>10</TD></TR>\n"))
        << rest;
    EXPECT_TRUE(Contains(rest, "0x14 palette definition</TD><TD>90000</TD><TD>0</TD><TD>17</TD></TR>\n"));
    EXPECT_EQ(Count(rest, "0x15 object definition"), 2u);
    EXPECT_TRUE(Contains(rest, "0x80 end of display set</TD><TD>90000</TD><TD>0</TD><TD>0</TD></TR>\n"));
    EXPECT_TRUE(Contains(rest, "Composition number 0, state 0x80 epoch start, palette update only: no, palette 0, "
                               "video 1920x1080, frame rate 0x10 (23.976 fps)\n<BR>\n"));
    EXPECT_TRUE(Contains(rest, "<TR><TD>0</TD><TD>0</TD><TD>100</TD><TD>900</TD><TD>no</TD><TD>no</TD>"
                               "<TD></TD><TD></TD><TD></TD><TD></TD></TR>\n"));
    EXPECT_TRUE(Contains(rest, "<TR><TD>0</TD><TD>100</TD><TD>900</TD><TD>40</TD><TD>10</TD></TR>\n"));
    EXPECT_TRUE(Contains(rest, "Palette 0, version 0, 3 entries:\n"));
    // Grey 255 gives luma 235 with both colour differences at 128, which is white. Alpha 255 shows
    // as 1.000 in the swatch.
    EXPECT_TRUE(Contains(rest, "<TR><TD>1</TD><TD>235</TD><TD>128</TD><TD>128</TD><TD>255</TD><TD>#ffffff</TD>"
                               "<TD style=\"background:rgba(255,255,255,1.000)\" width=36></TD></TR>\n"));
    // Entry 0 is black, at luma 16, and fully transparent.
    EXPECT_TRUE(Contains(rest, "<TR><TD>0</TD><TD>16</TD><TD>128</TD><TD>128</TD><TD>0</TD><TD>#000000</TD>"
                               "<TD style=\"background:rgba(0,0,0,0.000)\" width=36></TD></TR>\n"));
    const std::size_t rle = EncodePgsObject(FramedPixels(40, 10, 1, 2), 40, 10).size();
    // The run-length data is split so the first part holds the larger half: for 101 bytes, 51 then
    // 50.
    const std::size_t firstPart = (rle + 1) / 2;
    // The first part's row gives the data length as rle + 4, counting the width and height fields,
    // then the width and height. The second part leaves those cells empty.
    EXPECT_TRUE(Contains(rest, "<TD>0</TD><TD>0</TD><TD>yes</TD><TD>no</TD><TD>" + std::to_string(rle + 4) +
                                   "</TD><TD>40</TD><TD>10</TD><TD>" + std::to_string(firstPart) + "</TD></TR>\n"))
        << rest;
    EXPECT_TRUE(Contains(rest, "<TD>0</TD><TD>0</TD><TD>no</TD><TD>yes</TD><TD></TD><TD></TD><TD></TD><TD>" +
                                   std::to_string(rle - firstPart) + "</TD></TR>\n"))
        << rest;
    EXPECT_FALSE(Contains(rest, "<IMG")) << "pictures only with -bitmap";

    // The fade, the clearing set, the forced and the cropped object.
    EXPECT_TRUE(Contains(page.text, "Shown [00:00:02:00] (2.000 s) - [00:00:03:00] (3.000 s), the same objects in "
                                    "the same places as the set before\n"));
    EXPECT_TRUE(Contains(page.text, "Composition number 1, state 0x00 normal case, palette update only: yes"));
    // Alpha 128 prints as 128 / 255 = 0.502.
    EXPECT_TRUE(Contains(page.text, "<TD>1</TD><TD>235</TD><TD>128</TD><TD>128</TD><TD>128</TD><TD>#ffffff</TD>"
                                    "<TD style=\"background:rgba(255,255,255,0.502)\" width=36></TD>"));
    EXPECT_TRUE(Contains(page.text, "Screen cleared at [00:00:03:00] (3.000 s)\n<BR><BR>\n"));
    EXPECT_TRUE(Contains(page.text, "<TR><TD>1</TD><TD>0</TD><TD>200</TD><TD>50</TD><TD>yes</TD><TD>no</TD>"));
    // The cropped object's row ends with its crop x, y, width and height; the forced object has
    // "yes" in the forced column.
    EXPECT_TRUE(Contains(page.text, "<TR><TD>2</TD><TD>1</TD><TD>300</TD><TD>950</TD><TD>no</TD><TD>yes</TD>"
                                    "<TD>2</TD><TD>1</TD><TD>10</TD><TD>4</TD></TR>\n"));
    EXPECT_TRUE(Contains(page.text, "# 5\n<BR>\nAddress = "));
    EXPECT_TRUE(Contains(page.text, "Screen cleared at [00:00:06:00] (6.000 s)\n"));
}

TEST(PgsPage, TimeCodesCountAtTheChosenRateElseTheStreamsOwn) {
    TempFolder folder;
    std::vector<PgsFixtureSet> fifty = FilmSets();
    // Code 0x60 is named 50 fps and used for the time codes, unless "pal" chooses 25.
    fifty[0].composition.frameRate = 0x60;
    EXPECT_TRUE(Contains(PageOf(folder, BuildPgs(fifty)).text, "Frame Rate = 50 fps\n"));
    EXPECT_TRUE(Contains(PageOf(folder, BuildPgs(fifty), {"pal"}).text, "Frame Rate = 25 fps\n"));
    fifty[0].composition.frameRate = 0x50;  // no rate
    const std::string unnamed = PageOf(folder, BuildPgs(fifty)).text;
    // A code with no known rate falls back to 25 fps, and the composition line calls it "unknown
    // rate".
    EXPECT_TRUE(Contains(unnamed, "Frame Rate = 25 fps\n"));
    EXPECT_TRUE(Contains(unnamed, "video 1920x1080, frame rate 0x50 (unknown rate)\n"));

    const Page page = PageOf(folder, BuildPgs(FilmSets()), {"ntsc"});
    EXPECT_TRUE(Contains(page.text, "Frame Rate = 29.97 fps\n"));
    // 4 s is frame 120 (3003 ticks a frame) at the whole rate 30.
    EXPECT_TRUE(Contains(page.text, "PTS = 360000 [00:00:04:00] (4.000 s), DTS = 0\n"));
    EXPECT_TRUE(Contains(page.text, "Shown [00:00:04:00] (4.000 s) - [00:00:06:00] (6.000 s)\n")) << page.text;
}

// The picture file read back: width, height and the pixels as red, green,
// blue and alpha.
struct ReadBack {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

ReadBack ReadPicture(const fs::path& path) {
    ReadBack read;
    platform::PngRowSink sink;
    // Sizes the buffer to width x height x 4 before any row arrives; every row callback relies on
    // that size.
    sink.size = [&](std::int32_t width, std::int32_t height) {
        read.width = width;
        read.height = height;
        read.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        return platform::PngResult::Ok;
    };
    // Copies one row of width x 4 bytes into place y.
    sink.row = [&](std::int32_t y, const std::uint8_t* rgba) {
        std::copy(rgba, rgba + read.width * 4, read.rgba.begin() + static_cast<std::ptrdiff_t>(y) * read.width * 4);
    };
    EXPECT_EQ(platform::ReadPngImage(path.c_str(), 4096, sink), platform::PngResult::Ok) << path;
    return read;
}

TEST(PgsPage, BitmapOptionWritesEachComposedScreenAsAPicture) {
    TempFolder folder;
    const Page page = PageOf(folder, BuildPgs(FilmSets()), {"bitmap"});
    EXPECT_EQ(page.outcome.status, FileStatus::Ok);
    // Picture paths on a PGS page are percent-encoded, so the expected stem is encoded too.
    const std::string stem = EncodeUrlPath((folder.path / "movie").string());
    // The first set's object at (100, 900), 40 x 10, shown over a grey background.
    EXPECT_TRUE(Contains(page.text, "Picture at x = 100, y = 900, width = 40, height = 10\n<BR>\n<IMG src=\"" + stem +
                                        "_page_000001.png\" style=\"background:#808080\">\n<BR>\n" + ReportRule))
        << page.text;
    EXPECT_TRUE(Contains(page.text, "<IMG src=\"" + stem + "_page_000002.png\""));
    // Sets 3 and 5 only clear the screen, so their numbers have no picture and the numbering skips
    // them.
    EXPECT_FALSE(fs::exists(folder.path / "movie_page_000003.png")) << "a cleared screen has no picture";
    EXPECT_FALSE(fs::exists(folder.path / "movie_page_000005.png"));
    // Both objects of set 4 in one picture: from (200, 50) to the cropped
    // object's bottom-right corner (310, 954).
    EXPECT_TRUE(Contains(page.text, "Picture at x = 200, y = 50, width = 110, height = 904\n"));

    const ReadBack first = ReadPicture(folder.path / "movie_page_000001.png");
    ASSERT_EQ(first.width, 40);
    ASSERT_EQ(first.height, 10);
    const auto pixel = [](const ReadBack& read, int x, int y) {
        const std::uint8_t* p = &read.rgba[(static_cast<std::size_t>(y) * read.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // (0, 0) is the object's frame, opaque black.
    EXPECT_EQ(pixel(first, 0, 0), (std::vector<int>{0, 0, 0, 255})) << "the black edge";
    EXPECT_EQ(pixel(first, 5, 5), (std::vector<int>{255, 255, 255, 255})) << "the white inside";
    const ReadBack faded = ReadPicture(folder.path / "movie_page_000002.png");
    EXPECT_EQ(pixel(faded, 5, 5), (std::vector<int>{255, 255, 255, 128})) << "the palette of the fade";
    const ReadBack two = ReadPicture(folder.path / "movie_page_000004.png");
    EXPECT_EQ(pixel(two, 0, 0), (std::vector<int>{0, 0, 0, 255})) << "the top object's edge";
    // Picture point (50, 400) is screen point (250, 450), below the top object's six rows and
    // above the bottom object at y 950, so it is transparent.
    EXPECT_EQ(pixel(two, 50, 400), (std::vector<int>{0, 0, 0, 0})) << "nothing between the objects";
    // The crop starts at (2, 1) of the bottom object: its top row is the
    // object's fill (black, entry 2), its first column the fill as well.
    EXPECT_EQ(pixel(two, 100, 900), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(two, 109, 903), (std::vector<int>{0, 0, 0, 255}));
}

TEST(PgsPage, RecognisedByItsMarkerWhateverTheName) {
    TempFolder folder;
    for (const char* name : {"subtitles.bin", "movie.SUP", "noextension"}) {
        const Page page = PageOf(folder, BuildPgs(FilmSets()), {}, name);
        EXPECT_EQ(page.outcome.status, FileStatus::Ok) << name;
        EXPECT_TRUE(Contains(page.text, "5 display sets")) << name;
    }
}

TEST(PgsPage, DamageIsReportedWithItsOffsetAndTheGoodSetsAreShown) {
    TempFolder folder;
    const Bytes good = BuildPgs(FilmSets());
    Bytes cut = good;
    const Bytes last = BuildPgsSet(FilmSets()[4]);
    // Keeping 5 bytes of the last set leaves its 13-byte segment head incomplete.
    cut.resize(good.size() - last.size() + 5);  // the last set's composition cut inside its head
    const fs::path input = folder.path / "cut.sup";
    WriteFileBytes(input, cut);
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"-bitmap", "cut.sup"}, folder.path);
    EXPECT_EQ(run.exitStatus, 1);
    // The damage is reported where the last set starts, which is the size of the first four sets.
    const std::size_t offset = good.size() - last.size();
    EXPECT_EQ(run.standardError, "OstrelHTML: truncated segment head at byte " + std::to_string(offset) + " in \"" +
                                     input.string() + "\"\n");
    const std::string page = ReadFileText(folder.path / "cut.html");
    EXPECT_TRUE(Contains(page, "# 4\n")) << "the good sets stay";
    EXPECT_FALSE(Contains(page, "# 5\n"));
    char hex[16];
    // The page gives the offset both in decimal and as eight upper-case hex digits.
    std::snprintf(hex, sizeof hex, "%08zX", offset);
    EXPECT_TRUE(Contains(page, "<B>Damage</B> at byte " + std::to_string(offset) + " (" + hex +
                                   "): truncated segment head\n<BR>\n"))
        << page;
    // The fourth set's picture is still written even though the stream ends in damage.
    EXPECT_TRUE(fs::exists(folder.path / "cut_page_000004.png"));
}

TEST(PgsPage, DamageInsideASetIsListedInItsSection) {
    TempFolder folder;
    std::vector<PgsFixtureSet> sets = FilmSets();
    // Set four, composition number 3, now names object 9.
    sets[3].composition.objects[0].objectId = 9;  // names an object that is never defined
    const Page page = PageOf(folder, BuildPgs(sets));
    EXPECT_EQ(page.outcome.status, FileStatus::Problem);
    ASSERT_EQ(page.outcome.problems.size(), 1u);
    // The problem's offset is where set four starts, which is the size of the first three sets.
    const std::size_t offset = BuildPgs({sets[0], sets[1], sets[2]}).size();
    EXPECT_EQ(page.outcome.problems[0], "composition 3 shows object 9, which is not defined at byte " +
                                            std::to_string(offset) + " in \"" + (folder.path / "movie.sup").string() +
                                            "\"");
    const std::size_t section = page.text.find(Crlf("# 4\n"));
    const std::size_t damage = page.text.find("<B>Damage</B>");
    // The damage line has to sit inside set four's section, between "# 4" and "# 5".
    EXPECT_GT(damage, section);
    EXPECT_LT(damage, page.text.find(Crlf("# 5\n")));
}

// A palette entry the set's object uses but its palette never defines is
// no damage: the page notes it in the set's section, shown transparent,
// and standard error gets one note for the stream.
TEST(PgsPage, AnUndefinedPaletteEntryIsNotedInItsSetsSection) {
    TempFolder folder;
    std::vector<PgsFixtureSet> sets = FilmSets();
    ASSERT_EQ(sets[3].palette.size(), 3u);
    const int entry = sets[3].palette[1].id;  // the frame of both objects
    // Erasing the second of the three entries leaves that entry's id undefined in set four.
    sets[3].palette.erase(sets[3].palette.begin() + 1);
    const Page page = PageOf(folder, BuildPgs(sets));
    EXPECT_EQ(page.outcome.status, FileStatus::Ok);
    // No problem and status Ok: the missing entry is one note for the stream, and no damage line
    // is written.
    EXPECT_TRUE(page.outcome.problems.empty());
    ASSERT_EQ(page.outcome.notes.size(), 1u);
    EXPECT_NE(page.outcome.notes[0].find("uses palette entry " + std::to_string(entry) + ", which its palettes never define"),
              std::string::npos)
        << page.outcome.notes[0];
    // On the page the note sits in set four's section, saying the entry is shown transparent.
    const std::size_t note = page.text.find("Note: composition 3 uses palette entry " + std::to_string(entry) +
                                            ", which is never defined: shown transparent");
    EXPECT_GT(note, page.text.find(Crlf("# 4\n")));
    EXPECT_LT(note, page.text.find(Crlf("# 5\n")));
    EXPECT_EQ(page.text.find("<B>Damage</B>"), std::string::npos);
}

// A stream cut inside its first segment head: no display sets, the damage
// said. (A marker followed by text only is plain text, as in every reading
// program.)
TEST(PgsPage, EmptyStreamOfOneMarkerAndPageNamedLikeItsInput) {
    TempFolder folder;
    // "PG" with two zero bytes: four bytes, fewer than a 13-byte segment head. So there are 0
    // sets, and the damage is at byte 0.
    const Page page = PageOf(folder, {'P', 'G', 0, 0});
    EXPECT_EQ(page.outcome.status, FileStatus::Problem);
    EXPECT_TRUE(Contains(page.text, "0 display sets, 0 segments, 4 bytes\n<BR>\n<B>Damage</B> at byte 0 (00000000): "
                                    "truncated segment head\n"))
        << page.text;

    // A PGS stream in a file named "page.html" would get a page with the same name. The handler
    // refuses with Failed, and the input's bytes are compared afterwards to show they are
    // unchanged.
    const fs::path input = folder.path / "page.html";
    WriteFileBytes(input, BuildPgs(FilmSets()));
    const FileOutcome outcome = ostrel::RunFileHandler(WriteHtmlReport, Options({}), input.c_str());
    EXPECT_EQ(outcome.status, FileStatus::Failed);
    EXPECT_EQ(ReadFileBytes(input), BuildPgs(FilmSets())) << "the input is left alone";
}

}  // namespace
}  // namespace ostrel
