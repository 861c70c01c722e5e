// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' Blu-ray folders: the index, playlist and clip information
// files written field by field, the clips made by ffmpeg.
#include "support/bluray_fixture.h"

#include <functional>
#include <system_error>

#include "supkit/big_endian_bytes.h"
#include "support/program_run.h"
#include "support/test_fonts.h"
#include "tools/pgs_text.h"

namespace ostrel::fixture {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int VideoPid = 0x1011;         // ffmpeg's M2TS video stream
constexpr int ProgramMapPid = 0x0100;
constexpr std::uint8_t Mpeg2Video = 0x02;  // stream coding types
constexpr std::uint8_t PgsCoding = 0x90;
constexpr std::int64_t TicksPerMs45k = 45;  // playlists and clip information count a 45 kHz clock

void PutText(Bytes* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }
void PutZeros(Bytes* out, std::size_t count) { out->insert(out->end(), count, 0); }

void Patch32(Bytes* out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
void Patch16(Bytes* out, std::size_t at, unsigned value) {
    (*out)[at] = static_cast<std::uint8_t>(value >> 8);
    (*out)[at + 1] = static_cast<std::uint8_t>(value);
}

// A block behind a length field of 16 or 32 bits that counts the bytes after it.
template <typename Fill>
void Block32(Bytes* out, Fill fill) {
    const std::size_t at = out->size();
    Put32(out, 0);
    fill();
    Patch32(out, at, static_cast<std::uint32_t>(out->size() - at - 4));
}
template <typename Fill>
void Block16(Bytes* out, Fill fill) {
    const std::size_t at = out->size();
    Put16(out, 0);
    fill();
    Patch16(out, at, static_cast<unsigned>(out->size() - at - 2));
}

std::uint32_t Clock45k(std::int64_t ms) { return static_cast<std::uint32_t>(ms * TicksPerMs45k); }

// A stream table entry: the stream in the play item's clip by its packet id,
// then its attributes.
void PutStreamEntry(Bytes* out, int pid, std::uint8_t coding, const std::string& language) {
    Put8(out, 9);
    Put8(out, 1);  // a stream of the play item's own clip
    Put16(out, static_cast<unsigned>(pid));
    PutZeros(out, 6);
    Put8(out, 5);
    Put8(out, coding);
    if (coding == PgsCoding) {
        PutText(out, language);
        PutZeros(out, 1);
    } else {
        Put8(out, 0x11);  // video format and frame rate
        PutZeros(out, 3);
    }
}

// ffmpeg's arguments for a clip: a few seconds of black video beside the
// PGS stream, every time stamp kept as it is and moved on by the clip's
// in-time.
std::vector<std::string> ClipArguments(const fs::path& sup, const fs::path& clip) {
    return {"-v", "error", "-f", "lavfi", "-i", "color=c=black:s=320x240:r=5:d=" + std::to_string(ClipLengthMs / 1000),
            "-i", sup.string(), "-copyts", "-map", "0", "-map", "1", "-c:v", "mpeg2video", "-c:s", "copy",
            "-muxdelay", "0", "-muxpreload", "0", "-output_ts_offset", std::to_string(ClipInTimeMs / 1000),
            "-f", "mpegts", "-mpegts_m2ts_mode", "1", clip.string()};
}

}  // namespace

Bytes BluRayIndexBytes() {
    Bytes out;
    PutText(&out, "INDX0200");
    Put32(&out, 0);  // where the index begins, patched
    Put32(&out, 0);  // no extension data
    PutZeros(&out, 24);
    Put32(&out, 34);  // application info: flags, video format and frame rate, user data
    Put8(&out, 0);
    Put8(&out, 0x11);
    PutZeros(&out, 32);
    Patch32(&out, 8, static_cast<std::uint32_t>(out.size()));
    const auto putMovieObject = [&out](unsigned playbackType) {
        Put32(&out, 0x40000000);  // a movie object (not a Java one)
        Put16(&out, playbackType << 14);
        Put16(&out, 0);  // movie object 0
        Put32(&out, 0);
    };
    Block32(&out, [&] {
        putMovieObject(0);  // first play
        putMovieObject(1);  // top menu
        Put16(&out, 1);     // titles
        putMovieObject(0);
    });
    return out;
}

Bytes BluRayPlaylistBytes(const std::vector<PlayItemSpec>& items, int pgsPid, const std::string& pgsLanguage) {
    Bytes out;
    PutText(&out, "MPLS0200");
    Put32(&out, 0);  // the play list's place, patched
    Put32(&out, 0);  // the marks' place, patched
    Put32(&out, 0);  // no extension data
    PutZeros(&out, 20);
    Block32(&out, [&] {  // application info: a sequential movie playlist
        Put8(&out, 0);
        Put8(&out, 1);
        Put16(&out, 0);
        PutZeros(&out, 8);  // user operations: none masked
        Put16(&out, 0);
    });
    Patch32(&out, 8, static_cast<std::uint32_t>(out.size()));
    Block32(&out, [&] {
        Put16(&out, 0);
        Put16(&out, static_cast<unsigned>(items.size()));
        Put16(&out, 0);  // no sub-paths
        for (const PlayItemSpec& item : items) {
            Block16(&out, [&] {
                PutText(&out, item.clipId);
                PutText(&out, "M2TS");
                Put16(&out, 1);  // one angle, connection condition 1
                Put8(&out, 0);   // the clip's first system time sequence
                Put32(&out, Clock45k(item.inMs));
                Put32(&out, Clock45k(item.outMs));
                PutZeros(&out, 8);  // user operations
                Put8(&out, 0);
                Put8(&out, 0);  // no still
                Put16(&out, 0);
                Block16(&out, [&] {  // the stream table: a video and a PGS stream
                    Put16(&out, 0);
                    for (const unsigned count : {1u, 0u, 1u, 0u, 0u, 0u, 0u}) Put8(&out, count);
                    PutZeros(&out, 5);
                    PutStreamEntry(&out, VideoPid, Mpeg2Video, "");
                    PutStreamEntry(&out, pgsPid, PgsCoding, pgsLanguage);
                });
            });
        }
    });
    Patch32(&out, 12, static_cast<std::uint32_t>(out.size()));
    Block32(&out, [&] {  // one entry mark at the start
        Put16(&out, 1);
        Put8(&out, 0);
        Put8(&out, 1);
        Put16(&out, 0);
        Put32(&out, items.empty() ? 0 : Clock45k(items.front().inMs));
        Put16(&out, 0xFFFF);
        Put32(&out, 0);
    });
    return out;
}

Bytes BluRayClipInfoBytes(int pgsPid, std::int64_t startMs, std::int64_t endMs, std::uint32_t sourcePackets) {
    Bytes out;
    PutText(&out, "HDMV0200");
    for (int i = 0; i < 5; ++i) Put32(&out, 0);  // sequence, program, CPI, clip mark, extension: patched
    PutZeros(&out, 12);
    Block32(&out, [&] {  // clip info: a main transport stream of a movie
        Put16(&out, 0);
        Put8(&out, 1);
        Put8(&out, 1);
        Put32(&out, 0);
        Put32(&out, 6000000);  // recording rate, bytes a second
        Put32(&out, sourcePackets);
        PutZeros(&out, 128);
        Block16(&out, [&] {
            Put8(&out, 0x80);
            PutText(&out, "HDMV");
            PutZeros(&out, 25);
        });
    });
    Patch32(&out, 8, static_cast<std::uint32_t>(out.size()));
    Block32(&out, [&] {  // one arrival time sequence holding one system time sequence
        Put8(&out, 0);
        Put8(&out, 1);
        Put32(&out, 0);
        Put8(&out, 1);
        Put8(&out, 0);
        Put16(&out, VideoPid);  // the clock's stream
        Put32(&out, 0);
        Put32(&out, Clock45k(startMs));
        Put32(&out, Clock45k(endMs));
    });
    Patch32(&out, 12, static_cast<std::uint32_t>(out.size()));
    Block32(&out, [&] {  // one program of two streams
        Put8(&out, 0);
        Put8(&out, 1);
        Put32(&out, 0);
        Put16(&out, ProgramMapPid);
        Put8(&out, 2);
        Put8(&out, 0);
        Put16(&out, VideoPid);
        Put8(&out, 21);
        Put8(&out, Mpeg2Video);
        Put8(&out, 0x11);
        Put8(&out, 0x30);  // 16:9
        PutZeros(&out, 18);
        Put16(&out, static_cast<unsigned>(pgsPid));
        Put8(&out, 21);
        Put8(&out, PgsCoding);
        PutText(&out, "und");
        PutZeros(&out, 17);
    });
    Patch32(&out, 16, static_cast<std::uint32_t>(out.size()));
    Put32(&out, 0);  // no entry point map
    Patch32(&out, 20, static_cast<std::uint32_t>(out.size()));
    Put32(&out, 0);  // no clip marks
    return out;
}

BluRayFixture MakeBluRayFolder(const fs::path& folder, const fs::path& sup) {
    BluRayFixture made;
    made.disc = folder;
    const fs::path bdmv = folder / "BDMV";
    for (const char* part : {"PLAYLIST", "CLIPINF", "STREAM"}) fs::create_directories(bdmv / part);
    const ProgramRun run = RunProgram("ffmpeg", ClipArguments(sup, bdmv / "STREAM" / "00000.m2ts"), folder);
    if (run.exitStatus != 0) {
        made.log = "ffmpeg: " + run.standardError;
        return made;
    }
    std::error_code error;
    fs::copy_file(bdmv / "STREAM" / "00000.m2ts", bdmv / "STREAM" / "00001.m2ts", error);
    const auto packets = static_cast<std::uint32_t>(fs::file_size(bdmv / "STREAM" / "00000.m2ts", error) / 192);
    const std::int64_t in = ClipInTimeMs;
    const std::int64_t out = ClipInTimeMs + ClipLengthMs;
    for (const char* clip : {"00000", "00001"})
        WriteFileBytes(bdmv / "CLIPINF" / (std::string(clip) + ".clpi"),
                       BluRayClipInfoBytes(BluRayPgsPid, in, out, packets));
    WriteFileBytes(bdmv / "PLAYLIST" / "00000.mpls",
                   BluRayPlaylistBytes({{"00000", in, out}, {"00001", in, out}}, BluRayPgsPid, "eng"));
    WriteFileBytes(bdmv / "PLAYLIST" / "00800.mpls", BluRayPlaylistBytes({{"00000", in, out}}, BluRayPgsPid, "fra"));
    WriteFileBytes(bdmv / "index.bdmv", BluRayIndexBytes());
    made.made = true;
    return made;
}

const std::vector<std::string> BluRayFixtureLines = {"The harbour was quiet.", "Then where could he be?",
                                                     "Nobody answered him."};

// The disc lies in a folder of the system's temporary folder named after
// what its files are made of, so that the test programs (one process per
// test under CTest) make it once: each makes it in a folder of its own, then
// renames that into place; whoever comes second takes the one already there.
const BluRayFixture& SharedBluRayFolder() {
    static const BluRayFixture disc = [] {
        std::string key;
        for (const std::string& argument : ClipArguments("", "")) key += argument + " ";
        for (const std::string& line : BluRayFixtureLines) key += line + "\n";
        for (const Bytes& bytes : {BluRayIndexBytes(), BluRayClipInfoBytes(BluRayPgsPid, 0, 0, 0),
                                   BluRayPlaylistBytes({{"00000", 0, 0}}, BluRayPgsPid, "eng")})
            key.append(bytes.begin(), bytes.end());
        const fs::path shared = fs::temp_directory_path() / ("ostrel_test_bluray_" + std::to_string(std::hash<std::string>{}(key)));
        BluRayFixture made;
        made.disc = shared / "Film (2001)";
        std::error_code ignored;
        if (fs::exists(made.disc / "BDMV" / "index.bdmv", ignored)) {
            made.made = true;
            return made;
        }
        constexpr std::uint32_t Second = 90000;
        TempFolder building;
        std::vector<PgsTextSubtitle> subtitles;
        for (std::size_t i = 0; i < BluRayFixtureLines.size(); ++i)
            subtitles.push_back({{BluRayFixtureLines[i]}, static_cast<std::uint32_t>(1 + 4 * i) * Second, 2 * Second});
        WriteFileBytes(building.path / "source.sup", PgsTextStream(TestFonts(), subtitles, {}));
        const fs::path out = building.path / "shared";
        const BluRayFixture built = MakeBluRayFolder(out / "Film (2001)", building.path / "source.sup");
        if (!built.made) return built;
        fs::rename(out, shared, ignored);  // fails when another test program was first: its disc is the same
        made.made = fs::exists(made.disc / "BDMV" / "index.bdmv", ignored);
        return made;
    }();
    return disc;
}

}  // namespace ostrel::fixture
