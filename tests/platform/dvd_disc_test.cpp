// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD-Video seam on a disc made by the real authoring tools: its records
// against what lsdvd reports, folder against image, and damaged discs.
#include "platform/dvd_disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/dvd_fixture.h"
#include "support/program_run.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;
using fixture::SharedTestDisc;

// What lsdvd says of one title (track).
struct LsdvdTitle {
    // One title as lsdvd reports it. Each vector gets one entry per chapter, cell, palette colour
    // or subpicture stream, in the order lsdvd writes them.
    int number = 0, titleSet = 0, titleInSet = 0, width = 0, height = 0, angles = 0;
    double length = 0;
    std::string aspect;
    std::vector<std::string> palette;
    std::vector<double> chapterLengths;
    std::vector<int> chapterCells;
    std::vector<double> cellLengths;
    std::vector<std::string> languages, contents, streamIds;
};

// title is the disc-level element, which is read only from lines before the first track.
struct LsdvdDisc {
    std::string title;
    std::vector<LsdvdTitle> titles;
};

// The value of "<tag>value</tag>" on a line, when the line is that element.
bool Element(const std::string& line, const std::string& tag, std::string* value) {
    // Both tags are searched for anywhere in the line. If either is missing, the function returns
    // false and leaves the value untouched, so an element split over several lines is never found.
    const std::string open = "<" + tag + ">";
    const std::size_t start = line.find(open);
    const std::size_t end = line.find("</" + tag + ">");
    if (start == std::string::npos || end == std::string::npos) return false;
    *value = line.substr(start + open.size(), end - start - open.size());
    return true;
}

// Runs `lsdvd -x -Ox` and reads its XML, line by line as it writes it.
LsdvdDisc RunLsdvd(const fs::path& disc) {
    // lsdvd runs with the disc's parent folder as its working folder. A non-zero exit fails the
    // test, but whatever lsdvd wrote is still parsed.
    const fixture::ProgramRun run = fixture::RunProgram("lsdvd", {"-x", "-Ox", disc.string()}, disc.parent_path());
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // Anything before "<lsdvd>" is dropped. If the tag is absent, find gives npos, min clamps it
    // to the size, and the stream is empty, so the result has no titles.
    std::istringstream text(run.standardOutput.substr(std::min(run.standardOutput.find("<lsdvd>"), run.standardOutput.size())));
    LsdvdDisc result;
    std::string line, value, part;
    while (std::getline(text, line)) {
        // Each "<track>" adds a title and resets the section to track level, so chapter or cell
        // fields cannot attach to the wrong title.
        if (line.find("<track>") != std::string::npos) { result.titles.emplace_back(); part = "track"; continue; }
        // A nested opening tag switches the section. Only the palette section returns to track
        // level on its own closing tag; the others last until the next opening tag.
        for (const char* nested : {"chapter", "cell", "subp", "palette", "audio"})
            if (line.find(std::string("<") + nested + ">") != std::string::npos) part = nested;
        // Until the first track appears, lines describe the disc, and only its title element is
        // kept.
        if (result.titles.empty()) {
            if (Element(line, "title", &value)) result.title = value;
            continue;
        }
        LsdvdTitle& title = result.titles.back();
        if (part == "track") {
            if (Element(line, "ix", &value)) title.number = std::stoi(value);
            // The same "length" tag means the title's length at track level and a piece's length
            // inside chapter and cell sections. That is why the current section decides which
            // vector receives it.
            if (Element(line, "length", &value)) title.length = std::stod(value);
            if (Element(line, "vts", &value)) title.titleSet = std::stoi(value);
            if (Element(line, "ttn", &value)) title.titleInSet = std::stoi(value);
            if (Element(line, "aspect", &value)) title.aspect = value;
            if (Element(line, "width", &value)) title.width = std::stoi(value);
            if (Element(line, "height", &value)) title.height = std::stoi(value);
            if (Element(line, "angles", &value)) title.angles = std::stoi(value);
        } else if (part == "palette") {
            if (Element(line, "color", &value)) title.palette.push_back(value);
            if (line.find("</palette>") != std::string::npos) part = "track";
        } else if (part == "chapter") {
            if (Element(line, "length", &value)) title.chapterLengths.push_back(std::stod(value));
            if (Element(line, "startcell", &value)) title.chapterCells.push_back(std::stoi(value));
        } else if (part == "cell") {
            if (Element(line, "length", &value)) title.cellLengths.push_back(std::stod(value));
        } else if (part == "subp") {
            if (Element(line, "langcode", &value)) title.languages.push_back(value);
            if (Element(line, "content", &value)) title.contents.push_back(value);
            if (Element(line, "streamid", &value)) title.streamIds.push_back(value);
        }
    }
    return result;
}

// Disc times are counted at 90000 ticks a second, so a 7-second title of 630000 ticks gives 7.0.
double Seconds(std::uint32_t ticks) { return ticks / 90000.0; }

// Produces six lowercase hex digits, zero-padded, the form lsdvd uses for palette colours;
// 0x00ff80 gives "00ff80".
std::string Hex6(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// lsdvd's names for the code extensions the test disc uses.
std::string LsdvdContent(std::uint8_t extension) {
    // Only the three extensions the test disc uses are mapped. Any other code gives "?", which
    // never matches lsdvd's text, so the comparison fails visibly.
    switch (extension) {
        case 1: return "Normal";
        case 9: return "Forced";
        case 13: return "Director";
    }
    return "?";
}

// Every record of a disc but its path and label, as text, to compare discs.
std::string RecordText(const DvdDiscInfo& info) {
    // Joins every field of every title, palette entry, stream, chapter and cell into one string.
    // Two opened discs compare equal only if all their records agree. Path and label are left out
    // because they differ between a folder and an image of the same disc.
    std::ostringstream out;
    for (const DvdTitle& t : info.titles) {
        out << "title " << t.number << " set " << t.titleSet << "/" << t.titleInSet << " length " << t.length
            << " (" << t.lengthTime.hours << ":" << t.lengthTime.minutes << ":" << t.lengthTime.seconds << "."
            << t.lengthTime.frames << "@" << t.lengthTime.framesPerSecond << ") angles " << t.angles << " aspect " << (t.aspect == DvdAspect::Wide) << " frame " << t.frameWidth
            << "x" << t.frameHeight << " pal " << t.pal << " readable " << t.readable << "\n palette";
        for (std::uint32_t entry : t.palette) out << " " << Hex6(entry);
        out << "\n";
        for (const DvdSubtitleStream& s : t.subtitles)
            out << " stream " << s.number << " " << s.language << " " << int{s.languageExtension} << " ids "
                << s.fourThreeId << " " << s.wideId << " " << s.letterboxId << " " << s.panScanId << "\n";
        for (const DvdChapter& c : t.chapters) out << " chapter " << c.number << " " << c.firstCell << " " << c.length << "\n";
        for (const DvdCell& c : t.cells)
            out << " cell " << c.number << " " << c.firstSector << "-" << c.lastSector << " " << c.length << " "
                << c.timeStampsRestart << "\n";
    }
    return out.str();
}

class DvdDiscTest : public ::testing::Test {
protected:
    // Every test in this fixture needs the shared disc. If making it failed, the fixture's log is
    // shown and the test stops.
    void SetUp() override { ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log; }
};

TEST_F(DvdDiscTest, RecordsAreWhatLsdvdReports) {
    // The authored folder and its image are each checked against lsdvd run on that same path.
    for (const fs::path& path : {SharedTestDisc().disc, SharedTestDisc().image}) {
        SCOPED_TRACE(path.string());
        const DvdOpenResult opened = OpenDvdDisc(path.string());
        ASSERT_NE(opened.disc, nullptr);
        // The streamed message is evaluated only when the expectation fails, which is when
        // problems is non-empty, so front() is never called on an empty vector.
        EXPECT_TRUE(opened.problems.empty()) << opened.problems.front();
        const LsdvdDisc lsdvd = RunLsdvd(path);
        // Only the image has a volume label; a folder opens with an empty one.
        if (path == SharedTestDisc().image) EXPECT_EQ(opened.info.volumeLabel, lsdvd.title);
        else EXPECT_EQ(opened.info.volumeLabel, "");
        ASSERT_EQ(opened.info.titles.size(), lsdvd.titles.size());
        for (std::size_t i = 0; i < lsdvd.titles.size(); ++i) {
            const DvdTitle& ours = opened.info.titles[i];
            const LsdvdTitle& theirs = lsdvd.titles[i];
            SCOPED_TRACE("title " + std::to_string(theirs.number));
            EXPECT_EQ(ours.number, theirs.number);
            EXPECT_EQ(ours.titleSet, theirs.titleSet);
            EXPECT_EQ(ours.titleInSet, theirs.titleInSet);
            // Times are compared in seconds within a millisecond, since lsdvd gives them as
            // decimals.
            EXPECT_NEAR(Seconds(ours.length), theirs.length, 0.001);
            EXPECT_EQ(ours.angles, theirs.angles);
            EXPECT_EQ(ours.aspect == DvdAspect::Wide ? "16/9" : "4/3", theirs.aspect);
            EXPECT_EQ(ours.frameWidth, theirs.width);
            EXPECT_EQ(ours.frameHeight, theirs.height);
            // lsdvd must list 16 colours. Each of ours is formatted with Hex6 so the comparison is
            // between strings of the same form.
            ASSERT_EQ(theirs.palette.size(), 16u);
            for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(Hex6(ours.palette[k]), theirs.palette[k]);
            ASSERT_EQ(ours.chapters.size(), theirs.chapterLengths.size());
            for (std::size_t k = 0; k < ours.chapters.size(); ++k) {
                EXPECT_NEAR(Seconds(ours.chapters[k].length), theirs.chapterLengths[k], 0.001);
                EXPECT_EQ(ours.chapters[k].firstCell, theirs.chapterCells[k]);
            }
            ASSERT_EQ(ours.cells.size(), theirs.cellLengths.size());
            for (std::size_t k = 0; k < ours.cells.size(); ++k)
                EXPECT_NEAR(Seconds(ours.cells[k].length), theirs.cellLengths[k], 0.001);
            // The stream count is checked against languages; contents and streamIds are indexed in
            // step with it.
            ASSERT_EQ(ours.subtitles.size(), theirs.languages.size());
            for (std::size_t k = 0; k < ours.subtitles.size(); ++k) {
                EXPECT_EQ(ours.subtitles[k].language, theirs.languages[k]);
                EXPECT_EQ(LsdvdContent(ours.subtitles[k].languageExtension), theirs.contents[k]);
                char id[8];
                // The expected id is 0x20 plus the 4:3 stream number, written with two hex digits,
                // so a fourThreeId of 1 gives "0x21".
                std::snprintf(id, sizeof id, "0x%02x", 0x20 + ours.subtitles[k].fourThreeId);
                EXPECT_EQ(id, theirs.streamIds[k]);
            }
        }
    }
}

// What the authoring asked for, beyond what lsdvd shows: the join of two
// VOBs restarts the clock, the chapter mark inside the first does not; the
// wide title's stream is wide 1, letterbox 0.
TEST_F(DvdDiscTest, CellsAndStreamsAreThoseAuthored) {
    const DvdOpenResult opened = OpenDvdDisc(SharedTestDisc().disc.string());
    ASSERT_EQ(opened.info.titles.size(), 3u);
    const DvdTitle& first = opened.info.titles[0];
    ASSERT_EQ(first.cells.size(), 3u);
    // The chapter mark inside the first VOB splits cells 0 and 1 without restarting time stamps.
    // Cell 2 starts the second VOB and restarts them.
    EXPECT_FALSE(first.cells[1].timeStampsRestart);
    EXPECT_TRUE(first.cells[2].timeStampsRestart);
    // Cell 1 begins at the sector right after cell 0 ends, so the two are contiguous.
    EXPECT_EQ(first.cells[1].firstSector, first.cells[0].lastSector + 1);
    // The two cells of the first VOB add up to 4 seconds. The whole title is exactly 7 seconds,
    // which shows as 7 seconds and 0 frames at 25 frames a second.
    EXPECT_EQ(first.cells[0].length + first.cells[1].length, 4u * TicksPerSecond);  // the first VOB
    EXPECT_EQ(first.length, 7u * TicksPerSecond);
    EXPECT_EQ(first.lengthTime.seconds, 7);
    EXPECT_EQ(first.lengthTime.frames, 0);
    EXPECT_EQ(first.lengthTime.framesPerSecond, 25);
    EXPECT_TRUE(first.pal);
    ASSERT_EQ(first.subtitles.size(), 2u);
    // languageExtension holds the raw code, so the enum value is cast to compare with it.
    EXPECT_EQ(first.subtitles[1].languageExtension, static_cast<std::uint8_t>(DvdSubtitleUse::Forced));
    const DvdTitle& wide = opened.info.titles[2];
    EXPECT_EQ(wide.aspect, DvdAspect::Wide);
    ASSERT_EQ(wide.subtitles.size(), 1u);
    EXPECT_EQ(wide.subtitles[0].wideId, 1);
    EXPECT_EQ(wide.subtitles[0].letterboxId, 0);
    EXPECT_EQ(DvdSubtitleUseName(wide.subtitles[0].languageExtension), "director's comments");
}

TEST_F(DvdDiscTest, FolderVideoTsFolderAndImageGiveTheSameRecords) {
    const DvdOpenResult folder = OpenDvdDisc(SharedTestDisc().disc.string());
    const DvdOpenResult videoTs = OpenDvdDisc((SharedTestDisc().disc / "VIDEO_TS").string());
    const DvdOpenResult image = OpenDvdDisc(SharedTestDisc().image.string());
    ASSERT_NE(folder.disc, nullptr);
    // The non-empty check keeps the two equalities below from passing on two empty strings.
    EXPECT_FALSE(RecordText(folder.info).empty());
    EXPECT_EQ(RecordText(videoTs.info), RecordText(folder.info));
    EXPECT_EQ(RecordText(image.info), RecordText(folder.info));
    EXPECT_TRUE(LooksLikeDvdDisc(SharedTestDisc().disc.string()));
    EXPECT_TRUE(LooksLikeDvdDisc((SharedTestDisc().disc / "VIDEO_TS").string()));
    EXPECT_TRUE(LooksLikeDvdDisc(SharedTestDisc().image.string()));
    // The fixture's folder on its own is not taken for a disc.
    EXPECT_FALSE(LooksLikeDvdDisc(SharedTestDisc().folder.string()));
}

// The library's own notes go to the result, never to the terminal.
TEST_F(DvdDiscTest, TheLibraryPrintsNothing) {
    // The third path does not exist, so only the failure path runs for it. For the other two,
    // title 1's VOBs are also opened and four sectors read, so reading is covered as well.
    for (const fs::path& path : {SharedTestDisc().disc, SharedTestDisc().image, SharedTestDisc().folder / "none.iso"}) {
        // gtest's internal capture holds each stream until GetCapturedStdout or GetCapturedStderr
        // is called, which happens once per round.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const DvdOpenResult opened = OpenDvdDisc(path.string());
        if (opened.disc != nullptr) {
            std::string problem;
            DvdTitleVobsPtr vobs = OpenDvdTitleVobs(opened.disc.get(), 1, &problem);
            std::vector<std::uint8_t> sectors;
            EXPECT_GT(ReadDvdSectors(vobs.get(), 0, 4, &sectors), 0);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(DvdDiscTest, SectorsAreReadInChunksAndPlaced) {
    const DvdOpenResult opened = OpenDvdDisc(SharedTestDisc().image.string());
    std::string problem;
    DvdTitleVobsPtr vobs = OpenDvdTitleVobs(opened.disc.get(), 1, &problem);
    ASSERT_NE(vobs, nullptr) << problem;
    // The sector count of title 1's VOBs times DvdSectorSize must equal the size of VTS_01_1.VOB.
    const std::uint32_t sectors = DvdTitleVobsSectors(vobs.get());
    EXPECT_EQ(std::uint64_t{sectors} * DvdSectorSize, fs::file_size(SharedTestDisc().disc / "VIDEO_TS" / "VTS_01_1.VOB"));
    std::vector<std::uint8_t> chunk;
    // The return value is the number of sectors read, and the buffer holds exactly those sectors.
    // The first 8 sectors must match the VOB file's opening bytes.
    EXPECT_EQ(ReadDvdSectors(vobs.get(), 0, 8, &chunk), 8);
    EXPECT_EQ(chunk.size(), 8 * DvdSectorSize);
    const std::vector<std::uint8_t> file = fixture::ReadFileBytes(SharedTestDisc().disc / "VIDEO_TS" / "VTS_01_1.VOB");
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), file.begin()));
    // A read running past the end is cut short: starting 2 sectors before the end, 8 are asked for
    // and 2 returned; starting at the end, 0 are returned.
    EXPECT_EQ(ReadDvdSectors(vobs.get(), sectors - 2, 8, &chunk), 2);  // the VOBs end first
    EXPECT_EQ(ReadDvdSectors(vobs.get(), sectors, 8, &chunk), 0);
    // DvdSectorPlace maps a sector back to its file and byte offset; sector 3 lies 3 ×
    // DvdSectorSize bytes into the first VOB.
    const DvdFilePlace place = DvdSectorPlace(vobs.get(), 3);
    EXPECT_EQ(place.file, "VTS_01_1.VOB");
    EXPECT_EQ(place.offset, 3 * DvdSectorSize);

    // Every cell starts with a navigation pack; the first at the first video time.
    ASSERT_EQ(ReadDvdSectors(vobs.get(), opened.info.titles[0].cells[0].firstSector, 1, &chunk), 1);
    // Only a navigation pack yields times. Sector 1 is not one, so the read further down yields
    // nothing.
    const auto nav = ReadDvdNavTimes(chunk);
    ASSERT_TRUE(nav.has_value());
    EXPECT_LT(nav->startPtm, nav->endPtm);
    EXPECT_FALSE(DvdSectorIsScrambled(chunk));
    // Setting bit 0x10 at offset 0x14 of the sector is enough for DvdSectorIsScrambled to report
    // true.
    chunk[0x14] |= 0x10;
    EXPECT_TRUE(DvdSectorIsScrambled(chunk));
    ASSERT_EQ(ReadDvdSectors(vobs.get(), 1, 1, &chunk), 1);
    EXPECT_FALSE(ReadDvdNavTimes(chunk).has_value());
}

// resize_file cuts the file to the given size in place.
void Truncate(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

void Overwrite(const fs::path& file, std::uint64_t at, std::size_t count, char byte) {
    // The file is opened for both reading and writing so it is not emptied, and count bytes at
    // offset at are overwritten in place.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(at));
    const std::string bytes(count, byte);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(DvdDiscTest, NoDiscIsSaidClearly) {
    fixture::TempFolder temp;
    fs::create_directories(temp.path / "empty");
    const std::string garbage = (temp.path / "garbage.iso").string();
    // The garbage file is 300 KiB of one repeated byte.
    fixture::WriteFileBytes(garbage, std::vector<std::uint8_t>(300 * 1024, 0x5A));
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {(temp.path / "empty").string(), "no DVD-Video disc in \"" + (temp.path / "empty").string() + "\""},
        {(temp.path / "missing").string(), "no such file or folder"},
        {garbage, "\"" + garbage + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case must give no disc handle, no titles and exactly one problem naming the cause.
        const DvdOpenResult opened = OpenDvdDisc(c.path);
        EXPECT_EQ(opened.disc, nullptr);
        EXPECT_TRUE(opened.info.titles.empty());
        ASSERT_EQ(opened.problems.size(), 1u);
        EXPECT_NE(opened.problems[0].find(c.says), std::string::npos) << opened.problems[0];
    }
}

TEST_F(DvdDiscTest, DamagedIfoFilesAreNamed) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    // Every damage test works on its own copy, so the shared disc stays whole for the other tests.
    fixture::CopyTestDisc(disc);
    const fs::path videoTs = disc / "VIDEO_TS";
    const std::string good = RecordText(OpenDvdDisc(disc.string()).info);

    // The title set's IFO cut short: its backup serves, and the records stay.
    Truncate(videoTs / "VTS_02_0.IFO", 100);
    // With VTS_02_0.IFO cut to 100 bytes, its backup is read instead. The records equal the
    // undamaged ones, and one problem names both files.
    DvdOpenResult opened = OpenDvdDisc(disc.string());
    ASSERT_NE(opened.disc, nullptr);
    EXPECT_EQ(RecordText(opened.info), good);
    ASSERT_EQ(opened.problems.size(), 1u);
    EXPECT_NE(opened.problems[0].find("\"VTS_02_0.IFO\""), std::string::npos) << opened.problems[0];
    EXPECT_NE(opened.problems[0].find("backup \"VTS_02_0.BUP\" was read"), std::string::npos) << opened.problems[0];

    // Its backup damaged too: that title set's title is left out, the others stay.
    Overwrite(videoTs / "VTS_02_0.BUP", 0, 64, 'x');
    // With both of title set 2's files damaged, the disc still opens. Its title stays listed but
    // is marked unreadable, and the two other titles are unaffected.
    opened = OpenDvdDisc(disc.string());
    ASSERT_NE(opened.disc, nullptr);
    ASSERT_EQ(opened.info.titles.size(), 3u);
    EXPECT_TRUE(opened.info.titles[0].readable);
    EXPECT_TRUE(opened.info.titles[1].readable);
    EXPECT_FALSE(opened.info.titles[2].readable);
    ASSERT_EQ(opened.problems.size(), 1u);
    EXPECT_NE(opened.problems[0].find("cannot read \"VTS_02_0.IFO\" nor its backup \"VTS_02_0.BUP\""),
              std::string::npos) << opened.problems[0];
    EXPECT_NE(opened.problems[0].find("title set 2"), std::string::npos);

    // The disc's own IFO and backup damaged: no titles at all.
    Truncate(videoTs / "VIDEO_TS.IFO", 10);
    Truncate(videoTs / "VIDEO_TS.BUP", 10);
    // With the disc's own IFO and backup cut to 10 bytes, nothing opens and one problem names both
    // files.
    opened = OpenDvdDisc(disc.string());
    EXPECT_EQ(opened.disc, nullptr);
    ASSERT_EQ(opened.problems.size(), 1u);
    EXPECT_NE(opened.problems[0].find("cannot read \"VIDEO_TS.IFO\" nor its backup \"VIDEO_TS.BUP\""),
              std::string::npos) << opened.problems[0];
}

// VIDEO_TS.IFO and its backup cut where the title table begins: the disc
// library would free that table twice, so the files are not given to it;
// cut anywhere else, the library refuses them itself. Either way the
// problem names the file and nothing else goes wrong.
TEST_F(DvdDiscTest, IfoFilesCutShortAreRefused) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const fs::path videoTs = disc / "VIDEO_TS";
    const std::vector<std::uint8_t> manager = fixture::ReadFileBytes(videoTs / "VIDEO_TS.IFO");
    // Four big-endian bytes at 0xC4 give the sector where the title table starts, and multiplying
    // by DvdSectorSize gives its byte offset. The first byte is cast to 32 bits so the shift by 24
    // does not overflow an int.
    const std::uint32_t titleTable = static_cast<std::uint32_t>(manager.at(0xC4)) << 24 | manager.at(0xC5) << 16 |
                                     manager.at(0xC6) << 8 | manager.at(0xC7);
    const std::uintmax_t atTable = std::uintmax_t{titleTable} * DvdSectorSize;
    // The sizes tried are exactly at the table, 3 bytes into it, a fixed 300 bytes, and 100 bytes
    // before the table.
    for (const std::uintmax_t size : {atTable, atTable + 3, std::uintmax_t{300}, atTable - 100}) {
        SCOPED_TRACE(size);
        // Each round first restores the IFO from the backup, since the previous round cut it, and
        // then cuts both files to the same size so neither can stand in for the other.
        fs::copy_file(videoTs / "VIDEO_TS.BUP", videoTs / "VIDEO_TS.IFO", fs::copy_options::overwrite_existing);
        fs::resize_file(videoTs / "VIDEO_TS.IFO", size);
        fs::resize_file(videoTs / "VIDEO_TS.BUP", size);
        const DvdOpenResult opened = OpenDvdDisc(disc.string());
        EXPECT_EQ(opened.disc, nullptr);
        // More than one problem may be reported, so the last one is checked.
        ASSERT_FALSE(opened.problems.empty());
        EXPECT_NE(opened.problems.back().find("cannot read \"VIDEO_TS.IFO\" nor its backup \"VIDEO_TS.BUP\""),
                  std::string::npos) << opened.problems.back();
        // The backup is rewritten from the saved bytes, so the next round copies an intact file.
        fixture::WriteFileBytes(videoTs / "VIDEO_TS.BUP", manager);
    }
}

// A command table running past its IFO's end makes the disc library free it
// twice and end the process; the disc is refused instead, and this process
// lives on. The same disc undamaged reads as before.
TEST_F(DvdDiscTest, TablesThatWouldCrashTheLibraryAreRefused) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const DvdOpenResult good = OpenDvdDisc(disc.string());
    ASSERT_NE(good.disc, nullptr);
    EXPECT_TRUE(good.problems.empty());
    // The undamaged copy must read exactly like the shared disc, so the damage below is the only
    // difference.
    EXPECT_EQ(RecordText(good.info), RecordText(OpenDvdDisc(SharedTestDisc().disc.string()).info));

    fixture::OverrunFirstPlayCommands(disc);
    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    EXPECT_EQ(opened.disc, nullptr);
    EXPECT_TRUE(opened.info.titles.empty());
    // The whole problem list is compared, so exactly this one message, and nothing else, is
    // allowed.
    EXPECT_EQ(opened.problems, std::vector<std::string>{"\"" + disc.string() + "\" cannot be read: its .IFO tables are damaged"});
}

// A program map whose first program starts at cell 0, a cell no chain has:
// that chapter is left out, the others stay, and no cell is read from
// outside the chain's own table (the sanitizer build would stop on it).
TEST_F(DvdDiscTest, AChapterStartingAtNoCellIsLeftOut) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    // The title is found by set and title-in-set, not by position, so the same title is compared
    // before and after the damage. The pointer points into the info it was found in and is valid
    // only while that result lives.
    const auto firstTitleOfSetOne = [](const DvdDiscInfo& info) -> const DvdTitle* {
        for (const DvdTitle& title : info.titles)
            if (title.titleSet == 1 && title.titleInSet == 1) return &title;
        return nullptr;
    };
    const DvdOpenResult good = OpenDvdDisc(disc.string());
    const DvdTitle* before = firstTitleOfSetOne(good.info);
    ASSERT_NE(before, nullptr);
    ASSERT_GE(before->chapters.size(), 2u);

    // The title set's chain table, its first chain, and that chain's program map.
    const fs::path ifo = disc / "VIDEO_TS" / "VTS_01_0.IFO";
    const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(ifo);
    // Reads size bytes starting at the given offset, most significant first; at() throws if the
    // offset runs past the file.
    const auto bigEndian = [&bytes](std::size_t at, int size) {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
        return static_cast<std::size_t>(value);
    };
    // The table's sector number at 0xCC gives its byte offset. The first chain's offset is read at
    // table byte 12, and that chain's program map offset at chain byte 0xE6.
    const std::size_t chains = bigEndian(0xCC, 4) * DvdSectorSize;
    const std::size_t chain = chains + bigEndian(chains + 12, 4);
    const std::size_t programMap = chain + bigEndian(chain + 0xE6, 2);
    // The byte must be 1 before it is zeroed, which confirms the walk found the program map.
    ASSERT_EQ(bytes.at(programMap), 1) << "the first program starts at the first cell";
    // Both the IFO and its backup get the change, so the backup cannot hide it.
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) Overwrite(disc / "VIDEO_TS" / file, programMap, 1, 0);

    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    ASSERT_NE(opened.disc, nullptr);
    const DvdTitle* after = firstTitleOfSetOne(opened.info);
    ASSERT_NE(after, nullptr);
    // One chapter fewer, each remaining chapter equal to the one after it before the change, and
    // the same number of cells.
    ASSERT_EQ(after->chapters.size(), before->chapters.size() - 1);
    for (std::size_t i = 0; i < after->chapters.size(); ++i) {
        EXPECT_EQ(after->chapters[i].firstCell, before->chapters[i + 1].firstCell);
        EXPECT_EQ(after->chapters[i].length, before->chapters[i + 1].length);
    }
    EXPECT_EQ(after->cells.size(), before->cells.size());
}

TEST_F(DvdDiscTest, AMissingVobIsNamed) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    // Only title set 2's first VOB is removed.
    fs::remove(disc / "VIDEO_TS" / "VTS_02_1.VOB");
    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    ASSERT_NE(opened.disc, nullptr);
    std::string problem;
    EXPECT_NE(OpenDvdTitleVobs(opened.disc.get(), 1, &problem), nullptr);
    // With 1 the VOBs still open; with 2 they do not, and the problem names the removed file.
    EXPECT_EQ(OpenDvdTitleVobs(opened.disc.get(), 2, &problem), nullptr);
    EXPECT_NE(problem.find("cannot open \"VTS_02_1.VOB\""), std::string::npos) << problem;
}

TEST(DvdSubtitleUseNameTest, NamesWhatEachStreamIsFor) {
    const struct {
        std::uint8_t code;
        const char* name;
    } cases[] = {{0, "not specified"}, {1, "normal"},       {2, "large"},  {3, "children"},
                 {5, "normal captions"}, {9, "forced only"}, {13, "director's comments"}, {4, "extension 4"}};
    for (const auto& c : cases) EXPECT_EQ(DvdSubtitleUseName(c.code), c.name);
}

}  // namespace
}  // namespace ostrel::platform
