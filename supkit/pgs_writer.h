// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a presentation graphics (PGS) stream from timed pictures. Each
// picture becomes two display sets:
//
//   at its start: composition (state "epoch start", its objects), windows
//                 (one per object, as large as the object), palette,
//                 objects (run-length code, split over as many segments
//                 as the 16-bit segment size needs), end;
//   at its end:   composition with no objects (the screen cleared), the
//                 same windows, end.
//
// Every picture is an epoch of its own: the screen was cleared before it,
// so its windows, palette and objects start afresh. A picture that starts
// where the one before it ends (or before) replaces it at that time: no
// clearing set stands between them.
//
// Time stamps follow the decoder model of the format, as far as its figures
// are public: decoding a display set takes
//
//   clearing the graphics plane (epoch start): width * height bytes at 32 MB/s
//   decoding each object:                       width * height bytes at 16 MB/s
//   writing each window to the plane:          width * height bytes at 32 MB/s
//
// (pixel decoding rate 128 Mbit/s, graphics plane write rate 256 Mbit/s),
// and objects in force in an epoch fill at most the 4 MiB object buffer.
// Every segment of a set carries the set's presentation time stamp (PTS)
// and the time its decoding starts (DTS): PTS minus that duration, but
// never before the PTS of the set before it nor below 0, so DTS <= PTS
// always. A set that gets less time than the model asks is marked late.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "supkit/pgs_stream.h"

namespace ostrel {

// The palette entries a picture may use: 0 to 254.
constexpr int PgsWriterMaxEntries = 255;
// The most objects (and windows) of one composition.
constexpr int PgsWriterMaxObjects = 2;
// The largest payload of one segment (its size is 16 bits).
constexpr std::size_t PgsMaxSegmentPayload = 0xFFFF;
// The decoded object buffer of a player: the objects of one epoch, a byte a pixel.
constexpr std::uint64_t PgsObjectBufferBytes = 4ULL * 1024 * 1024;
// Bytes a second: the pixel decoding rate and the graphics plane's write rate.
constexpr std::uint64_t PgsPixelDecodeBytesPerSecond = 128'000'000 / 8;
constexpr std::uint64_t PgsPlaneWriteBytesPerSecond = 256'000'000 / 8;

// One object of a picture: its place in the frame and its pixels, palette
// entries, row 0 at the top.
struct PgsPictureObject {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height entries
    bool forced = false;               // shown even when subtitles are off
};

// One timed picture: shown from `start` until `end` (90 kHz ticks), one or
// two objects over a palette of at most PgsWriterMaxEntries colours
// (straight alpha; alpha 0 is transparent).
struct PgsPicture {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::vector<PgsColour> palette;
    std::vector<PgsPictureObject> objects;
};

// The video the stream goes with: its frame and the frame-rate code of the
// composition (PgsFrameRateCode).
struct PgsVideoFormat {
    int width = 1920;
    int height = 1080;
    std::uint8_t frameRate = 0x10;
};

// The composition's code of a frame rate: 0x10 for 23.976, 0x20 for 24, 0x30
// for 25, 0x40 for 29.97, 0x60 for 50, 0x70 for 59.94 (within 0.01); 0 for
// any other rate.
std::uint8_t PgsFrameRateCode(double framesPerSecond);

// True for a frame of a Blu-ray video: 1920x1080, 1280x720, 720x480, 720x576.
bool IsBluRayFrame(int width, int height);

// What keeps the picture from being written in that frame (no object or
// more than two, an object empty, outside the frame or larger than the
// format allows, pixels that do not match the size or name an entry the
// palette lacks, a palette of more than PgsWriterMaxEntries colours,
// objects beyond the object buffer, an end before the start); empty when
// it can be written.
std::string PgsPictureProblem(const PgsPicture& picture, const PgsVideoFormat& format);

// The ticks the model gives a display set to decode: the epoch-start set of
// the picture, and the set that clears it.
std::uint32_t PgsShowDecodeTicks(const PgsPicture& picture, const PgsVideoFormat& format);
std::uint32_t PgsClearDecodeTicks(const PgsPicture& picture);

// A stream being written: what the next display set needs to know.
struct PgsWriter {
    PgsVideoFormat format;
    std::uint16_t compositionNumber = 0;
    bool wroteSet = false;
    std::uint32_t lastPts = 0;  // of the last set written
    bool pendingClear = false;  // the last picture is still to be cleared
    PgsPicture shown;           // its windows and end (pixels dropped)
    int lateSets = 0;           // sets that got less decoding time than the model asks
};

// Appends the sets of `picture` to `out`, after the set that clears the
// picture before it (unless this one starts at or before its end). False,
// with nothing appended, when PgsPictureProblem names a problem or the
// picture starts before the one before it.
bool AppendPgsPicture(PgsWriter* writer, const PgsPicture& picture, std::vector<std::uint8_t>* out);

// Appends the set that clears the last picture, if one is shown.
void FinishPgsStream(PgsWriter* writer, std::vector<std::uint8_t>* out);

// The whole stream of `pictures` in one go (each must be writable; those that
// are not are left out).
std::vector<std::uint8_t> WritePgsStream(const std::vector<PgsPicture>& pictures, const PgsVideoFormat& format);

// A colour as a palette entry of a frame `frameHeight` lines high: limited-range
// Y'CbCr by BT.709 above 576 lines, BT.601 otherwise (as PgsEntryColour reads it back).
PgsPaletteEntry PgsEntryOfColour(std::uint8_t id, const PgsColour& colour, int frameHeight);

}  // namespace ostrel
