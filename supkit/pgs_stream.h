// SPDX-License-Identifier: GPL-3.0-or-later
// A Blu-ray presentation graphics stream (PGS) as ".sup" files hold it, read
// from bytes in memory. The stream is a sequence of segments:
//
//   "PG"  marker, 2 bytes
//   PTS   32 bits, 90 kHz: when the segment takes effect
//   DTS   32 bits, 90 kHz
//   type  8 bits: 0x14 palette, 0x15 object, 0x16 presentation composition,
//         0x17 window, 0x80 end of display set
//   size  16 bits, the payload's length; then the payload
//
// Multi-byte values are big-endian. Segments come in display sets: a
// presentation composition, then windows, palettes and objects, then an end
// segment. An epoch starts with a composition of state "epoch start"; the
// palettes and objects defined since then stay in force until the next one,
// so a later set may show an object defined earlier or only change colours.
// An object's run-length data may be split over several segments: the first
// declares the whole length, the last closes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "supkit/located_problem.h"

namespace ostrel {

constexpr std::uint8_t PgsPaletteType = 0x14;
constexpr std::uint8_t PgsObjectType = 0x15;
constexpr std::uint8_t PgsCompositionType = 0x16;
constexpr std::uint8_t PgsWindowType = 0x17;
constexpr std::uint8_t PgsEndType = 0x80;
constexpr std::size_t PgsSegmentHeadSize = 13;

// Composition states.
constexpr std::uint8_t PgsNormalCase = 0x00;
constexpr std::uint8_t PgsAcquisitionPoint = 0x40;
constexpr std::uint8_t PgsEpochStart = 0x80;

constexpr int PgsPaletteSize = 256;
// The largest object the format allows, 4096 x 4096 pixels.
constexpr int PgsMaxObjectSide = 4096;
// A composition's frame is no larger than an object can be.
constexpr int PgsMaxFrameSide = 4096;
// The decoded objects in force in an epoch take at most as many bytes (one
// pixel a byte) as one object of the largest size; a player's object buffer
// holds only a few megabytes.
constexpr std::uint64_t PgsMaxEpochObjectBytes = std::uint64_t{PgsMaxObjectSide} * PgsMaxObjectSide;
// Over the whole stream, the decoded objects take at most this many bytes
// per byte of the stream beyond one epoch's worth. The run-length code of a
// whole line takes at least five bytes for 4096 pixels, so objects whose code
// fills their lines never reach it; data that stops short of its lines does.
constexpr std::uint64_t PgsMaxObjectBytesPerStreamByte = 1024;

// One object placed by a presentation composition.
struct PgsCompositionObject {
    std::uint16_t objectId = 0;
    std::uint8_t windowId = 0;
    bool cropped = false;  // flag 0x80 of the object's flags byte
    bool forced = false;   // flag 0x40: shown even when subtitles are off
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t cropX = 0;  // the crop rectangle, within the object, when cropped
    std::uint16_t cropY = 0;
    std::uint16_t cropWidth = 0;
    std::uint16_t cropHeight = 0;
};

// The presentation composition segment: what the set shows.
struct PgsComposition {
    std::uint16_t width = 0;   // the video frame
    std::uint16_t height = 0;
    std::uint8_t frameRate = 0;
    std::uint16_t number = 0;  // composition number
    std::uint8_t state = PgsNormalCase;
    bool paletteUpdateOnly = false;  // flag 0x80: the set only changes the palette
    std::uint8_t paletteId = 0;
    std::vector<PgsCompositionObject> objects;
};

struct PgsWindow {
    std::uint8_t id = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// One palette entry as the stream gives it: Y, Cr, Cb (video levels) and alpha.
struct PgsPaletteEntry {
    std::uint8_t id = 0;
    std::uint8_t y = 0;
    std::uint8_t cr = 0;
    std::uint8_t cb = 0;
    std::uint8_t alpha = 0;
};

// A palette definition segment.
struct PgsPaletteDefinition {
    std::uint8_t id = 0;
    std::uint8_t version = 0;
    std::vector<PgsPaletteEntry> entries;
};

// An object definition segment (one part of an object's data).
struct PgsObjectDefinition {
    std::uint64_t offset = 0;  // of the segment
    std::uint16_t id = 0;
    std::uint8_t version = 0;
    bool first = false;            // sequence flag 0x80: the object's data begins here
    bool last = false;             // sequence flag 0x40: ... and ends here
    std::uint32_t dataLength = 0;  // first part: the declared length (width and height included)
    std::uint16_t width = 0;       // first part only
    std::uint16_t height = 0;
    std::uint32_t partSize = 0;    // run-length bytes in this segment
};

// One segment as it stands, for pages that list them.
struct PgsSegment {
    std::uint64_t offset = 0;
    std::uint8_t type = 0;
    std::uint32_t pts = 0;
    std::uint32_t dts = 0;
    std::uint16_t size = 0;
};

// A colour as shown: red, green, blue and alpha, 0 to 255 each.
struct PgsColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;  // 0: transparent
};
using PgsColours = std::array<PgsColour, PgsPaletteSize>;

// An object version as the stream keeps it: its size and its run-length
// code, compact (a film's objects take a fraction of their decoded size).
// Whoever needs its pixels decodes them into a buffer of their own
// (DecodeShown), so a stream read once may be shared by several threads.
struct PgsObjectCode {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> code;
};

// An object as it is put on screen: its code, the part of it shown (the
// crop), at its place in the frame. Every set that shows one version of an
// object shares its one copy of the code.
struct PgsShownObject {
    std::uint16_t objectId = 0;
    bool forced = false;
    int x = 0;  // top-left corner in the frame
    int y = 0;
    int width = 0;  // of the part shown
    int height = 0;
    int cropX = 0;  // the part's top-left corner within the object
    int cropY = 0;
    std::shared_ptr<const PgsObjectCode> object;
};

// The part shown of an object, decoded: rows of width entries, row 0 at the
// top, pointing into the buffer it was decoded into.
struct PgsShownPixels {
    int width = 0;
    int height = 0;
    const std::uint8_t* first = nullptr;  // row 0's first entry
    std::size_t stride = 0;               // entries from one row to the next

    const std::uint8_t* Row(int row) const { return first + static_cast<std::size_t>(row) * stride; }
};

// Decodes the part of its object that `shown` shows into `buffer` (the
// caller's, reused from call to call; the rest of the object is read past,
// not written); valid while `buffer` is unchanged. Entries the code leaves
// out are entry 0, as DecodePgsObject leaves them.
PgsShownPixels DecodeShown(const PgsShownObject& shown, std::vector<std::uint8_t>* buffer);

// The part shown, as its own width * height entries, row 0 at the top.
std::vector<std::uint8_t> ShownEntries(const PgsShownObject& shown);

// Shown whole at (x, y): `entries`, width * height, row 0 at the top (kept as their code).
PgsShownObject ShowWholeObject(int x, int y, int width, int height, std::vector<std::uint8_t> entries);

// One display set: its segments' fields, and what it puts on screen.
struct PgsDisplaySet {
    std::uint64_t offset = 0;  // of its first segment
    std::uint32_t pts = 0;
    std::uint32_t dts = 0;
    std::vector<PgsSegment> segments;
    PgsComposition composition;
    std::vector<PgsWindow> windows;
    std::vector<PgsPaletteDefinition> palettes;
    std::vector<PgsObjectDefinition> objects;
    bool ended = false;  // an end segment closed it

    // The screen after the set: the objects shown (none: the screen is
    // cleared) and the colours of the palette in force.
    std::vector<PgsShownObject> shown;
    PgsColours colours{};
    // The set shows the same objects, pixels and places as the set before it
    // (a palette change, an acquisition point repeating the picture).
    bool samePicture = false;
};

// A palette entry that a composition's objects use but its palette never
// defines. Players show such an entry transparent, and so does the stream's
// reading (its colour stays all zero): it is no damage.
struct PgsUndefinedEntry {
    std::uint64_t offset = 0;  // of the display set
    std::uint16_t composition = 0;
    int entry = 0;
};

struct PgsStream {
    std::vector<PgsDisplaySet> sets;
    std::vector<LocatedProblem> problems;
    std::vector<PgsUndefinedEntry> undefinedEntries;
};

// True when the bytes begin with the segment marker "PG".
bool LooksLikePgs(std::span<const std::uint8_t> bytes);

// Reads the whole stream. Damage (a cut segment, an unknown segment type, an
// object whose run-length data disagrees with its size, a composition
// naming a missing object, a declared size
// larger than the format allows, a composition frame that is empty or larger
// than PgsMaxFrameSide, objects beyond PgsMaxEpochObjectBytes in an epoch or
// beyond the stream's share of PgsMaxObjectBytesPerStreamByte) is noted with
// its offset; every good display set is still read. Each object version's
// code is checked once, when a set first shows it, without decoding it.
// Palette entries used but never defined are listed apart (undefinedEntries).
PgsStream ReadPgsStream(std::span<const std::uint8_t> bytes);

// A palette entry's colour as players show it: limited-range YCbCr with the
// BT.709 matrix for high-definition frames (more than 576 lines), BT.601
// otherwise.
PgsColour PgsEntryColour(const PgsPaletteEntry& entry, int frameHeight);

// Decodes an object's run-length data into `pixels` (width * height palette
// entries, row 0 at the top; its storage is reused). False when the data
// describes more or fewer pixels than the size, or a line longer than the
// width; the pixels decoded up to there are kept and the rest are entry 0.
bool DecodePgsObject(std::span<const std::uint8_t> rle, int width, int height, std::vector<std::uint8_t>* pixels);

// Codes pixels as run-length data (the inverse of DecodePgsObject).
std::vector<std::uint8_t> EncodePgsObject(std::span<const std::uint8_t> pixels, int width, int height);

}  // namespace ostrel
