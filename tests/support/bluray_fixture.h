// SPDX-License-Identifier: GPL-3.0-or-later
// The small Blu-ray folders the Blu-ray tests read. The clips are M2TS
// files that ffmpeg makes of a PGS ".sup" and a few seconds of video; the
// disc's index, playlists and clip information are written here, byte for
// byte as libbluray's parsers read them (no Debian tool writes them):
//
//   BDMV/index.bdmv               one title, playing movie object 0
//   BDMV/PLAYLIST/00000.mpls      clips 00000 then 00001, PGS stream "eng":
//                                 the longest, so the main playlist
//   BDMV/PLAYLIST/00800.mpls      clip 00000 alone, PGS stream "fra"
//   BDMV/CLIPINF/0000N.clpi       each clip's sequence and streams
//   BDMV/STREAM/0000N.m2ts        each clip, both made from the same ".sup"
//
// Each clip's clock starts at ClipInTime, where its play items begin; its
// subtitles are the ".sup"'s, ClipInTime later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::fixture {

inline constexpr std::int64_t ClipInTimeMs = 10000;   // the clips' clock at their start
inline constexpr std::int64_t ClipLengthMs = 12000;   // each clip's length, as its play items play it
inline constexpr int BluRayPgsPid = 0x1200;           // the PGS stream's packet id, as ffmpeg's M2TS gives it

struct BluRayFixture {
    bool made = false;                // false when a tool failed; `log` says why
    std::string log;
    std::filesystem::path disc;       // the folder holding BDMV
};

// Makes the disc under `folder` ("<folder>/BDMV/..."), its clips made by
// ffmpeg from the PGS stream `sup` (a file's path).
BluRayFixture MakeBluRayFolder(const std::filesystem::path& folder, const std::filesystem::path& sup);

// The text of the shared disc's subtitles, one line each, shown at 1, 5 and
// 9 s of each clip for 2 s (drawn as the tests draw text, so that the text
// engine reads it back).
extern const std::vector<std::string> BluRayFixtureLines;

// The disc of MakeBluRayFolder made on first use in a folder of the
// system's temporary folder that is kept for later test programs (named
// after what its files are made of, so a change makes a new disc):
// "<folder>/Film (2001)/BDMV/...". Tests that change it work on a copy.
const BluRayFixture& SharedBluRayFolder();

// The files' bytes, for tests that write variants of them.
std::vector<std::uint8_t> BluRayIndexBytes();
struct PlayItemSpec {
    std::string clipId;        // "00000"
    std::int64_t inMs = 0;     // on the clip's clock
    std::int64_t outMs = 0;
};
std::vector<std::uint8_t> BluRayPlaylistBytes(const std::vector<PlayItemSpec>& items, int pgsPid,
                                              const std::string& pgsLanguage);
std::vector<std::uint8_t> BluRayClipInfoBytes(int pgsPid, std::int64_t startMs, std::int64_t endMs,
                                              std::uint32_t sourcePackets);

}  // namespace ostrel::fixture
