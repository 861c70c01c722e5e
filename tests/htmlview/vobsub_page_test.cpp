// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML on a VobSub index: the page of each stream says what the page
// of the same units as a ".sup" says, and also shows the stream's language,
// its 16 palette colours and each unit's filepos.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"
#include "support/vobsub_fixture.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Each replacement resumes the search just past the text it inserted, so a `to` that contains
// `from` is not scanned again and the loop still ends.
void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

// The text between `begin` (included) and `end` (excluded) cut out.
std::string Cut(const std::string& text, const std::string& begin, const std::string& end) {
    // If `begin` is absent the text comes back unchanged; otherwise `end` is looked for from
    // `begin` on, so the first `end` at or after it bounds the cut.
    const std::size_t from = text.find(begin);
    if (from == std::string::npos) return text;
    return text.substr(0, from) + text.substr(text.find(end, from));
}

TEST(VobSubPage, ShowsWhatTheSupShowsAndThePalette) {
    // The third unit repeats this block, so two units carry identical pictures.
    FixtureBlock small = ShowHideBlock(900000, 0x3210, 0xFFF0, 209, 509, 436, 535, 176);
    small.evenField = {0x00, 0x03};
    small.oddField = {0x00, 0x01};
    FixtureBlock large = ShowHideBlock(1080089, 0x0123, 0xF0F0, 0, 719, 0, 9, 3);
    // 2500 bytes make the second unit longer than 0x800, so the expected filepos steps 0, 0x800,
    // 0x1800 rather than evenly by 0x800.
    large.evenField = Bytes(2500, 0x11);
    large.oddField = {0x00, 0x02};
    const std::vector<FixtureBlock> blocks = {small, large, small};
    std::vector<FixtureUnit> units;
    // Every unit goes to stream 0, each timed by its block's start time.
    for (const FixtureBlock& block : blocks) units.push_back({0, block.startTime, UnitOfBlock(BuildSupBlock(block))});
    const FixtureVobSub vobsub = BuildVobSub({"fr"}, units);

    TempFolder folder;
    WriteFileBytes(folder.path / "b.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "b.sub", vobsub.sub);
    WriteFileBytes(folder.path / "a.sup", BuildSup(blocks));
    // One run writes both pages, each named after its input, so b.html and a.html can be compared.
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"-bitmap", "a.sup", "b.idx"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;

    std::string page = ReadFileText(folder.path / "b.html");
    // The language line sits between the frame rate and the palette table, which is what the later
    // cut removes.
    EXPECT_NE(page.find("Frame Rate = 25 fps\r\n<BR>\r\nLanguage = fr, stream 0\r\n<BR>\r\nPalette:\r\n<TABLE"),
              std::string::npos);
    EXPECT_NE(page.find("<TD bgcolor=\"#000000\""), std::string::npos);
    EXPECT_NE(page.find("<TD bgcolor=\"#ffffff\""), std::string::npos);
    // Cell 15 closes the palette table right before the first rule, so cutting up to "<HR" takes
    // the whole palette.
    EXPECT_NE(page.find("<TD align=center>15<BR>ffffff</TD></TR>\r\n</TABLE>\r\n<HR"), std::string::npos);
    // In the VobSub page each unit's address and size lines are followed by its filepos line and a
    // break.
    EXPECT_NE(page.find("Address = 00000000, Size = 0030\r\n<BR>\r\nfilepos = 000000000\r\n<BR>\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("filepos = 000000800\r\n"), std::string::npos);
    EXPECT_NE(page.find("filepos = 000001800\r\n"), std::string::npos);

    // Without the VobSub lines, and with the other names, it is the page of the ".sup".
    page = Cut(page, "<BR>\r\nLanguage = ", "<HR");
    // Each filepos line goes together with its trailing break, leaving exactly the ".sup" layout.
    for (const char* position : {"000000000", "000000800", "000001800"})
        ReplaceAll(&page, std::string("filepos = ") + position + "\r\n<BR>\r\n", "");
    ReplaceAll(&page, "<TITLE>b.idx</TITLE>", "<TITLE>a.sup</TITLE>");
    // Bitmap links differ only by the input's base name.
    ReplaceAll(&page, "/b_page_0000", "/a_page_0000");
    EXPECT_EQ(page, ReadFileText(folder.path / "a.html"));
    // Bitmaps are numbered from 000001, one per unit, and both inputs must draw them byte for byte
    // alike.
    for (const char* number : {"000001", "000002", "000003"})
        EXPECT_EQ(ReadFileBytes(folder.path / (std::string("b_") + number + ".bmp")),
                  ReadFileBytes(folder.path / (std::string("a_") + number + ".bmp")));
}

TEST(VobSubPage, EachStreamHasItsPage) {
    const FixtureBlock block = ShowHideBlock(900000, 0x3210, 0xFFF0, 0, 9, 0, 1, 176);
    const Bytes unit = UnitOfBlock(BuildSupBlock(block));
    // "en" occurs twice, so those two streams need the stream index in their page names, while the
    // single "de" does not.
    const FixtureVobSub vobsub = BuildVobSub({"en", "de", "en"}, {{0, 1, unit}, {1, 2, unit}, {2, 3, unit}});
    TempFolder folder;
    WriteFileBytes(folder.path / "movie.idx", Bytes(vobsub.index.begin(), vobsub.index.end()));
    WriteFileBytes(folder.path / "movie.sub", vobsub.sub);
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {"movie.idx"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    for (const char* name : {"movie.en.0.html", "movie.de.html", "movie.en.2.html"})
        EXPECT_NE(ReadFileText(folder.path / name).find("SP: "), std::string::npos) << name;
    EXPECT_NE(ReadFileText(folder.path / "movie.en.2.html").find("Language = en, stream 2"), std::string::npos);
    // Each stream's unit got a different second field (1, 2, 3); "SP: 2" shows the de page holds
    // that stream's own unit.
    EXPECT_NE(ReadFileText(folder.path / "movie.de.html").find("SP: 2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
