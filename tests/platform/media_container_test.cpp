// SPDX-License-Identifier: GPL-3.0-or-later
// Video files read through libavformat, against the real tools that made
// them and ffprobe's reading of them: Matroska from our VobSub and PGS
// streams (plain and zlib-compressed, with language, name and flags), MP4
// holding a VobSub (its palette in the decoder config), M2TS holding a PGS
// stream (times from the file's start, across the 33-bit clock's wrap);
// the same from memory as from the file; other files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/media_container.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/video_fixture.h"
#include "supkit/pgs_stream.h"

namespace ostrel::platform {
namespace {

using namespace fixture;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr long long TicksPerMs = 90;

// The packets read, as ffprobe lists them: same count, sizes and times
// (ours from the file's start: `start` ms in ffprobe's times).
void ExpectPacketsAsProbed(const MediaTrackData& data, const fs::path& file, int stream, long long start = 0) {
    const std::vector<ProbedPacket> probed = ProbedPackets(file, stream);
    ASSERT_EQ(data.packets.size(), probed.size());
    for (std::size_t i = 0; i < probed.size(); ++i) {
        EXPECT_EQ(static_cast<long long>(data.packets[i].bytes.size()), probed[i].size) << i;
        EXPECT_NEAR(data.packets[i].time / TicksPerMs, probed[i].ptsMs - start, 1) << i;
    }
}

TEST(MediaContainer, MatroskaTracksAreReadWithWhatTheContainerSaysOfThem) {
    for (const char* tool : {"mkvmerge", "ffprobe"}) OSTREL_REQUIRE_PROGRAM(tool);
    for (const std::string method : {"none", "zlib"}) {
        SCOPED_TRACE(method);
        TempFolder folder;
        WriteVobSubFixture(folder.path, "subs", "de");
        WritePgsFixture(folder.path, "pgs");
        RunTool("mkvmerge",
                {"-o", "film.mkv", "--language", "0:ger", "--track-name", "0:Kommentar", "--default-track-flag", "0:0",
                 "--compression", "0:" + method, "subs.idx", "--language", "0:fre", "--forced-display-flag", "0:1",
                 "--compression", "0:" + method, "pgs.sup"},
                folder.path);
        const fs::path file = folder.path / "film.mkv";
        const MediaContents contents = ReadMediaContainer(file.string());
        ASSERT_TRUE(contents.opened) << (contents.problems.empty() ? "" : contents.problems[0]);
        EXPECT_TRUE(contents.problems.empty()) << contents.problems[0];
        ASSERT_EQ(contents.tracks.size(), 2u);
        const MediaTrack& dvd = contents.tracks[0];
        EXPECT_EQ(dvd.kind, MediaTrackKind::Dvd);
        EXPECT_EQ(dvd.id, 0);
        EXPECT_EQ(dvd.language, "ger");
        EXPECT_EQ(dvd.title, "Kommentar");
        EXPECT_FALSE(dvd.forced);
        EXPECT_FALSE(dvd.isDefault);
        const std::string extradata(dvd.extradata.begin(), dvd.extradata.end());
        EXPECT_NE(extradata.find("size: 720x576"), std::string::npos) << extradata;
        EXPECT_NE(extradata.find("palette: 000000, 111111, 222222"), std::string::npos) << extradata;
        const MediaTrack& pgs = contents.tracks[1];
        EXPECT_EQ(pgs.kind, MediaTrackKind::Pgs);
        EXPECT_EQ(pgs.id, 1);
        EXPECT_EQ(pgs.language, "fre");
        EXPECT_TRUE(pgs.forced);
        EXPECT_TRUE(pgs.isDefault);
        ExpectPacketsAsProbed(contents.data[0], file, 0);
        ExpectPacketsAsProbed(contents.data[1], file, 1);
        // The units come back whole, as mkvextract gives them.
        RunTool("mkvextract", {"film.mkv", "tracks", "0:back.idx"}, folder.path);
        const Bytes sub = ReadFileBytes(folder.path / "back.sub");
        for (const MediaPacket& packet : contents.data[0].packets)
            EXPECT_NE(std::search(sub.begin(), sub.end(), packet.bytes.begin(), packet.bytes.end()), sub.end());
        EXPECT_EQ(contents.data[0].packets[0].time, FixtureTimesMs[0] * TicksPerMs);

        // The same from memory.
        const Bytes bytes = ReadFileBytes(file);
        const MediaContents fromMemory = ReadMediaContainerBytes(bytes);
        ASSERT_EQ(fromMemory.tracks.size(), 2u);
        ASSERT_EQ(fromMemory.data[1].packets.size(), contents.data[1].packets.size());
        for (std::size_t i = 0; i < contents.data[1].packets.size(); ++i)
            EXPECT_EQ(fromMemory.data[1].packets[i].bytes, contents.data[1].packets[i].bytes) << i;
    }
}

TEST(MediaContainer, OnlyTheTracksAskedForAreKept) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    WriteVobSubFixture(folder.path, "subs");
    WritePgsFixture(folder.path, "pgs");
    RunTool("mkvmerge", {"-o", "film.mkv", "subs.idx", "pgs.sup"}, folder.path);
    const MediaContents contents =
        ReadMediaContainer((folder.path / "film.mkv").string(), [](const MediaTrack& track) { return track.id == 1; });
    ASSERT_EQ(contents.tracks.size(), 2u);
    EXPECT_TRUE(contents.data[0].packets.empty());
    EXPECT_EQ(contents.data[0].packetCount, 0u);
    EXPECT_EQ(contents.data[1].packets.size(), ProbedPackets(folder.path / "film.mkv", 1).size());
}

// What two readings give must be the same, packet for packet.
void ExpectSameContents(const MediaContents& a, const MediaContents& b) {
    EXPECT_EQ(a.problems, b.problems);
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(a.data[t].packetCount, b.data[t].packetCount);
        ASSERT_EQ(a.data[t].packets.size(), b.data[t].packets.size());
        for (std::size_t i = 0; i < a.data[t].packets.size(); ++i) {
            const MediaPacket& x = a.data[t].packets[i];
            const MediaPacket& y = b.data[t].packets[i];
            EXPECT_EQ(x.time, y.time) << i;
            EXPECT_EQ(x.duration, y.duration) << i;
            EXPECT_EQ(x.position, y.position) << i;
            EXPECT_EQ(x.corrupt, y.corrupt) << i;
            EXPECT_EQ(x.bytes, y.bytes) << i;
        }
    }
}

// A film with a VobSub (stored compressed, as mkvmerge stores it unless
// told) and a PGS track: the blocks sought by the cues are those the whole
// file holds. Without cues for a track, or without the statistics that
// tell how many blocks it has, or with statistics of more blocks than the
// cues list (a partial index), the file is read whole; the same when only one track is read (the other
// track still gives its first time to the file's start).
TEST(MediaContainer, MatroskaCuesFindTheSameBlocksAsReadingTheWholeFile) {
    for (const char* tool : {"mkvmerge", "mkvpropedit", "ffmpeg"}) OSTREL_REQUIRE_PROGRAM(tool);
    TempFolder folder;
    WriteVobSubFixture(folder.path, "subs");
    WritePgsFixture(folder.path, "pgs");
    RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=12", "-c:v", "mpeg2video", "-g",
                       "12", "video.mkv"},
            folder.path);
    struct Case {
        const char* name;
        std::vector<std::string> vobsubOptions;
        std::vector<std::string> pgsOptions;
        bool byIndex;
    };
    const Case cases[] = {
        {"cues", {}, {}, true},
        {"uncompressed", {"--compression", "0:none"}, {"--compression", "0:zlib"}, true},
        {"no cues for the VobSub", {"--cues", "0:none"}, {}, false},
        {"no statistics", {}, {}, false},
        {"statistics of more blocks than the cues list", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"-q", "-o", "film.mkv", "video.mkv"};
        if (std::string(c.name) == "no statistics") arguments.insert(arguments.begin(), "--disable-track-statistics-tags");
        arguments.insert(arguments.end(), c.vobsubOptions.begin(), c.vobsubOptions.end());
        arguments.push_back("subs.idx");
        arguments.insert(arguments.end(), c.pgsOptions.begin(), c.pgsOptions.end());
        arguments.push_back("pgs.sup");
        fs::remove(folder.path / "film.mkv");
        RunTool("mkvmerge", arguments, folder.path);
        if (std::string(c.name).starts_with("statistics")) {
            const std::string tags =
                "<Tags><Tag><Simple><Name>NUMBER_OF_FRAMES</Name><String>4</String></Simple></Tag></Tags>\n";
            WriteFileBytes(folder.path / "tags.xml", Bytes(tags.begin(), tags.end()));
            RunTool("mkvpropedit", {"-q", "film.mkv", "--tags", "track:2:tags.xml"}, folder.path);
        }
        const std::string file = (folder.path / "film.mkv").string();
        const MediaContents sought = ReadMediaContainer(file);
        const MediaContents whole = ReadMediaContainer(file, {}, MediaReadWay::Whole);
        ASSERT_TRUE(sought.opened);
        EXPECT_EQ(sought.readByIndex, c.byIndex);
        EXPECT_FALSE(whole.readByIndex);
        ASSERT_EQ(whole.tracks.size(), 2u);
        ASSERT_EQ(whole.data[0].packets.size(), std::size(FixtureTimesMs));
        ExpectSameContents(sought, whole);
        // One track alone.
        const auto pgsOnly = [](const MediaTrack& track) { return track.kind == MediaTrackKind::Pgs; };
        ExpectSameContents(ReadMediaContainer(file, pgsOnly), ReadMediaContainer(file, pgsOnly, MediaReadWay::Whole));
    }
}

TEST(MediaContainer, Mp4VobSubCarriesItsPaletteAsTheDecoderConfig) {
    for (const char* tool : {"ffmpeg", "ffprobe"}) OSTREL_REQUIRE_PROGRAM(tool);
    TempFolder folder;
    WriteVobSubFixture(folder.path, "subs");
    RunTool("ffmpeg", {"-v", "error", "-i", "subs.idx", "-map", "0", "-c", "copy", "-metadata:s:0", "language=eng",
                       "film.mp4"},
            folder.path);
    const fs::path file = folder.path / "film.mp4";
    const MediaContents contents = ReadMediaContainer(file.string());
    ASSERT_TRUE(contents.opened);
    ASSERT_EQ(contents.tracks.size(), 1u);
    EXPECT_EQ(contents.tracks[0].kind, MediaTrackKind::Dvd);
    EXPECT_EQ(contents.tracks[0].language, "eng");
    const std::string extradata(contents.tracks[0].extradata.begin(), contents.tracks[0].extradata.end());
    EXPECT_NE(extradata.find("palette:"), std::string::npos) << extradata;
    // ffmpeg's MP4 keeps the units that have a duration: as ffprobe reads them.
    ExpectPacketsAsProbed(contents.data[0], file, 0);
}

TEST(MediaContainer, TransportStreamTimesCountFromTheFilesStartAcrossTheClocksWrap) {
    for (const char* tool : {"ffmpeg", "ffprobe"}) OSTREL_REQUIRE_PROGRAM(tool);
    TempFolder folder;
    WritePgsFixture(folder.path, "pgs");
    // The second file's clock starts 1.5 s before it wraps at 2^33 ticks.
    const struct {
        const char* name;
        std::vector<std::string> offset;
    } cases[] = {{"film.m2ts", {}}, {"wrap.m2ts", {"-output_ts_offset", "95442.2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"-v", "error", "-i", "pgs.sup", "-map", "0", "-c", "copy"};
        arguments.insert(arguments.end(), c.offset.begin(), c.offset.end());
        arguments.insert(arguments.end(), {"-f", "mpegts", "-mpegts_m2ts_mode", "1", c.name});
        RunTool("ffmpeg", arguments, folder.path);
        const MediaContents contents = ReadMediaContainer((folder.path / c.name).string());
        ASSERT_TRUE(contents.opened);
        ASSERT_EQ(contents.tracks.size(), 1u);
        EXPECT_EQ(contents.tracks[0].kind, MediaTrackKind::Pgs);
        EXPECT_NE(ProbedStartMs(folder.path / "film.m2ts"), 0);  // the file's clock does not start at 0
        // Each segment is a packet; the first set starts the file, the
        // others follow at the stream's own distances.
        const std::vector<MediaPacket>& packets = contents.data[0].packets;
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(packets.front().time, 0);
        std::vector<std::int64_t> starts;
        for (const MediaPacket& packet : packets)
            if (!packet.bytes.empty() && packet.bytes[0] == PgsCompositionType)
                starts.push_back(packet.time / TicksPerMs);
        EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 2000, 4000, 6000, 8000, 10000}));
    }
}

TEST(MediaContainer, OtherFilesAreNoVideoFiles) {
    TempFolder folder;
    WritePgsFixture(folder.path, "pgs");
    WriteVobSubFixture(folder.path, "subs");
    WriteFileBytes(folder.path / "text.mkv", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    for (const char* name : {"pgs.sup", "subs.idx", "text.mkv"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LooksLikeMediaContainer((folder.path / name).string()));
        const MediaContents contents = ReadMediaContainer((folder.path / name).string());
        EXPECT_FALSE(contents.opened);
        EXPECT_FALSE(contents.problems.empty());
    }
}

}  // namespace
}  // namespace ostrel::platform
