// SPDX-License-Identifier: GPL-3.0-or-later
// A DVD-Video disc behind one small interface: a VIDEO_TS folder, the
// folder above it, or a disc image is opened once, its IFO tables are read
// into the plain records below, and the sectors of a title set's VOBs are
// read in chunks the caller sizes. This is the only place that sees the disc
// library's own types; the library's notes are collected, never printed.
//
// Times are 90 kHz ticks. Sectors are 2048 bytes, numbered from the first
// sector of a title set's first title VOB (VTS_nn_1.VOB), as the IFO
// tables number them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock_ticks.h"

namespace ostrel::platform {

constexpr std::size_t DvdSectorSize = 2048;

enum class DvdAspect { FourThree, Wide };  // 4:3, 16:9

// What a subtitle stream is for: the language extension of its attributes.
enum class DvdSubtitleUse : std::uint8_t {
    NotSpecified = 0,
    Normal = 1,
    Large = 2,
    Children = 3,
    NormalCaptions = 5,
    LargeCaptions = 6,
    ChildrenCaptions = 7,
    Forced = 9,             // forced shows only
    Director = 13,          // director's comments
    LargeDirector = 14,
    ChildrenDirector = 15,
};

// A playback time as the IFO tables hold it: hours, minutes, seconds and
// frames at the frame rate of its video (25 for PAL, 30 for NTSC's 29.97).
struct DvdTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    int framesPerSecond = 25;
};

// One logical subtitle stream of a title, as a player offers it.
struct DvdSubtitleStream {
    int number = 0;                  // logical stream number, 0 for the first
    std::string language;            // two-letter code ("en"); empty when not given
    // What the stream is for: the code extension byte of its attributes
    // (DvdSubtitleUse for the known codes).
    std::uint8_t languageExtension = 0;
    // The physical streams (0..31, substream 0x20 + id) that carry it in each
    // display mode, from the PGC's sub-picture control word.
    int fourThreeId = 0;
    int wideId = 0;
    int letterboxId = 0;
    int panScanId = 0;
};

// One cell of a title's program chain, in playback order.
struct DvdCell {
    int number = 0;                  // 1 for the PGC's first cell
    std::uint32_t firstSector = 0;
    std::uint32_t lastSector = 0;    // inclusive
    std::uint32_t length = 0;        // playback time in ticks
    bool timeStampsRestart = false;  // the cell's time stamps do not go on from the cell before
};

struct DvdChapter {
    int number = 0;                  // 1 for the first
    int firstCell = 0;               // number of its first cell
    std::uint32_t length = 0;        // ticks, the sum of its cells
};

struct DvdTitle {
    int number = 0;                  // 1 for the disc's first title
    int titleSet = 0;                // VTS_nn
    int titleInSet = 0;              // the title's number within its title set
    std::uint32_t length = 0;        // ticks, the PGC's playback time
    DvdTime lengthTime;              // the same as the PGC holds it
    int angles = 1;
    DvdAspect aspect = DvdAspect::FourThree;
    int frameWidth = 720;            // from the title set's video attributes
    int frameHeight = 576;
    bool pal = true;                 // PAL (25 fps), else NTSC (29.97 fps)
    std::array<std::uint32_t, 16> palette{};  // 0x00YYCrCb, as the PGC holds it
    std::vector<DvdSubtitleStream> subtitles;
    std::vector<DvdChapter> chapters;
    std::vector<DvdCell> cells;      // playback order; of the first angle only
    bool readable = true;            // false when its title set's IFO could not be read
};

// What the disc holds.
struct DvdDiscInfo {
    std::string path;                // as given to OpenDvdDisc
    std::string volumeLabel;         // the image's UDF (else ISO 9660) volume name; empty for a folder
    std::vector<DvdTitle> titles;
};

// An open disc; the library's handle stays inside.
struct DvdDisc;
struct DvdDiscDeleter {
    void operator()(DvdDisc* disc) const;
};
using DvdDiscPtr = std::unique_ptr<DvdDisc, DvdDiscDeleter>;

// The result of opening a disc.
struct DvdOpenResult {
    DvdDiscPtr disc;                     // null when it is no readable DVD-Video disc
    DvdDiscInfo info;                    // its titles (those of damaged title sets marked unreadable)
    std::vector<std::string> problems;   // our own messages: what could not be read, naming the file
    std::vector<std::string> libraryNotes;  // what the disc library said, for a closer look only
};

// True when `path` looks like a disc: a folder with a VIDEO_TS folder or a
// VIDEO_TS.IFO in it, a regular file ending in ".iso" (any case), or a
// block device (a drive). Nothing is read.
bool LooksLikeDvdDisc(const std::string& path);

// Opens the disc at `path` (a VIDEO_TS folder, the folder above it, or a disc
// image) and reads its IFO tables.
DvdOpenResult OpenDvdDisc(const std::string& path);

// Whether OpenDvdDisc first reads the tables in a throwaway child process,
// which the disc library's crashes on damaged tables cannot take down (on by
// default). Only a caller that opens thousands of discs whose tables it has
// checked itself (the fuzz target of the IFO tables) turns it off.
void SetDvdTrialRead(bool on);

// The path the disc was opened from.
std::string DvdDiscPath(const DvdDisc* disc);

// The title set's VOBs, open for reading sectors.
struct DvdTitleVobs;
struct DvdTitleVobsDeleter {
    void operator()(DvdTitleVobs* vobs) const;
};
using DvdTitleVobsPtr = std::unique_ptr<DvdTitleVobs, DvdTitleVobsDeleter>;

// Opens the title VOBs of title set `titleSet`; null when they are missing
// (`problem` then says which file).
DvdTitleVobsPtr OpenDvdTitleVobs(DvdDisc* disc, int titleSet, std::string* problem);

// The size of the title set's VOBs in sectors.
std::uint32_t DvdTitleVobsSectors(const DvdTitleVobs* vobs);

// Reads `count` sectors from `first` into `out` (resized to what was read).
// Returns the number read: fewer when the VOBs end first, -1 when the read
// fails. Callers bound `count` so that memory does not grow with a title.
long ReadDvdSectors(DvdTitleVobs* vobs, std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>* out);

// Where sector `sector` of the title set lies: its VOB file's name
// ("VTS_01_2.VOB") and the byte offset in that file.
struct DvdFilePlace {
    std::string file;
    std::uint64_t offset = 0;
};
DvdFilePlace DvdSectorPlace(const DvdTitleVobs* vobs, std::uint32_t sector);

// True when the sector is scrambled (its PES scrambling bits are set): it
// cannot be read without a descrambler, which this program does not have.
bool DvdSectorIsScrambled(std::span<const std::uint8_t> sector);

// The start and end presentation times (90 kHz) of the VOBU whose navigation
// pack is `sector`; nothing when the sector is no navigation pack.
struct DvdNavTimes {
    std::uint32_t startPtm = 0;
    std::uint32_t endPtm = 0;
};
std::optional<DvdNavTimes> ReadDvdNavTimes(std::span<const std::uint8_t> sector);

// The name players give `use` ("normal", "large", "children", "director's
// comments", "forced only", ...), or "extension N" for an unknown code.
std::string DvdSubtitleUseName(std::uint8_t languageExtension);

// The title's name for messages: "title 3".
std::string DvdTitleName(const DvdTitle& title);

}  // namespace ostrel::platform
