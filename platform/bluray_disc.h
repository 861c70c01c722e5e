// SPDX-License-Identifier: GPL-3.0-or-later
// Blu-ray discs (a folder holding BDMV, the BDMV folder itself, or an
// ".iso" image) behind one small interface, read through libbluray: the
// disc's playlists with their clips and the PGS streams their stream tables
// name, whether the disc is AACS-encrypted, which playlist is the main one,
// and the bytes of a clip inside an image. Plain records out; problems are
// values, never exceptions. This is the only place that sees libbluray's
// own types; its log is silenced.
//
// Times are 90 kHz ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {

// A PGS stream as a playlist's stream table names it.
struct BluRayPgsStream {
    int pid = 0;           // its packet id in the clips
    std::string language;  // three letters as written ("eng"); empty when none
};

// One clip of a playlist, played from `inTime` to `outTime` of its own clock.
struct BluRayClip {
    std::string clipId;      // "00000"
    std::string streamPath;  // its stream file, from the disc's root: "BDMV/STREAM/00000.m2ts"
    std::int64_t inTime = 0;
    std::int64_t outTime = 0;
    std::vector<BluRayPgsStream> pgs;  // the PGS streams of its play item
};

struct BluRayPlaylist {
    int number = 0;               // 800 for 00800.mpls
    std::int64_t duration = 0;
    std::vector<BluRayClip> clips;
};

struct BluRayDiscInfo {
    std::string path;        // as given
    bool image = false;      // an ".iso" image rather than a folder
    std::string name;        // the disc's name where it gives one (its metadata, an image's volume id)
    bool encrypted = false;  // AACS: its clips cannot be read here
    bool mainKnown = false;  // libbluray picked the main playlist (else: the longest is taken)
    int mainPlaylist = -1;   // the number of the main playlist; -1 when there are none
    std::vector<BluRayPlaylist> playlists;  // in number order
};

struct BluRayDisc;  // an open disc
struct BluRayDiscCloser {
    void operator()(BluRayDisc* disc) const;
};
using BluRayDiscPtr = std::unique_ptr<BluRayDisc, BluRayDiscCloser>;

struct BluRayOpenResult {
    BluRayDiscInfo info;
    BluRayDiscPtr disc;                 // null when it is no Blu-ray disc that can be read
    std::vector<std::string> problems;  // each naming the path
};

// True for a folder that holds BDMV/index.bdmv, or a BDMV folder holding
// index.bdmv. Images are not looked into (see IsBluRayImage).
bool LooksLikeBluRayFolder(const std::string& path);

// True for an ".iso" image that libbluray opens as a Blu-ray disc (its
// contents decide: a DVD image is none).
bool IsBluRayImage(const std::string& path);

// Opens the disc and reads its playlists.
BluRayOpenResult OpenBluRayDisc(const std::string& path);

// True when the clip's stream file is on the disc.
bool BluRayClipExists(BluRayDisc* disc, const BluRayClip& clip);

// The path of the clip's stream file in the file system (a folder's);
// empty for an image, whose clips are read with ReadBluRayClip.
std::string BluRayClipFilePath(const BluRayDisc* disc, const BluRayClip& clip);

// A clip's stream file opened through libbluray (an image's), read in
// order and sought in; null when it cannot be opened.
struct BluRayFile;
struct BluRayFileCloser {
    void operator()(BluRayFile* file) const;
};
using BluRayFilePtr = std::unique_ptr<BluRayFile, BluRayFileCloser>;
BluRayFilePtr OpenBluRayClipFile(BluRayDisc* disc, const BluRayClip& clip);
std::int64_t BluRayFileSize(BluRayFile* file);
// Up to `size` bytes at the current place: how many (0 at the end, -1 on an error).
std::int64_t ReadBluRayFile(BluRayFile* file, std::uint8_t* buffer, std::int64_t size);
// Moves to `position` from the start; false when it cannot.
bool SeekBluRayFile(BluRayFile* file, std::int64_t position);

}  // namespace ostrel::platform
