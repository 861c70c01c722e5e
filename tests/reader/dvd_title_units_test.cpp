// SPDX-License-Identifier: GPL-3.0-or-later
// Units of a disc's titles, on the disc made by the real authoring tools:
// their times against the SubRip spumux was given, their bytes against what
// ffmpeg reads from the VOB, and damaged or scrambled VOBs.
#include "reader/dvd_title_units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "supkit/dvd_palette.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_packs.h"
#include "support/dvd_fixture.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::SharedTestDisc;
using platform::DvdOpenResult;
using platform::OpenDvdDisc;

constexpr std::int64_t OneMillisecond = 90;
constexpr std::int64_t DelayStep = 1024;         // a control sequence's delay counts in these
constexpr std::uint32_t FirstVobTicks = 4 * 90000;  // title 1's first VOB; its second starts its clock anew

std::vector<DvdTitleUnits> ReadAllTitles(const fs::path& disc, std::uint32_t chunkSectors = DvdChunkSectors) {
    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    std::vector<DvdTitleUnits> titles;
    for (const platform::DvdTitle& title : opened.info.titles)
        titles.push_back(ReadDvdTitleUnits(opened.disc.get(), title, chunkSectors));
    return titles;
}

// The cues a stream was drawn from, the second file's moved by `shift` ms.
std::vector<fixture::SubRipCue> Cues(const std::string& first, const std::string& second = "", long shift = 0) {
    std::vector<fixture::SubRipCue> cues = fixture::TestDiscCues(first);
    if (!second.empty())
        for (fixture::SubRipCue cue : fixture::TestDiscCues(second))
            cues.push_back({cue.startMs + shift, cue.endMs + shift});
    return cues;
}

// The time the unit's hide command takes effect, on the title's clock.
std::int64_t EndTime(const DvdTitleUnit& unit) {
    SubtitleBlock block;
    ParseSubPictureUnit(unit.bytes, &block);
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i)
        if (block.headers[i].command == CommandHide) return std::int64_t{unit.startTime} + block.headers[i].delay;
    return -1;
}

bool ShowsForced(const DvdTitleUnit& unit) {
    SubtitleBlock block;
    ParseSubPictureUnit(unit.bytes, &block);
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i)
        if (block.headers[i].forced) return true;
    return false;
}

std::string Describe(const DvdTitleUnits& units) {
    std::string text;
    for (const std::string& problem : units.problems) text += problem + "\n";
    return text;
}

class DvdTitleUnitsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log; }
};

TEST_F(DvdTitleUnitsTest, TimesAreThoseOfTheSubRipOnTheTitleClock) {
    const std::vector<DvdTitleUnits> titles = ReadAllTitles(SharedTestDisc().image);
    ASSERT_EQ(titles.size(), 3u);
    const long shift = FirstVobTicks / OneMillisecond;
    const struct {
        std::size_t title, stream;
        std::vector<fixture::SubRipCue> cues;
        bool forced;
        std::string id;
        int physicalId;
    } cases[] = {
        {0, 0, Cues("t1a.en.srt", "t1b.en.srt", shift), false, "en", 0},
        {0, 1, Cues("t1a.de.srt", "t1b.de.srt", shift), true, "de", 1},
        {1, 0, Cues("t2.en.srt"), false, "en", 0},
        {1, 1, Cues("t2.de.srt"), true, "de", 1},
        {2, 0, Cues("t3.wide.srt"), false, "fr", 1},  // 16:9: the wide stream, not the letterbox one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("title " + std::to_string(c.title + 1) + " stream " + std::to_string(c.stream));
        const DvdTitleUnits& title = titles[c.title];
        EXPECT_TRUE(title.problems.empty()) << Describe(title);
        ASSERT_LT(c.stream, title.streams.size());
        const DvdUnitStream& stream = title.streams[c.stream];
        EXPECT_EQ(stream.id, c.id);
        EXPECT_EQ(stream.physicalId, c.physicalId);
        EXPECT_EQ(stream.frameWidth, 720);
        EXPECT_EQ(stream.frameHeight, 576);
        ASSERT_EQ(stream.units.size(), c.cues.size());
        EXPECT_EQ(stream.forcedShows, c.forced ? static_cast<int>(c.cues.size()) : 0);
        for (std::size_t i = 0; i < c.cues.size(); ++i) {
            const DvdTitleUnit& unit = stream.units[i];
            EXPECT_NEAR(unit.startTime, c.cues[i].startMs * OneMillisecond, OneMillisecond) << "unit " << i;
            EXPECT_NEAR(EndTime(unit), c.cues[i].endMs * OneMillisecond, DelayStep) << "unit " << i;
            EXPECT_EQ(ShowsForced(unit), c.forced) << "unit " << i;
        }
    }
}

// The second VOB of title 1 starts its time stamps at the same value as the
// first: its units still come after the first VOB's, 4 s on.
TEST_F(DvdTitleUnitsTest, TimesGoOnOverTheJoin) {
    const std::vector<DvdTitleUnits> titles = ReadAllTitles(SharedTestDisc().disc);
    const DvdUnitStream& english = titles[0].streams[0];
    ASSERT_EQ(english.units.size(), 4u);
    EXPECT_EQ(english.units[2].cell, 3);
    EXPECT_LT(english.units[2].pts, english.units[1].pts);  // the clock started again
    for (std::size_t i = 1; i < english.units.size(); ++i)
        EXPECT_GT(english.units[i].startTime, english.units[i - 1].startTime);
    EXPECT_GE(english.units[2].startTime, FirstVobTicks);
}

// The same unit bytes as ffmpeg demultiplexes from the title set's VOB (the
// units of titles 1 and 2, one after the other).
TEST_F(DvdTitleUnitsTest, UnitBytesAreThoseFfmpegReads) {
    const std::vector<DvdTitleUnits> titles = ReadAllTitles(SharedTestDisc().disc);
    fixture::TempFolder temp;
    for (const int physicalId : {0, 1}) {
        SCOPED_TRACE("stream " + std::to_string(physicalId));
        const fs::path out = temp.path / ("stream" + std::to_string(physicalId) + ".bin");
        const fixture::ProgramRun run = fixture::RunProgram(
            "ffmpeg",
            {"-nostdin", "-v", "fatal", "-i", (SharedTestDisc().disc / "VIDEO_TS" / "VTS_01_1.VOB").string(), "-map",
             "0:i:0x" + std::to_string(20 + physicalId), "-c", "copy", "-f", "data", out.string()},
            temp.path);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        std::vector<std::uint8_t> ours;
        for (std::size_t title : {0, 1})
            for (const DvdTitleUnit& unit : titles[title].streams[physicalId].units)
                ours.insert(ours.end(), unit.bytes.begin(), unit.bytes.end());
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, fixture::ReadFileBytes(out));
    }
}

bool SameUnits(const std::vector<DvdTitleUnits>& a, const std::vector<DvdTitleUnits>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t t = 0; t < a.size(); ++t) {
        if (a[t].streams.size() != b[t].streams.size()) return false;
        for (std::size_t s = 0; s < a[t].streams.size(); ++s) {
            const auto& x = a[t].streams[s].units;
            const auto& y = b[t].streams[s].units;
            if (x.size() != y.size()) return false;
            for (std::size_t u = 0; u < x.size(); ++u)
                if (x[u].startTime != y[u].startTime || x[u].sector != y[u].sector || x[u].bytes != y[u].bytes)
                    return false;
        }
    }
    return true;
}

// Units gathered across chunk edges come out the same whatever the chunk,
// and the folder gives what the image gives.
TEST_F(DvdTitleUnitsTest, ChunkSizeAndSourceDoNotMatter) {
    const std::vector<DvdTitleUnits> whole = ReadAllTitles(SharedTestDisc().disc);
    EXPECT_TRUE(SameUnits(ReadAllTitles(SharedTestDisc().disc, 1), whole));
    EXPECT_TRUE(SameUnits(ReadAllTitles(SharedTestDisc().disc, 5), whole));
    EXPECT_TRUE(SameUnits(ReadAllTitles(SharedTestDisc().image, 3), whole));
}

TEST_F(DvdTitleUnitsTest, PaletteIsTheTitlesInRgb) {
    const DvdOpenResult opened = OpenDvdDisc(SharedTestDisc().disc.string());
    const DvdTitleUnits units = ReadDvdTitleUnits(opened.disc.get(), opened.info.titles[0]);
    ASSERT_FALSE(units.streams.empty());
    EXPECT_EQ(units.streams[0].palette, DvdPaletteToRgb(opened.info.titles[0].palette));
    EXPECT_EQ(units.streams[0].palette[0], 0xFFFFFFu);  // spumux's text: Y 235, Cr and Cb 128
    EXPECT_EQ(units.streams[0].palette[1], 0x000000u);
}

void Patch(const fs::path& file, std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(at));
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// A packet of a unit that spans packs is cut: that unit is lost and said to
// be, with its file and offset; the other units and streams come out.
TEST_F(DvdTitleUnitsTest, ACutPacketSpoilsOnlyItsUnit) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const fs::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(vob);
    const VobSubPackets packets = ScanVobSubPacks(bytes);
    // The first packet of stream 0 without a PTS: the second of a long unit.
    const VobSubPacket* cut = nullptr;
    for (const VobSubPacket& packet : packets.packets)
        if (packet.substream == 0x20 && !packet.hasPts) {
            cut = &packet;
            break;
        }
    ASSERT_NE(cut, nullptr);
    const std::uint64_t pesLength = cut->packOffset + 14 + 4;  // after the pack header and start code
    Patch(vob, pesLength, {0xFF, 0xFF});

    const std::vector<DvdTitleUnits> titles = ReadAllTitles(disc);
    const DvdTitleUnits& first = titles[0];
    EXPECT_EQ(first.streams[0].units.size(), 3u);  // of 4
    EXPECT_EQ(first.streams[1].units.size(), 2u);
    EXPECT_EQ(titles[1].streams[0].units.size(), 1u);
    char offset[32];
    std::snprintf(offset, sizeof offset, "at offset 0x%llX of \"VTS_01_1.VOB\"", static_cast<unsigned long long>(pesLength - 4));
    EXPECT_TRUE(AnyContains(first.problems, std::string("PES length runs past its pack ") + offset)) << Describe(first);
    EXPECT_TRUE(AnyContains(first.problems, "the unit's packets end before the unit does")) << Describe(first);
    EXPECT_TRUE(AnyContains(first.problems, "in \"" + disc.string() + "\"")) << Describe(first);
}

// Cell 2 of title 1 goes on from cell 1's time stamps: without its
// navigation pack its units keep their times, and the loss is said.
TEST_F(DvdTitleUnitsTest, ACellWithoutItsNavigationPackKeepsTheClock) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const std::vector<DvdTitleUnits> good = ReadAllTitles(disc);
    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    const platform::DvdCell& second = opened.info.titles[0].cells[1];
    ASSERT_FALSE(second.timeStampsRestart);
    std::vector<std::uint8_t> pack(platform::DvdSectorSize, 0);
    Patch(disc / "VIDEO_TS" / "VTS_01_1.VOB", std::uint64_t{second.firstSector} * platform::DvdSectorSize, pack);

    const DvdTitleUnits units = ReadDvdTitleUnits(opened.disc.get(), opened.info.titles[0]);
    char place[64];
    std::snprintf(place, sizeof place, "at offset 0x%llX of \"VTS_01_1.VOB\"",
                  static_cast<unsigned long long>(std::uint64_t{second.firstSector} * platform::DvdSectorSize));
    EXPECT_TRUE(AnyContains(units.problems, std::string("no navigation pack at the start of cell 2 of title 1 ") + place))
        << Describe(units);
    ASSERT_EQ(units.streams[0].units.size(), good[0].streams[0].units.size());
    for (std::size_t i = 0; i < units.streams[0].units.size(); ++i)
        EXPECT_EQ(units.streams[0].units[i].startTime, good[0].streams[0].units[i].startTime) << "unit " << i;
}

TEST_F(DvdTitleUnitsTest, AVobThatEndsEarlyIsSaid) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const DvdOpenResult opened = OpenDvdDisc(disc.string());
    const platform::DvdCell& lastCell = opened.info.titles[0].cells[2];
    fs::resize_file(disc / "VIDEO_TS" / "VTS_01_1.VOB", std::uint64_t{lastCell.firstSector + 2} * platform::DvdSectorSize);

    const DvdOpenResult cut = OpenDvdDisc(disc.string());
    const DvdTitleUnits units = ReadDvdTitleUnits(cut.disc.get(), cut.info.titles[0]);
    EXPECT_EQ(units.streams[0].units.size(), 2u);  // those of the first VOB
    EXPECT_EQ(units.streams[1].units.size(), 1u);
    EXPECT_TRUE(AnyContains(units.problems, "\"VTS_01_1.VOB\" ends before cell 3 of title 1 does")) << Describe(units);
}

TEST_F(DvdTitleUnitsTest, AMissingVobLeavesTheOtherTitles) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    fs::remove(disc / "VIDEO_TS" / "VTS_02_1.VOB");
    const std::vector<DvdTitleUnits> titles = ReadAllTitles(disc);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_TRUE(titles[0].problems.empty()) << Describe(titles[0]);
    EXPECT_EQ(titles[0].streams[0].units.size(), 4u);
    ASSERT_EQ(titles[2].problems.size(), 1u);
    EXPECT_NE(titles[2].problems[0].find("cannot open \"VTS_02_1.VOB\""), std::string::npos) << titles[2].problems[0];
    ASSERT_EQ(titles[2].streams.size(), 1u);
    EXPECT_TRUE(titles[2].streams[0].units.empty());
}

// A scrambled title: every pack but the navigation packs marked scrambled,
// as a disc read without its keys. One line says so; nothing is made up.
TEST_F(DvdTitleUnitsTest, AScrambledTitleIsSaidOnce) {
    fixture::TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    fixture::CopyTestDisc(disc);
    const fs::path vob = disc / "VIDEO_TS" / "VTS_02_1.VOB";
    std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(vob);
    for (std::size_t sector = 0; sector + platform::DvdSectorSize <= bytes.size(); sector += platform::DvdSectorSize)
        if (bytes[sector + 0x11] != 0xBB) bytes[sector + 0x14] |= 0x10;  // 0xBB: the system header of a navigation pack
    fixture::WriteFileBytes(vob, bytes);

    const std::vector<DvdTitleUnits> titles = ReadAllTitles(disc);
    EXPECT_FALSE(titles[0].scrambled);
    EXPECT_TRUE(titles[2].scrambled);
    ASSERT_EQ(titles[2].problems.size(), 1u) << Describe(titles[2]);
    EXPECT_EQ(titles[2].problems[0].rfind("title 3 is scrambled", 0), 0u) << titles[2].problems[0];
    EXPECT_TRUE(titles[2].streams[0].units.empty());
}

TEST(DvdPhysicalStreamTest, APlayerTakesTheWideStreamFor16By9) {
    platform::DvdSubtitleStream stream;
    stream.fourThreeId = 2;
    stream.wideId = 5;
    stream.letterboxId = 6;
    stream.panScanId = 7;
    EXPECT_EQ(DvdPhysicalStreamFor(stream, platform::DvdAspect::FourThree), 2);
    EXPECT_EQ(DvdPhysicalStreamFor(stream, platform::DvdAspect::Wide), 5);
}

}  // namespace
}  // namespace ostrel
