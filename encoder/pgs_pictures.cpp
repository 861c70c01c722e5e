// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the encoder made into PGS objects and palettes.
#include "encoder/pgs_pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/colour_reduction.h"
#include "supkit/video_colour.h"

namespace ostrel {
namespace {

// Shifting a grey level 0..255 right by six gives 0..3; for example, level 200 gives 3 and level
// 63 gives 0.
constexpr int IndexShift = 6;  // a grey level's index: its top two bits
// 15 * 17 = 255, so alpha nibble F is fully opaque and 0 fully transparent.
constexpr int NibbleLevels = 17;

// A picture laid over the frame: its bytes, with its top-left corner at
// (left, top), and what each byte value stands for: its palette entry, and
// whether that entry is visible.
struct EntryCanvas {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* bytes = nullptr;
    // Both tables are indexed by the canvas byte. This lets grey levels and ready palette entries
    // go through the same cutting code.
    std::array<std::uint8_t, 256> entry{};
    std::array<bool, 256> visible{};

    // Rows are packed without padding: row r starts r * width bytes in.
    const std::uint8_t* Row(int row) const { return bytes + static_cast<std::size_t>(row) * width; }
};

// The part of the canvas inside the frame, in canvas coordinates.
struct Span {
    int from = 0;
    int to = 0;  // exclusive
};

// Example: a 100-wide canvas at -5 in a 720 frame gives [5, 100), and one at 700 gives [0, 20).
// The span is empty (from >= to) when the canvas lies wholly outside the frame.
Span Inside(int at, int size, int frame) { return Span{std::max(0, -at), std::min(size, frame - at)}; }

// The object of canvas rows [rowFrom, rowTo) (they hold something visible),
// cut to the columns that do and to the frame's columns.
PgsPictureObject ObjectOf(const EntryCanvas& canvas, Span columns, int rowFrom, int rowTo) {
    // first starts past the right edge and last before the left. Each row scans only the columns
    // not yet covered, so later rows scan less. Every row in range holds a visible pixel, so both
    // end up inside `columns`.
    int first = columns.to;
    int last = columns.from - 1;
    for (int row = rowFrom; row < rowTo; ++row) {
        const std::uint8_t* line = canvas.Row(row);
        for (int column = columns.from; column < first; ++column) {
            if (canvas.visible[line[column]]) {
                first = column;
                break;
            }
        }
        for (int column = columns.to - 1; column > last; --column) {
            if (canvas.visible[line[column]]) {
                last = column;
                break;
            }
        }
    }
    // The object's position is in frame coordinates: the canvas corner plus the cut.
    PgsPictureObject object;
    object.x = canvas.left + first;
    object.y = canvas.top + rowFrom;
    object.width = last - first + 1;
    object.height = rowTo - rowFrom;
    object.pixels.resize(static_cast<std::size_t>(object.width) * object.height);
    std::uint8_t* out = object.pixels.data();
    for (int row = rowFrom; row < rowTo; ++row) {
        const std::uint8_t* line = canvas.Row(row);
        // Bytes are copied through `entry`, which is where grey levels become palette indices.
        for (int column = first; column <= last; ++column) *out++ = canvas.entry[line[column]];
    }
    return object;
}

// True when the row holds a visible pixel within `columns`. Most rows of a
// drawn subtitle are all 0, which is mostly invisible: such bytes are
// passed eight at a time.
bool RowVisible(const EntryCanvas& canvas, Span columns, int row) {
    const std::uint8_t* line = canvas.Row(row) + columns.from;
    const std::size_t count = static_cast<std::size_t>(columns.to - columns.from);
    std::size_t at = 0;
    while (at < count) {
        // Skipping whole words is only sound when byte 0 is invisible; otherwise every byte is
        // tested on its own.
        if (!canvas.visible[0]) {
            for (std::uint64_t word = 0; at + sizeof word <= count; at += sizeof word) {
                std::memcpy(&word, line + at, sizeof word);
                // A nonzero word stops the skip. The byte test below then walks through it, and
                // the outer loop may resume skipping after it.
                if (word != 0) break;
            }
            // All whole words were zero and no tail bytes remain.
            if (at >= count) break;
        }
        if (canvas.visible[line[at]]) return true;
        ++at;
    }
    return false;
}

// At most two objects: the rows holding something visible, split at the
// widest band of empty rows between them.
std::vector<PgsPictureObject> ObjectsOf(const EntryCanvas& canvas, int frameWidth, int frameHeight) {
    const Span columns = Inside(canvas.left, canvas.width, frameWidth);
    const Span rows = Inside(canvas.top, canvas.height, frameHeight);
    // No part of the canvas falls inside the frame.
    if (columns.from >= columns.to || rows.from >= rows.to) return {};
    // Indexed by canvas row; rows outside the frame stay 0.
    std::vector<std::uint8_t> rowVisible(static_cast<std::size_t>(canvas.height), 0);
    int first = -1;
    int last = -1;
    for (int row = rows.from; row < rows.to; ++row) {
        if (!RowVisible(canvas, columns, row)) continue;
        rowVisible[static_cast<std::size_t>(row)] = 1;
        if (first < 0) first = row;
        last = row;
    }
    // Without any visible row there are no objects at all.
    if (first < 0) return {};
    int gapFrom = 0;
    int gapTo = 0;
    // Gaps are searched only between the first and last visible rows, so leading and trailing
    // empty rows never count.
    for (int row = first; row <= last;) {
        if (rowVisible[static_cast<std::size_t>(row)] != 0) {
            ++row;
            continue;
        }
        int end = row;
        while (rowVisible[static_cast<std::size_t>(end)] == 0) ++end;
        // The strict comparison keeps the upper gap on ties. Example: visible rows 10–20 and
        // 401–440 with rows 21–400 empty give the gap [21, 401). The objects are then rows [10,
        // 21) and [401, 441).
        if (end - row > gapTo - gapFrom) {
            gapFrom = row;
            gapTo = end;
        }
        row = end;
    }
    // With no empty row between first and last, the picture is one object.
    if (gapTo == gapFrom) return {ObjectOf(canvas, columns, first, last + 1)};
    return {ObjectOf(canvas, columns, first, gapFrom), ObjectOf(canvas, columns, gapTo, last + 1)};
}

bool ParseNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must be the number, so "1920 " and "12px" fail.
    return end != nullptr && *end == '\0';
}

}  // namespace

bool ParsePgsSize(const std::string& value, int* width, int* height) {
    const std::size_t x = value.find_first_of("xX");
    if (x == std::string::npos) return false;
    double w = 0;
    double h = 0;
    if (!ParseNumber(value.substr(0, x), &w) || !ParseNumber(value.substr(x + 1), &h)) return false;
    // Both parts must be whole numbers that name a frame IsBluRayFrame accepts. "1920.0x1080"
    // passes and "1920.5x1080" fails.
    if (!IsBluRayFrame(static_cast<int>(w), static_cast<int>(h)) || w != static_cast<int>(w) ||
        h != static_cast<int>(h))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

std::string PgsSizeOptionProblem(const std::string& value) {
    int width = 0;
    int height = 0;
    if (ParsePgsSize(value, &width, &height)) return {};
    return "takes a Blu-ray frame: 1920x1080, 1280x720, 720x480 or 720x576";
}

std::string PgsRateOptionProblem(const std::string& value) {
    double rate = 0;
    // A rate is usable when PgsFrameRateCode gives it a nonzero code.
    if (ParseNumber(value, &rate) && PgsFrameRateCode(rate) != 0) return {};
    return "takes a Blu-ray frame rate: 23.976, 24, 25, 29.97, 50 or 59.94";
}

std::vector<PgsColour> DvdIndexColours(std::uint16_t palette, std::uint16_t alpha) {
    // Colour numbers 0 and 1 both map to black.
    constexpr std::uint8_t Levels[] = {0, 0, 128, 255};
    std::vector<PgsColour> colours;
    for (int index = 0; index < 4; ++index) {
        // Each index takes its own nibble of the palette word, index 0 the lowest, and only the
        // nibble's low two bits pick the level. With 0x3210, indices 0..3 get 0, 0, 128 and 255.
        const std::uint8_t level = Levels[(palette >> (4 * index)) & 3];
        // With alpha 0xFFF0, index 0 gets opacity 0 and the other three get 255.
        const auto opacity = static_cast<std::uint8_t>(((alpha >> (4 * index)) & 0xF) * NibbleLevels);
        colours.push_back(PgsColour{level, level, level, opacity});
    }
    return colours;
}

PgsPicture PgsPictureOfGrey(const IndexedBitmap& grey, int left, int top, std::uint16_t palette, std::uint16_t alpha,
                            int frameWidth, int frameHeight) {
    PgsPicture picture;
    picture.palette = DvdIndexColours(palette, alpha);
    // When there are too few pixels for the stated size, the picture has a palette but no objects.
    if (grey.pixels.size() < PixelCount(grey.width, grey.height)) return picture;
    EntryCanvas canvas{left, top, grey.width, grey.height, grey.pixels.data(), {}, {}};
    for (int level = 0; level < 256; ++level) {
        const int index = level >> IndexShift;
        canvas.entry[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(index);
        // A grey level is visible when its index's entry has nonzero alpha. With alpha 0xFFF0,
        // every level below 64 is invisible, which lets RowVisible skip zero bytes a word at a
        // time.
        canvas.visible[static_cast<std::size_t>(level)] = picture.palette[static_cast<std::size_t>(index)].alpha != 0;
    }
    picture.objects = ObjectsOf(canvas, frameWidth, frameHeight);
    return picture;
}

void ClearBitmapBackground(RgbaPicture* picture) {
    for (std::size_t at = 0; at + 3 < picture->rgba.size(); at += 4) {
        std::uint8_t* pixel = &picture->rgba[at];
        // Grey levels 0..63 share index 0; their alpha becomes 0 while their RGB is kept.
        if (GreyLevel(pixel[0], pixel[1], pixel[2]) >> IndexShift == 0) pixel[3] = 0;
    }
}

namespace {

// The picture reduced to 254 colours and transparent: every colour the
// quantizer gives with alpha 0 becomes entry 0. False when it cannot.
bool ReducedEntries(const RgbaPicture& source, PgsPicture* picture, std::vector<std::uint8_t>* entries) {
    platform::ReducedColours reduced;
    // One entry fewer than the writer's maximum is asked for, since entry 0 is added here as the
    // transparent one.
    if (!platform::ReduceColours(source.rgba, source.width, source.height, PgsWriterMaxEntries - 1, &reduced))
        return false;
    // Maps the quantizer's index to the PGS entry; a colour skipped for alpha 0 keeps entry 0.
    std::array<std::uint8_t, 256> entryOf{};
    // Replaces whatever palette the exact pass had built.
    picture->palette.assign(1, PgsColour{0, 0, 0, 0});
    for (std::size_t i = 0; i < reduced.palette.size(); ++i) {
        const auto& colour = reduced.palette[i];
        if (colour[3] == 0) continue;  // entry 0
        entryOf[i] = static_cast<std::uint8_t>(picture->palette.size());
        picture->palette.push_back(PgsColour{colour[0], colour[1], colour[2], colour[3]});
    }
    entries->resize(reduced.indices.size());
    // Every pixel is remapped, replacing all the entries the exact pass had filled.
    for (std::size_t i = 0; i < reduced.indices.size(); ++i) (*entries)[i] = entryOf[reduced.indices[i]];
    return true;
}

}  // namespace

PgsPicture PgsPictureOfColours(const RgbaPicture& source, int left, int top, int frameWidth, int frameHeight,
                               std::string* problem) {
    PgsPicture picture;
    // Entry 0 is transparent; every pixel whose alpha is 0 keeps it.
    picture.palette.push_back(PgsColour{0, 0, 0, 0});
    const std::size_t count = PixelCount(source.width, source.height);
    // When there are too few bytes for the stated size, only entry 0 is returned, with no objects
    // and `problem` untouched.
    if (source.rgba.size() < count * 4) return picture;
    std::vector<std::uint8_t> entries(count, 0);
    std::map<std::uint32_t, std::uint8_t> entryOf;
    bool tooMany = false;
    for (std::size_t i = 0; i < count && !tooMany; ++i) {
        const std::uint8_t* pixel = &source.rgba[i * 4];
        if (pixel[3] == 0) continue;  // entry 0
        // RGBA is packed into one key, so two pixels share an entry only when all four channels
        // match.
        const std::uint32_t key = std::uint32_t{pixel[0]} << 24 | std::uint32_t{pixel[1]} << 16 |
                                  std::uint32_t{pixel[2]} << 8 | pixel[3];
        auto found = entryOf.find(key);
        if (found == entryOf.end()) {
            // A new colour arriving once the palette is full ends the exact pass. ReducedEntries
            // then rebuilds the palette and entries from the whole picture.
            if (picture.palette.size() >= static_cast<std::size_t>(PgsWriterMaxEntries)) {
                tooMany = true;
                break;
            }
            found = entryOf.emplace(key, static_cast<std::uint8_t>(picture.palette.size())).first;
            picture.palette.push_back(PgsColour{pixel[0], pixel[1], pixel[2], pixel[3]});
        }
        entries[i] = found->second;
    }
    if (tooMany && !ReducedEntries(source, &picture, &entries)) {
        *problem = "has more than 254 colours, and they cannot be reduced";
        // objects is already empty here, and `problem` carries the reason.
        picture.objects.clear();
        return picture;
    }
    EntryCanvas canvas{left, top, source.width, source.height, entries.data(), {}, {}};
    for (int value = 0; value < 256; ++value) {
        canvas.entry[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(value);
        // The canvas bytes already are entries, so the table is the identity and only entry 0 is
        // invisible.
        canvas.visible[static_cast<std::size_t>(value)] = value != 0;
    }
    picture.objects = ObjectsOf(canvas, frameWidth, frameHeight);
    return picture;
}

}  // namespace ostrel
