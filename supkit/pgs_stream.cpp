// SPDX-License-Identifier: GPL-3.0-or-later
// Reads presentation graphics streams segment by segment (layout in the
// header): one parse function per segment type, each checking the bytes it
// has before it reads; an epoch record holds the palettes and objects in
// force; the screen of a display set is built at its end segment.
#include "supkit/pgs_stream.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "supkit/pgs_line_decoder.h"
#include "supkit/video_colour.h"

namespace ostrel {
namespace {

constexpr std::uint8_t MarkerP = 'P';
constexpr std::uint8_t MarkerG = 'G';
// Eleven bytes: width 2, height 2, frame rate 1, number 2, state 1, palette update flag 1, palette
// id 1, object count 1.
constexpr std::size_t CompositionHeadSize = 11;
// Object id 2, window id 1, flags 1, x 2, y 2; a crop rectangle of CropSize bytes follows only
// when the cropped flag is set.
constexpr std::size_t CompositionObjectSize = 8;
constexpr std::size_t CropSize = 8;
constexpr std::size_t WindowSize = 9;
constexpr std::size_t PaletteHeadSize = 2;
// Entry id, then Y, Cr, Cb and alpha, one byte each.
constexpr std::size_t PaletteEntrySize = 5;
constexpr std::size_t ObjectHeadSize = 4;       // id, version, sequence flags
constexpr std::size_t ObjectFirstHeadSize = 7;  // data length (24 bits), width, height
// The declared length counts the 4 bytes of width and height, so the run-length bytes expected are
// dataLength minus 4.
constexpr std::uint32_t ObjectSizeFields = 4;   // width and height count in the data length
constexpr std::uint8_t CroppedFlag = 0x80;
constexpr std::uint8_t ForcedFlag = 0x40;
constexpr std::uint8_t PaletteUpdateFlag = 0x80;
constexpr std::uint8_t FirstInSequence = 0x80;
constexpr std::uint8_t LastInSequence = 0x40;
// Frames taller than this many lines take BT.709 colours in PgsEntryColour; the rest take BT.601.
constexpr int StandardDefinitionLines = 576;

// Reads a segment's payload front to back. Each parse function asks for the
// bytes it needs first (Has), so no read goes past the payload.
struct PayloadReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;

    // Position never passes the payload's size, so the subtraction cannot wrap.
    bool Has(std::size_t count) const { return bytes.size() - position >= count; }
    std::uint8_t Byte() { return bytes[position++]; }
    std::uint16_t Word() {
        const std::uint16_t high = Byte();
        // The byte is promoted to int before the shift, so the high byte survives before the cast
        // back to 16 bits.
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    // A 24-bit big-endian value: a word, then one more byte below it.
    std::uint32_t Triple() {
        const std::uint32_t high = Word();
        return high << 8 | Byte();
    }
    std::span<const std::uint8_t> Rest() const { return bytes.subspan(position); }
};

std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::string Text(const char* format, auto... values) {
    char buffer[160];
    // Each value is cast to unsigned, so every format uses %u or %X. Output longer than the
    // 160-byte buffer, terminator included, is cut short.
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(values)...);
    return buffer;
}

using EntrySet = std::array<bool, PgsPaletteSize>;

// Whether the code fills the object's lines exactly (as DecodePgsObject
// answers), and in `used` the entries the decoded object would hold; no
// pixel is written.
bool ScanObject(std::span<const std::uint8_t> code, int width, int height, EntrySet* used) {
    std::size_t at = 0;
    bool fits = true;
    for (int line = 0; line < height; ++line) {
        int painted = 0;
        // The callback marks each entry a run paints; `painted` reports how far the line got and
        // `fits` is cleared by the reader when the code breaks the line.
        const PgsLineEnd end = ReadPgsLine(code, &at, width, &painted, &fits,
                                           [used](int, std::uint32_t, std::uint8_t entry) { (*used)[entry] = true; });
        if (painted < width) (*used)[0] = true;  // the rest of the line is entry 0
        // Any end other than a proper line end stops the scan: the remaining lines would decode as
        // entry 0.
        if (end != PgsLineEnd::Line) {
            if (line + 1 < height) (*used)[0] = true;  // and so are the lines after it
            return false;
        }
    }
    // True only when every line ended properly, nothing overran, and the code was used to its last
    // byte.
    return fits && at == code.size();
}

// An object being joined from its segments, and when complete its size and
// code. A code that arrives in one segment is read where the stream's bytes
// hold it; one split over several is joined. A set that first shows the
// object checks the code and keeps a copy that every set showing it shares.
struct EpochObject {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t declared = 0;  // run-length bytes the first segment announced
    std::size_t parts = 0;       // the segments that brought code
    std::span<const std::uint8_t> firstPart;  // in the stream's bytes
    std::vector<std::uint8_t> joined;         // the parts joined, once there are two
    std::size_t received = 0;                 // run-length bytes so far
    bool complete = false;
    std::uint64_t reserved = 0;  // decoded bytes counted against the epoch's buffer
    std::shared_ptr<const PgsObjectCode> kept;
    bool fits = true;  // the code fills the object's lines exactly
    EntrySet used{};   // the entries the decoded object holds

    // With one part the code is a view into the stream's bytes, so those bytes must outlive this
    // object until Keep copies them.
    std::span<const std::uint8_t> Code() const { return parts > 1 ? std::span<const std::uint8_t>(joined) : firstPart; }

    // The first part is only referenced; copying starts when a second part arrives, and then the
    // first part is copied in ahead of it.
    void Add(std::span<const std::uint8_t> part) {
        if (parts == 0) {
            firstPart = part;
        } else {
            if (parts == 1) joined.assign(firstPart.begin(), firstPart.end());
            joined.insert(joined.end(), part.begin(), part.end());
        }
        ++parts;
        received += part.size();
    }
};

// What stays in force from one display set to the next within an epoch.
struct Epoch {
    // Keyed by palette id. Each palette holds every entry, and only the entries that palette
    // segments name are overwritten, so colours carry over between sets until the epoch ends.
    std::map<std::uint8_t, std::array<PgsPaletteEntry, PgsPaletteSize>> palettes;
    // Which entries of each palette some palette segment of the epoch has set. Keys are added
    // together with `palettes`.
    std::map<std::uint8_t, EntrySet> defined;
    // Keyed by object id. ParseObject creates an entry for any id it sees, including continuation
    // parts that have no first part.
    std::map<std::uint16_t, EpochObject> objects;
    std::uint64_t objectBytes = 0;  // decoded, of the objects in force
};

struct ReadState {
    PgsStream* stream = nullptr;
    Epoch epoch;
    bool inSet = false;
    // Problems are reported at this offset. BuildScreen and the end-of-stream check point it at
    // the set's composition segment instead.
    std::uint64_t segmentOffset = 0;
    std::uint64_t objectBytes = 0;       // decoded, of every object defined in the stream
    std::uint64_t objectByteBudget = 0;  // what the stream's size allows of them

    void Problem(std::string text) { stream->problems.push_back(OffsetProblem(segmentOffset, std::move(text))); }
    // Only valid once a set has been started; every caller runs while a set is open.
    PgsDisplaySet& Set() { return stream->sets.back(); }
};

void ParseComposition(PayloadReader payload, ReadState* state) {
    PgsComposition& composition = state->Set().composition;
    if (!payload.Has(CompositionHeadSize)) {
        state->Problem("presentation composition segment too short");
        return;
    }
    composition.width = payload.Word();
    composition.height = payload.Word();
    composition.frameRate = payload.Byte();
    composition.number = payload.Word();
    composition.state = payload.Byte();
    composition.paletteUpdateOnly = (payload.Byte() & PaletteUpdateFlag) != 0;
    composition.paletteId = payload.Byte();
    // Noted but still parsed. ComposePgsScreen later yields an empty screen for such a frame.
    if (composition.width == 0 || composition.height == 0 || composition.width > PgsMaxFrameSide ||
        composition.height > PgsMaxFrameSide) {
        state->Problem(Text("composition %u has a frame of %ux%u pixels, outside what the format allows",
                            composition.number, composition.width, composition.height));
    }
    const int count = payload.Byte();
    for (int i = 0; i < count; ++i) {
        if (!payload.Has(CompositionObjectSize)) {
            state->Problem("presentation composition segment ends inside its object list");
            return;
        }
        PgsCompositionObject object;
        object.objectId = payload.Word();
        object.windowId = payload.Byte();
        const std::uint8_t flags = payload.Byte();
        object.cropped = (flags & CroppedFlag) != 0;
        object.forced = (flags & ForcedFlag) != 0;
        object.x = payload.Word();
        object.y = payload.Word();
        // The crop rectangle is present only when the cropped flag is set. Otherwise the crop
        // fields keep their defaults.
        if (object.cropped) {
            if (!payload.Has(CropSize)) {
                state->Problem("presentation composition segment ends inside a crop rectangle");
                return;
            }
            object.cropX = payload.Word();
            object.cropY = payload.Word();
            object.cropWidth = payload.Word();
            object.cropHeight = payload.Word();
        }
        composition.objects.push_back(object);
    }
}

void ParseWindows(PayloadReader payload, ReadState* state) {
    if (!payload.Has(1)) {
        state->Problem("window segment too short");
        return;
    }
    const int count = payload.Byte();
    for (int i = 0; i < count; ++i) {
        if (!payload.Has(WindowSize)) {
            state->Problem("window segment ends inside its window list");
            return;
        }
        PgsWindow window;
        window.id = payload.Byte();
        window.x = payload.Word();
        window.y = payload.Word();
        window.width = payload.Word();
        window.height = payload.Word();
        state->Set().windows.push_back(window);
    }
}

void ParsePalette(PayloadReader payload, ReadState* state) {
    if (!payload.Has(PaletteHeadSize)) {
        state->Problem("palette segment too short");
        return;
    }
    PgsPaletteDefinition definition;
    definition.id = payload.Byte();
    definition.version = payload.Byte();
    // operator[] creates a zeroed palette and an all-false entry set the first time an id appears.
    auto& entries = state->epoch.palettes[definition.id];
    auto& defined = state->epoch.defined[definition.id];
    // Reads whole five-byte entries while they last. If an id repeats in one segment, the later
    // entry wins in the palette, but both stay in the definition.
    while (payload.Has(PaletteEntrySize)) {
        PgsPaletteEntry entry;
        entry.id = payload.Byte();
        entry.y = payload.Byte();
        entry.cr = payload.Byte();
        entry.cb = payload.Byte();
        entry.alpha = payload.Byte();
        entries[entry.id] = entry;
        defined[entry.id] = true;
        definition.entries.push_back(entry);
    }
    // One to four bytes left over mean a cut entry.
    if (payload.Has(1)) state->Problem("palette segment ends inside an entry");
    state->Set().palettes.push_back(std::move(definition));
}

std::uint64_t ObjectBytes(const EpochObject& object) { return std::uint64_t{object.width} * object.height; }

// Counts a new object's decoded bytes against the epoch's object buffer and
// the stream's budget; false (with the problem noted) when either is spent.
bool Reserve(std::uint16_t id, std::uint64_t bytes, ReadState* state) {
    // Each limit is checked before either counter changes, so a refused object counts against
    // neither.
    if (state->epoch.objectBytes + bytes > PgsMaxEpochObjectBytes) {
        state->Problem(Text("object %u does not fit the epoch's object buffer: %u bytes decoded with the objects in "
                            "force, at most %u",
                            id, state->epoch.objectBytes + bytes, PgsMaxEpochObjectBytes));
        return false;
    }
    // The stream-wide count is never reset at an epoch start, unlike the epoch's.
    if (state->objectBytes + bytes > state->objectByteBudget) {
        state->Problem(Text("object %u takes the stream's decoded objects beyond %u bytes per byte of the stream", id,
                            PgsMaxObjectBytesPerStreamByte));
        return false;
    }
    state->epoch.objectBytes += bytes;
    state->objectBytes += bytes;
    return true;
}

void ParseObject(PayloadReader payload, ReadState* state) {
    if (!payload.Has(ObjectHeadSize)) {
        state->Problem("object segment too short");
        return;
    }
    PgsObjectDefinition definition;
    definition.offset = state->segmentOffset;
    definition.id = payload.Word();
    definition.version = payload.Byte();
    const std::uint8_t sequence = payload.Byte();
    definition.first = (sequence & FirstInSequence) != 0;
    definition.last = (sequence & LastInSequence) != 0;
    // Found or created. A continuation for an unknown id lands on a fresh record with nothing
    // received and nothing declared, which the check below rejects.
    EpochObject& object = state->epoch.objects[definition.id];
    if (definition.first) {
        if (!payload.Has(ObjectFirstHeadSize)) {
            state->Problem("object segment too short for its size fields");
            return;
        }
        definition.dataLength = payload.Triple();
        definition.width = payload.Word();
        definition.height = payload.Word();
        // Releases the previous version's bytes before the record is reset, so redefining an id
        // does not count it twice.
        state->epoch.objectBytes -= object.reserved;  // the new version takes the old one's place
        object = EpochObject{};
        object.width = definition.width;
        object.height = definition.height;
        // A bad size, or a refused reservation below, leaves width 0. BuildScreen then treats the
        // object as undefined, but its data is still read so the segments stay accounted for.
        if (definition.width == 0 || definition.height == 0 || definition.width > PgsMaxObjectSide ||
            definition.height > PgsMaxObjectSide) {
            state->Problem(Text("object %u has a size of %ux%u pixels, outside what the format allows", definition.id,
                                definition.width, definition.height));
            object.width = object.height = 0;
        } else if (Reserve(definition.id, ObjectBytes(object), state)) {
            object.reserved = ObjectBytes(object);
        } else {
            object.width = object.height = 0;
        }
        // With fewer than 4 bytes declared, `declared` stays 0, so any run-length data that
        // follows is reported as excess.
        if (definition.dataLength < ObjectSizeFields) {
            state->Problem(Text("object %u declares %u bytes of data, less than its size fields", definition.id,
                                definition.dataLength));
        } else {
            object.declared = definition.dataLength - ObjectSizeFields;
        }
    } else if (object.complete || (object.received == 0 && object.declared == 0)) {
        state->Problem(Text("object %u goes on without a first part", definition.id));
        state->Set().objects.push_back(definition);
        return;
    }
    const std::span<const std::uint8_t> part = payload.Rest();
    definition.partSize = static_cast<std::uint32_t>(part.size());
    // Room left is declared minus received, clamped at 0. Example: 100 declared, 60 received, a
    // 50-byte part: 50 > 40, so the part is dropped and the object made unusable.
    if (part.size() > object.declared - std::min<std::size_t>(object.declared, object.received)) {
        state->Problem(Text("object %u holds more data than the %u bytes it declared", definition.id, object.declared));
        object.width = object.height = 0;
    } else {
        object.Add(part);
    }
    // First and last can both be set, so a one-segment object completes here too.
    if (definition.last) {
        object.complete = true;
        // A short count is reported only for objects still usable; an unusable one was reported
        // already.
        if (object.received != object.declared && object.width != 0) {
            state->Problem(Text("object %u ends after %u of its declared bytes", definition.id, object.received));
        }
    }
    state->Set().objects.push_back(definition);
}

// Checks the object's code the first time a set shows it and keeps it for
// every set that shows it.
void Keep(EpochObject* object) {
    // Scanned and copied once per definition. A new first segment resets the record and drops
    // `kept`, so a redefined object is scanned again.
    if (object->kept) return;
    object->fits = ScanObject(object->Code(), object->width, object->height, &object->used);
    auto kept = std::make_shared<PgsObjectCode>();
    kept->width = object->width;
    kept->height = object->height;
    // Joined parts are moved. A single part is copied out of the stream's bytes.
    if (object->parts > 1) {
        kept->code = std::move(object->joined);
    } else {
        kept->code.assign(object->firstPart.begin(), object->firstPart.end());
    }
    // The parts are emptied after the copy, but Code() is not called again because `kept` makes
    // Keep return early.
    object->parts = 0;
    object->firstPart = {};
    object->joined = std::vector<std::uint8_t>{};
    object->kept = std::move(kept);
}

// The object as placed by the composition: its code, cropped to its rectangle.
bool ShowObject(const PgsCompositionObject& placed, EpochObject* object, ReadState* state, PgsShownObject* shown) {
    Keep(object);
    if (!object->fits) {
        state->Problem(Text("object %u: its run-length data does not fill its %u lines", placed.objectId, object->height));
    }
    int left = 0, top = 0, width = object->width, height = object->height;
    // The crop is clamped to the object. Example: a 100×50 object cropped at x 90, width 30, keeps
    // columns 90 to 99 (width 10); at x 120 the width is 0 and the object is not shown.
    if (placed.cropped) {
        left = std::min<int>(placed.cropX, width);
        top = std::min<int>(placed.cropY, height);
        width = std::min<int>(placed.cropWidth, width - left);
        height = std::min<int>(placed.cropHeight, height - top);
    }
    shown->objectId = placed.objectId;
    shown->forced = placed.forced;
    shown->x = placed.x;
    shown->y = placed.y;
    shown->width = width;
    shown->height = height;
    shown->cropX = left;
    shown->cropY = top;
    shown->object = object->kept;
    // False when the crop leaves no pixels; the caller then drops the object without further
    // notice.
    return width > 0 && height > 0;
}

// The shown part's rows one after another, decoded a line at a time.
class ShownRows {
public:
    explicit ShownRows(const PgsShownObject& shown)
        : shown_(shown), decoder_(shown.object->code, shown.object->width),
          line_(static_cast<std::size_t>(shown.width)) {
        // Rows above the crop are decoded and thrown away, since the code can only be read from
        // its start.
        for (int row = 0; row < shown.cropY; ++row) decoder_.Skip();
    }
    // The next row of the part: width entries.
    const std::uint8_t* Next() {
        // Decodes the next line, keeping only the columns from cropX up to cropX plus the shown
        // width.
        decoder_.Next(line_.data(), shown_.cropX, shown_.cropX + shown_.width);
        return line_.data();
    }

private:
    const PgsShownObject& shown_;
    PgsLineDecoder decoder_;
    std::vector<std::uint8_t> line_;
};

// Marks in `used` the entries of `candidates` that the shown part holds.
void MarkUsed(const PgsShownObject& shown, const EntrySet& candidates, EntrySet* used) {
    ShownRows rows(shown);
    for (int row = 0; row < shown.height; ++row) {
        const std::uint8_t* entries = rows.Next();
        for (int x = 0; x < shown.width; ++x) {
            // Only candidate entries are recorded; the whole shown part is still decoded.
            if (candidates[entries[x]]) (*used)[entries[x]] = true;
        }
    }
}

// Compared row by row: two different pictures differ within their first lines of text.
bool SamePixels(const PgsShownObject& a, const PgsShownObject& b) {
    // The same code at the same crop origin gives the same pixels; SameScreen has already matched
    // the sizes.
    if (a.object == b.object && a.cropX == b.cropX && a.cropY == b.cropY) return true;
    ShownRows rowsOfA(a);
    ShownRows rowsOfB(b);
    for (int row = 0; row < a.height; ++row) {
        const std::uint8_t* rowOfA = rowsOfA.Next();
        // Stops at the first differing row, so differing pictures are rejected after a few lines.
        if (!std::equal(rowOfA, rowOfA + a.width, rowsOfB.Next())) return false;
    }
    return true;
}

bool SameScreen(const std::vector<PgsShownObject>& a, const std::vector<PgsShownObject>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Objects are compared pairwise in list order, so the same objects listed in another order
        // count as a different screen.
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height ||
            !SamePixels(a[i], b[i]))
            return false;
    }
    return true;
}

// At the end segment: the objects the composition places, and the colours.
void BuildScreen(ReadState* state) {
    PgsDisplaySet& set = state->Set();
    const PgsComposition& composition = set.composition;
    const auto palette = state->epoch.palettes.find(composition.paletteId);
    const auto defined = state->epoch.defined.find(composition.paletteId);
    const EntrySet none{};
    // A palette id never defined in the epoch leaves every entry undefined.
    const EntrySet& isDefined = defined != state->epoch.defined.end() ? defined->second : none;
    EntrySet used{};
    for (const PgsCompositionObject& placed : composition.objects) {
        const auto object = state->epoch.objects.find(placed.objectId);
        // Missing, still being joined, or made unusable by a size, budget or overrun problem.
        if (object == state->epoch.objects.end() || !object->second.complete || object->second.width == 0) {
            // Reported at the set's composition segment rather than at the end segment being
            // handled.
            state->segmentOffset = set.offset;
            state->Problem(Text("composition %u shows object %u, which is not defined", composition.number,
                                placed.objectId));
            continue;
        }
        PgsShownObject shown;
        if (!ShowObject(placed, &object->second, state, &shown)) continue;
        // Only entries the object holds but the palette lacks need the shown part searched.
        EntrySet undefined{};
        bool search = false;
        // `object->second.used` covers the whole object, a superset of the shown part. The costly
        // decode runs only when it holds an entry the palette lacks that no earlier object has
        // already shown.
        for (int entry = 0; entry < PgsPaletteSize; ++entry) {
            undefined[entry] = object->second.used[entry] && !isDefined[entry] && !used[entry];
            search = search || undefined[entry];
        }
        if (search) MarkUsed(shown, undefined, &used);
        set.shown.push_back(std::move(shown));
    }
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        // `palette` is dereferenced only for defined entries, and ParsePalette creates both map
        // keys together. Undefined entries keep the set's default colour.
        if (isDefined[entry]) set.colours[entry] = PgsEntryColour(palette->second[entry], composition.height);
        // Each undefined entry actually shown is recorded once per set.
        if (used[entry] && !isDefined[entry])
            state->stream->undefinedEntries.push_back({set.offset, composition.number, entry});
    }
    const std::size_t count = state->stream->sets.size();
    // Compared with the stream's previous set, whatever epoch it belongs to. The first set is
    // never the same picture.
    set.samePicture = count > 1 && SameScreen(state->stream->sets[count - 2].shown, set.shown);
}

void StartSet(std::uint64_t offset, std::uint32_t pts, std::uint32_t dts, ReadState* state) {
    PgsDisplaySet set;
    set.offset = offset;
    set.pts = pts;
    set.dts = dts;
    state->stream->sets.push_back(std::move(set));
    state->inSet = true;
}

void EndSet(ReadState* state) {
    // Makes a second call harmless, for example a composition that follows an end segment.
    if (!state->inSet) return;
    BuildScreen(state);
    state->inSet = false;
}

}  // namespace

bool LooksLikePgs(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == MarkerP && bytes[1] == MarkerG;
}

PgsStream ReadPgsStream(std::span<const std::uint8_t> bytes) {
    PgsStream stream;
    ReadState state;
    state.stream = &stream;
    // Example: a 1000-byte stream allows one epoch buffer plus 1000 times the per-byte allowance
    // of decoded object bytes over the whole stream.
    state.objectByteBudget = PgsMaxEpochObjectBytes + PgsMaxObjectBytesPerStreamByte * bytes.size();
    std::size_t at = 0;
    while (at < bytes.size()) {
        state.segmentOffset = at;
        // The second marker is checked only when a byte follows. A lone trailing 'P' is left to
        // the truncated-head check.
        if (bytes[at] != MarkerP || (bytes.size() - at > 1 && bytes[at + 1] != MarkerG)) {
            state.Problem("foreign data where a segment should start");
            break;
        }
        if (bytes.size() - at < PgsSegmentHeadSize) {
            state.Problem("truncated segment head");
            break;
        }
        PgsSegment segment;
        segment.offset = at;
        // The head is big-endian: the markers, then pts at 2, dts at 6, type at 10 and payload
        // size at 11 and 12.
        segment.pts = Big32(bytes, at + 2);
        segment.dts = Big32(bytes, at + 6);
        segment.type = bytes[at + 10];
        segment.size = static_cast<std::uint16_t>(bytes[at + 11] << 8 | bytes[at + 12]);
        // Reading stops at the first segment that claims more bytes than remain, since nothing
        // after it can be framed.
        if (bytes.size() - at - PgsSegmentHeadSize < segment.size) {
            state.Problem(Text("truncated segment: %u bytes announced, %u there", segment.size,
                               bytes.size() - at - PgsSegmentHeadSize));
            break;
        }
        // The reader is limited to this segment, so parsers cannot read into the next one.
        const PayloadReader payload{bytes.subspan(at + PgsSegmentHeadSize, segment.size)};
        at += PgsSegmentHeadSize + segment.size;

        if (segment.type == PgsCompositionType) {
            // A composition closes any open set, building its screen, before opening the next.
            EndSet(&state);
            StartSet(segment.offset, segment.pts, segment.dts, &state);
            state.Set().segments.push_back(segment);
            ParseComposition(payload, &state);
            // The epoch is cleared after parsing, since the state is only known then. Palettes,
            // objects and the epoch's byte count go; the stream-wide count stays.
            if (state.Set().composition.state == PgsEpochStart) state.epoch = Epoch{};
            continue;
        }
        // Known segment types before any composition, or after an end segment, are reported
        // differently from unknown types.
        if (!state.inSet) {
            if (segment.type == PgsPaletteType || segment.type == PgsObjectType || segment.type == PgsWindowType ||
                segment.type == PgsEndType) {
                state.Problem("segment outside a display set (no composition before it)");
            } else {
                state.Problem(Text("unknown segment type 0x%02X", segment.type));
            }
            continue;
        }
        state.Set().segments.push_back(segment);
        switch (segment.type) {
            case PgsWindowType: ParseWindows(payload, &state); break;
            case PgsPaletteType: ParsePalette(payload, &state); break;
            case PgsObjectType: ParseObject(payload, &state); break;
            case PgsEndType:
                state.Set().ended = true;
                EndSet(&state);
                break;
            default: state.Problem(Text("unknown segment type 0x%02X", segment.type)); break;
        }
    }
    // An unfinished set still gets its screen built.
    if (state.inSet) {
        state.segmentOffset = stream.sets.back().offset;
        state.Problem("display set without an end segment");
        EndSet(&state);
    }
    return stream;
}

PgsShownPixels DecodeShown(const PgsShownObject& shown, std::vector<std::uint8_t>* buffer) {
    const std::size_t width = static_cast<std::size_t>(shown.width);
    // The buffer is reused across calls. The returned view points into it and is valid until the
    // buffer changes.
    buffer->resize(width * static_cast<std::size_t>(shown.height));
    PgsLineDecoder decoder(shown.object->code, shown.object->width);
    // Rows above the crop are decoded and discarded, as in ShownRows.
    for (int row = 0; row < shown.cropY; ++row) decoder.Skip();
    for (int row = 0; row < shown.height; ++row)
        decoder.Next(buffer->data() + row * width, shown.cropX, shown.cropX + shown.width);
    return PgsShownPixels{shown.width, shown.height, buffer->data(), width};
}

std::vector<std::uint8_t> ShownEntries(const PgsShownObject& shown) {
    std::vector<std::uint8_t> entries;
    // The returned view is dropped; the buffer itself holds the rows.
    DecodeShown(shown, &entries);  // the part's rows, one after the other
    return entries;
}

PgsShownObject ShowWholeObject(int x, int y, int width, int height, std::vector<std::uint8_t> entries) {
    PgsShownObject shown;
    shown.x = x;
    shown.y = y;
    shown.width = width;
    shown.height = height;
    // The whole object is shown: crop stays at 0,0, and the id and forced flag keep their
    // defaults.
    shown.object = std::make_shared<const PgsObjectCode>(
        PgsObjectCode{width, height, EncodePgsObject(entries, width, height)});
    return shown;
}

PgsColour PgsEntryColour(const PgsPaletteEntry& entry, int frameHeight) {
    const YCbCrMatrix matrix = frameHeight > StandardDefinitionLines ? YCbCrMatrix::Bt709 : YCbCrMatrix::Bt601;
    const RgbLevels rgb = LimitedYCbCrToRgb(entry.y, entry.cb, entry.cr, matrix);
    return PgsColour{rgb.red, rgb.green, rgb.blue, entry.alpha};
}

bool DecodePgsObject(std::span<const std::uint8_t> rle, int width, int height, std::vector<std::uint8_t>* pixels) {
    if (width <= 0 || height <= 0) {
        // With a non-positive side, the pixels come out empty and the result is false.
        pixels->assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0);
        return false;
    }
    pixels->resize(static_cast<std::size_t>(width) * height);  // every entry is written below
    PgsLineDecoder decoder(rle, width);
    for (int line = 0; line < height; ++line) decoder.Next(pixels->data() + static_cast<std::size_t>(line) * width);
    return decoder.Fits();
}

std::vector<std::uint8_t> EncodePgsObject(std::span<const std::uint8_t> pixels, int width, int height) {
    std::vector<std::uint8_t> out;
    for (int line = 0; line < height; ++line) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(line) * width;
        int x = 0;
        while (x < width) {
            const std::uint8_t colour = row[x];
            int run = 1;
            while (x + run < width && row[x + run] == colour && run < 0x3FFF) ++run;
            // Non-zero entries in runs of 1 or 2 are written as plain bytes, since a run code
            // costs three. Entry 0 always needs a code, because a 0 byte starts one.
            if (colour != 0 && run <= 2) {
                out.insert(out.end(), static_cast<std::size_t>(run), colour);
            } else {
                out.push_back(0);
                // Runs above 63 take two count bytes flagged 0x40; 0x80 says a colour byte
                // follows. Example: 100 of entry 0 gives 00 40 64; 3 of entry 5 gives 00 83 05.
                const std::uint8_t longRun = run > 0x3F ? 0x40 : 0x00;
                const std::uint8_t withColour = colour != 0 ? 0x80 : 0x00;
                if (longRun) {
                    out.push_back(static_cast<std::uint8_t>(withColour | longRun | (run >> 8)));
                    out.push_back(static_cast<std::uint8_t>(run & 0xFF));
                } else {
                    out.push_back(static_cast<std::uint8_t>(withColour | run));
                }
                if (withColour) out.push_back(colour);
            }
            x += run;
        }
        // Two zero bytes end each line.
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

}  // namespace ostrel
