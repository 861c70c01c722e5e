// SPDX-License-Identifier: GPL-3.0-or-later
// The PGS writer: display sets built segment by segment, their time stamps
// from the decoder model's rates.
#include "supkit/pgs_writer.h"

#include <algorithm>
#include <cmath>

#include "supkit/big_endian_bytes.h"
#include "supkit/video_colour.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Time stamps count 90 kHz ticks, so TransferTicks turns a byte count at a rate in bytes a second
// into ticks by this factor.
constexpr std::uint64_t TicksPerSecond = 90000;
// PgsEntryOfColour uses BT.709 only for frames taller than this, so 720- and 1080-line frames get
// BT.709 and 480- and 576-line frames get BT.601.
constexpr int StandardDefinitionLines = 576;
// Bytes of the first object segment's payload before its code: id, version,
// sequence flags, data length (24 bits), width, height; of a later one: id,
// version, sequence flags.
constexpr std::size_t FirstObjectHead = 11;
constexpr std::size_t LaterObjectHead = 4;
// The data length field is 24 bits and counts the 4 bytes of width and height as well as the code,
// so AppendPgsPicture refuses an object whose code plus 4 exceeds this.
constexpr std::uint32_t MaxObjectDataLength = 0xFFFFFF;
// Sequence flags of an object segment; a code that fits in one segment gets both.
constexpr std::uint8_t FirstInSequence = 0x80;
constexpr std::uint8_t LastInSequence = 0x40;
// Set in a composition object's flags byte; the cropped flag 0x80 is never written, so no crop
// rectangle follows an object.
constexpr std::uint8_t ForcedFlag = 0x40;

// The head of a segment whose payload follows; its size is patched by EndSegment.
std::size_t StartSegment(Bytes* out, std::uint8_t type, std::uint32_t pts, std::uint32_t dts) {
    Put8(out, 'P');
    Put8(out, 'G');
    Put32(out, pts);
    Put32(out, dts);
    Put8(out, type);
    // The size goes in as 0 because the payload's length is known only once it is appended; the
    // returned offset, just past the 13-byte head, lets EndSegment find the two size bytes.
    Put16(out, 0);
    return out->size();
}

void EndSegment(Bytes* out, std::size_t payloadStart) {
    // The payload is everything appended since StartSegment, so segments must be built one after
    // another, never nested.
    const std::size_t size = out->size() - payloadStart;
    (*out)[payloadStart - 2] = static_cast<std::uint8_t>(size >> 8);
    (*out)[payloadStart - 1] = static_cast<std::uint8_t>(size);
}

// Ticks to move `bytes` at `bytesPerSecond`, rounded up.
std::uint64_t TransferTicks(std::uint64_t bytes, std::uint64_t bytesPerSecond) {
    // Adding bytesPerSecond - 1 before dividing rounds up. For example, a 1920x1080 plane at
    // 32,000,000 bytes a second takes 2,073,600 * 90,000 / 32,000,000 = 5832 ticks exactly, while
    // 100,000 bytes takes 281.25 ticks, counted as 282.
    return (bytes * TicksPerSecond + bytesPerSecond - 1) / bytesPerSecond;
}

std::uint64_t Area(const PgsPictureObject& object) {
    // The product is 64-bit, so it cannot overflow int before the sides are validated.
    return static_cast<std::uint64_t>(object.width) * static_cast<std::uint64_t>(object.height);
}

// Saturates instead of wrapping, so a huge model duration becomes the largest 32-bit tick count.
std::uint32_t Clamp32(std::uint64_t ticks) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, 0xFFFFFFFF)); }

void AppendComposition(Bytes* out, const PgsWriter& writer, std::uint32_t pts, std::uint32_t dts, std::uint8_t state,
                       const std::vector<PgsPictureObject>& objects) {
    // Payload order: frame size, frame-rate code, composition number, state, palette-update flag,
    // palette id, object count, then for each object its id, window, flags and position.
    const std::size_t at = StartSegment(out, PgsCompositionType, pts, dts);
    Put16(out, static_cast<unsigned>(writer.format.width));
    Put16(out, static_cast<unsigned>(writer.format.height));
    Put8(out, writer.format.frameRate);
    Put16(out, writer.compositionNumber);
    Put8(out, state);
    Put8(out, 0);  // not a palette update
    Put8(out, 0);  // palette 0
    // The count is one byte; PgsPictureProblem keeps it at two or fewer.
    Put8(out, static_cast<unsigned>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The object id and window id are both the object's index, matching AppendWindows and
        // AppendObject. Ids 0 and 1 are reused by every picture, which is sound because each
        // picture starts a new epoch.
        Put16(out, static_cast<unsigned>(i));  // object i in window i
        Put8(out, static_cast<unsigned>(i));
        Put8(out, objects[i].forced ? ForcedFlag : 0);
        Put16(out, static_cast<unsigned>(objects[i].x));
        Put16(out, static_cast<unsigned>(objects[i].y));
    }
    EndSegment(out, at);
}

void AppendWindows(Bytes* out, std::uint32_t pts, std::uint32_t dts, const std::vector<PgsPictureObject>& objects) {
    const std::size_t at = StartSegment(out, PgsWindowType, pts, dts);
    Put8(out, static_cast<unsigned>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each window is exactly its object's rectangle, so the model's window write time is the
        // object's area.
        Put8(out, static_cast<unsigned>(i));
        Put16(out, static_cast<unsigned>(objects[i].x));
        Put16(out, static_cast<unsigned>(objects[i].y));
        Put16(out, static_cast<unsigned>(objects[i].width));
        Put16(out, static_cast<unsigned>(objects[i].height));
    }
    EndSegment(out, at);
}

void AppendPalette(Bytes* out, std::uint32_t pts, std::uint32_t dts, const std::vector<PgsColour>& palette,
                   int frameHeight) {
    const std::size_t at = StartSegment(out, PgsPaletteType, pts, dts);
    Put8(out, 0);  // palette 0, version 0
    Put8(out, 0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entry ids follow the vector's index, so palette[i] is the entry i that pixels name. The
        // payload is 2 bytes plus 5 per entry, at most 1277 for 255 entries.
        const PgsPaletteEntry entry = PgsEntryOfColour(static_cast<std::uint8_t>(i), palette[i], frameHeight);
        for (unsigned value : {entry.id, entry.y, entry.cr, entry.cb, entry.alpha}) Put8(out, value);
    }
    EndSegment(out, at);
}

// The object's code in as many segments as their size allows: the first
// with the data length and size, the last flagged so.
void AppendObject(Bytes* out, std::uint32_t pts, std::uint32_t dts, std::uint16_t id, const PgsPictureObject& object) {
    const Bytes code = EncodePgsObject(object.pixels, object.width, object.height);
    std::size_t from = 0;
    bool first = true;
    // The do-while writes at least one segment, so even an empty code gets a segment flagged both
    // first and last.
    do {
        // The first segment leaves 65,524 bytes for code, later ones 65,531. For example, 100,000
        // bytes of code go out as 65,524 and then 34,476, and the second part is flagged last.
        const std::size_t room = PgsMaxSegmentPayload - (first ? FirstObjectHead : LaterObjectHead);
        const std::size_t part = std::min(room, code.size() - from);
        const bool last = from + part == code.size();
        const std::size_t at = StartSegment(out, PgsObjectType, pts, dts);
        Put16(out, id);
        Put8(out, 0);  // version 0
        Put8(out, (first ? FirstInSequence : 0) | (last ? LastInSequence : 0));
        if (first) {
            Put24(out, static_cast<unsigned>(code.size() + 4));
            Put16(out, static_cast<unsigned>(object.width));
            Put16(out, static_cast<unsigned>(object.height));
        }
        out->insert(out->end(), code.begin() + static_cast<std::ptrdiff_t>(from),
                    code.begin() + static_cast<std::ptrdiff_t>(from + part));
        EndSegment(out, at);
        from += part;
        first = false;
    } while (from < code.size());
}

// An end segment has an empty payload, so its patched size stays 0.
void AppendEnd(Bytes* out, std::uint32_t pts, std::uint32_t dts) { EndSegment(out, StartSegment(out, PgsEndType, pts, dts)); }

// The DTS of a set at `pts` that takes `ticks` to decode: no earlier than the
// set before it; counts the set late when that leaves it too little time.
std::uint32_t DecodeStart(PgsWriter* writer, std::uint32_t pts, std::uint32_t ticks) {
    // The floor keeps DTS from falling before the previous set's PTS. The min keeps pts - floor
    // from wrapping if pts were the smaller, and a first set may start decoding at 0.
    const std::uint32_t floor = writer->wroteSet ? std::min(writer->lastPts, pts) : 0;
    // For example, with lastPts 1000, pts 4000 and 5832 ticks needed, only 3000 ticks are free, so
    // dts becomes 1000 and the set counts as late; with pts 10000, dts would be 4168.
    const std::uint32_t dts = pts - floor >= ticks ? pts - ticks : floor;
    if (pts - dts < ticks) ++writer->lateSets;
    return dts;
}

void AppendClear(PgsWriter* writer, std::uint32_t pts, Bytes* out) {
    // A clearing set only rewrites the windows, so its time is the shown objects' areas at the
    // plane write rate.
    const std::uint32_t dts = DecodeStart(writer, pts, PgsClearDecodeTicks(writer->shown));
    // A normal-case composition with no objects empties the screen within the epoch, while the
    // repeated windows still name the areas to wipe.
    AppendComposition(out, *writer, pts, dts, PgsNormalCase, {});
    AppendWindows(out, pts, dts, writer->shown.objects);
    AppendEnd(out, pts, dts);
    ++writer->compositionNumber;
    writer->lastPts = pts;
    writer->pendingClear = false;
}

}  // namespace

std::uint8_t PgsFrameRateCode(double framesPerSecond) {
    struct Rate {
        double fps;
        std::uint8_t code;
    };
    constexpr Rate Rates[] = {{23.976, 0x10}, {24, 0x20}, {25, 0x30}, {29.97, 0x40}, {50, 0x60}, {59.94, 0x70}};
    for (const Rate& rate : Rates) {
        // The tolerance of 0.01 lets 23.98 match 23.976 (code 0x10), while 30 matches nothing and
        // gives 0.
        if (std::fabs(framesPerSecond - rate.fps) < 0.01) return rate.code;
    }
    return 0;
}

bool IsBluRayFrame(int width, int height) {
    return (width == 1920 && height == 1080) || (width == 1280 && height == 720) ||
           (width == 720 && (height == 480 || height == 576));
}

std::string PgsPictureProblem(const PgsPicture& picture, const PgsVideoFormat& format) {
    // The checks run in this order and the first failure is returned, so a picture with several
    // problems names only one.
    if (picture.end < picture.start) return "it ends before it starts";
    if (picture.objects.empty()) return "it shows nothing";
    if (picture.objects.size() > PgsWriterMaxObjects) return "it has more than two objects";
    if (picture.palette.size() > PgsWriterMaxEntries) return "it has more than 255 colours";
    std::uint64_t bytes = 0;
    for (const PgsPictureObject& object : picture.objects) {
        if (object.width <= 0 || object.height <= 0) return "an object is empty";
        if (object.width > PgsMaxObjectSide || object.height > PgsMaxObjectSide)
            return "an object is larger than 4096 pixels a side";
        if (object.x < 0 || object.y < 0 || object.x + object.width > format.width ||
            object.y + object.height > format.height)
            return "an object lies outside the frame";
        if (object.pixels.size() != Area(object)) return "an object's pixels do not match its size";
        for (std::uint8_t entry : object.pixels) {
            // Entries must be below the palette's size: with 3 colours only 0, 1 and 2 pass, and
            // an empty palette rejects every pixel.
            if (entry >= picture.palette.size()) return "an object uses a colour the palette lacks";
        }
        bytes += Area(object);
    }
    // Two full 1920x1080 objects take 4,147,200 bytes, which is within the 4,194,304-byte buffer.
    if (bytes > PgsObjectBufferBytes) return "its objects do not fit the player's 4 MiB object buffer";
    return {};
}

std::uint32_t PgsShowDecodeTicks(const PgsPicture& picture, const PgsVideoFormat& format) {
    // Every picture is an epoch start, so the whole plane is cleared first, and each term is
    // rounded up on its own. For example, a 1920x1080 frame with one 1000x100 object gives 5832 +
    // 563 + 282 = 6677 ticks.
    std::uint64_t ticks = TransferTicks(static_cast<std::uint64_t>(format.width) * format.height, PgsPlaneWriteBytesPerSecond);
    for (const PgsPictureObject& object : picture.objects) {
        ticks += TransferTicks(Area(object), PgsPixelDecodeBytesPerSecond);
        ticks += TransferTicks(Area(object), PgsPlaneWriteBytesPerSecond);
    }
    return Clamp32(ticks);
}

std::uint32_t PgsClearDecodeTicks(const PgsPicture& picture) {
    std::uint64_t ticks = 0;
    for (const PgsPictureObject& object : picture.objects) ticks += TransferTicks(Area(object), PgsPlaneWriteBytesPerSecond);
    return Clamp32(ticks);
}

bool AppendPgsPicture(PgsWriter* writer, const PgsPicture& picture, std::vector<std::uint8_t>* out) {
    // All checks run before anything is appended, so a refused picture leaves both `out` and the
    // writer as they were.
    if (!PgsPictureProblem(picture, writer->format).empty()) return false;
    if (writer->wroteSet && picture.start < writer->lastPts) return false;
    for (const PgsPictureObject& object : picture.objects) {
        // The code is encoded here only to measure its length, which must fit the 24-bit data
        // length field.
        if (EncodePgsObject(object.pixels, object.width, object.height).size() + 4 > MaxObjectDataLength) return false;
    }
    // The previous picture is cleared at its end only when a gap follows. If this picture starts
    // at or before that end, its epoch-start composition replaces the previous one, and the
    // pending clear is dropped when pendingClear is set again below.
    if (writer->pendingClear && writer->shown.end < picture.start) AppendClear(writer, writer->shown.end, out);

    const std::uint32_t pts = picture.start;
    const std::uint32_t dts = DecodeStart(writer, pts, PgsShowDecodeTicks(picture, writer->format));
    AppendComposition(out, *writer, pts, dts, PgsEpochStart, picture.objects);
    AppendWindows(out, pts, dts, picture.objects);
    AppendPalette(out, pts, dts, picture.palette, writer->format.height);
    for (std::size_t i = 0; i < picture.objects.size(); ++i)
        AppendObject(out, pts, dts, static_cast<std::uint16_t>(i), picture.objects[i]);
    AppendEnd(out, pts, dts);
    // The composition number is 16 bits and wraps from 65535 to 0.
    ++writer->compositionNumber;
    writer->wroteSet = true;
    writer->lastPts = pts;

    // What the clearing set needs: the windows and the end.
    writer->shown.start = picture.start;
    writer->shown.end = picture.end;
    writer->shown.objects.clear();
    for (const PgsPictureObject& object : picture.objects)
        writer->shown.objects.push_back(PgsPictureObject{object.x, object.y, object.width, object.height, {}, false});
    writer->pendingClear = true;
    return true;
}

void FinishPgsStream(PgsWriter* writer, std::vector<std::uint8_t>* out) {
    // The max keeps the clearing set's PTS from going before the last set's PTS.
    if (writer->pendingClear) AppendClear(writer, std::max(writer->shown.end, writer->lastPts), out);
}

std::vector<std::uint8_t> WritePgsStream(const std::vector<PgsPicture>& pictures, const PgsVideoFormat& format) {
    PgsWriter writer;
    writer.format = format;
    Bytes out;
    // The result is ignored, so a refused picture is skipped and the stream goes on without it.
    for (const PgsPicture& picture : pictures) AppendPgsPicture(&writer, picture, &out);
    FinishPgsStream(&writer, &out);
    return out;
}

PgsPaletteEntry PgsEntryOfColour(std::uint8_t id, const PgsColour& colour, int frameHeight) {
    // A 576-line frame takes BT.601 and taller frames take BT.709; alpha passes through unchanged.
    const YCbCrMatrix matrix = frameHeight > StandardDefinitionLines ? YCbCrMatrix::Bt709 : YCbCrMatrix::Bt601;
    const YCbCrLevels levels = RgbToLimitedYCbCr(colour.red, colour.green, colour.blue, matrix);
    return PgsPaletteEntry{id, levels.y, levels.cr, levels.cb, colour.alpha};
}

}  // namespace ostrel
