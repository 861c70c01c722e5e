// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle streams of one title of a DVD-Video disc, as streams of
// sub-picture units on the title's clock: the title's cells are read in
// playback order, chunk by chunk (memory does not grow with the title), their
// packs demultiplexed into units per physical stream, and each unit's PTS
// put on the title's clock. One output stream per logical stream, carried by
// the physical stream a player takes for the title's aspect ratio.
//
// The title's clock: a cell starts at the sum of the playback times of the
// cells before it, and a unit in it at that plus its PTS less the start time
// of the cell's first VOBU (from the navigation pack). Times thus go on over
// cells whose time stamps start again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dvd_disc.h"

namespace ostrel {

// One unit of a title's subtitle stream.
struct DvdTitleUnit {
    std::uint32_t startTime = 0;      // 90 kHz ticks on the title's clock
    std::uint64_t pts = 0;            // the PTS of its first packet, as the disc holds it
    std::uint32_t sector = 0;         // its first pack, counted from the title set's first VOB sector
    int cell = 0;                     // the number of the cell it starts in
    std::vector<std::uint8_t> bytes;  // the unit from its size word on
};

// One logical subtitle stream of a title with its units.
struct DvdUnitStream {
    int number = 0;                   // logical stream number, 0 for the first
    int physicalId = 0;               // the physical stream read (substream 0x20 + id)
    std::string language;             // two-letter code; empty when not given
    std::uint8_t languageExtension = 0;  // what the stream is for (platform::DvdSubtitleUse)
    // The stream's name for outputs, as a VobSub's "id:": the language code,
    // else "s" and the logical number ("s3").
    std::string id;
    std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB, from the title's palette
    int frameWidth = 720;
    int frameHeight = 576;
    int forcedShows = 0;              // units that show with the forced command
    std::vector<DvdTitleUnit> units;  // the good units, in disc order
};

struct DvdTitleUnits {
    int title = 0;                    // the title's number
    std::vector<DvdUnitStream> streams;
    // What went wrong, each naming the VOB file and the byte offset in it
    // (or the title), and the disc: a damaged pack, a unit cut short, VOBs
    // that end before a cell does, a scrambled title.
    std::vector<std::string> problems;
    bool scrambled = false;           // sectors met that cannot be read without descrambling
};

// How many sectors are read at a time unless a caller says otherwise (1 MiB).
constexpr std::uint32_t DvdChunkSectors = 512;

// The physical stream a player takes for `stream` in a title of `aspect`:
// the wide one for 16:9, the 4:3 one otherwise.
int DvdPhysicalStreamFor(const platform::DvdSubtitleStream& stream, platform::DvdAspect aspect);

// Reads the units of every subtitle stream of `title` from `disc`, at most
// `chunkSectors` sectors at a time. The good units come out even when some
// are spoiled; each spoiled place is a problem.
DvdTitleUnits ReadDvdTitleUnits(platform::DvdDisc* disc, const platform::DvdTitle& title,
                                std::uint32_t chunkSectors = DvdChunkSectors);

}  // namespace ostrel
