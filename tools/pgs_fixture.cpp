// SPDX-License-Identifier: GPL-3.0-or-later
// Builds PGS segments byte by byte, as the stream's layout gives them.
#include "tools/pgs_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "supkit/big_endian_bytes.h"

namespace ostrel::fixture {
namespace {

Bytes CompositionPayload(const PgsComposition& composition) {
    Bytes out;
    Put16(&out, composition.width);
    Put16(&out, composition.height);
    Put8(&out, composition.frameRate);
    Put16(&out, composition.number);
    Put8(&out, composition.state);
    Put8(&out, composition.paletteUpdateOnly ? 0x80 : 0);
    Put8(&out, composition.paletteId);
    Put8(&out, static_cast<unsigned>(composition.objects.size()));
    for (const PgsCompositionObject& object : composition.objects) {
        Put16(&out, object.objectId);
        Put8(&out, object.windowId);
        Put8(&out, (object.cropped ? 0x80 : 0) | (object.forced ? 0x40 : 0));
        Put16(&out, object.x);
        Put16(&out, object.y);
        if (object.cropped) {
            Put16(&out, object.cropX);
            Put16(&out, object.cropY);
            Put16(&out, object.cropWidth);
            Put16(&out, object.cropHeight);
        }
    }
    return out;
}

Bytes WindowPayload(const std::vector<PgsWindow>& windows) {
    Bytes out;
    Put8(&out, static_cast<unsigned>(windows.size()));
    for (const PgsWindow& window : windows) {
        Put8(&out, window.id);
        Put16(&out, window.x);
        Put16(&out, window.y);
        Put16(&out, window.width);
        Put16(&out, window.height);
    }
    return out;
}

Bytes PalettePayload(std::uint8_t id, const std::vector<PgsPaletteEntry>& entries) {
    Bytes out;
    Put8(&out, id);
    Put8(&out, 0);
    for (const PgsPaletteEntry& entry : entries) {
        for (unsigned value : {entry.id, entry.y, entry.cr, entry.cb, entry.alpha}) Put8(&out, value);
    }
    return out;
}

// The object's segments: the first with the declared length and size, the
// run-length data cut into `parts` pieces.
void AppendObjectSegments(Bytes* out, std::uint32_t pts, const PgsFixtureObject& object) {
    // The whole object is run-length coded once and then cut into pieces, so a cut can fall
    // anywhere in the coded data, even inside one run; a reader has to join the pieces before
    // decoding.
    const Bytes rle = EncodePgsObject(object.pixels, object.width, object.height);
    // A parts count of zero or less is treated as one, so every object gives at least one segment.
    const int parts = std::max(object.parts, 1);
    // The piece size is rounded up so that `parts` pieces cover every byte: 10 coded bytes in 3
    // parts give pieces of 4, covering 0–4, 4–8 and 8–10.
    const std::size_t piece = (rle.size() + parts - 1) / parts;
    for (int part = 0; part < parts; ++part) {
        Bytes payload;
        Put16(&payload, object.id);
        Put8(&payload, 0);
        // The first piece carries 0x80 and the last carries 0x40, so a single piece carries 0xC0.
        Put8(&payload, (part == 0 ? 0x80 : 0) | (part == parts - 1 ? 0x40 : 0));
        if (part == 0) {
            // The declared length counts the four bytes of width and height as well as the data,
            // so 100 coded bytes are declared as 104. This length is written only in the first
            // piece.
            Put24(&payload, static_cast<unsigned>(rle.size() + 4));
            Put16(&payload, object.width);
            Put16(&payload, object.height);
        }
        // Both ends are clamped to the data's size, so surplus parts become empty segments rather
        // than reading past the end: 2 bytes in 5 parts give pieces 0–1 and 1–2, then three empty
        // ones.
        const std::size_t from = std::min(rle.size(), piece * part);
        const std::size_t to = std::min(rle.size(), from + piece);
        payload.insert(payload.end(), rle.begin() + from, rle.begin() + to);
        const Bytes segment = PgsSegmentBytes(PgsObjectType, pts, payload);
        out->insert(out->end(), segment.begin(), segment.end());
    }
}

void Append(Bytes* out, const Bytes& more) { out->insert(out->end(), more.begin(), more.end()); }

}  // namespace

// The head is 13 bytes: "PG", the pts, a 32-bit zero, the type byte and the payload's length in 16
// bits.
Bytes PgsSegmentBytes(std::uint8_t type, std::uint32_t pts, const Bytes& payload) {
    Bytes out{'P', 'G'};
    Put32(&out, pts);
    Put32(&out, 0);
    Put8(&out, type);
    Put16(&out, static_cast<unsigned>(payload.size()));
    Append(&out, payload);
    return out;
}

// The composition segment is always written. The window and palette segments are written only when
// they have entries, and the palette segment takes its id from composition.paletteId, so the two
// always agree. Leaving `end` false gives a set that is not closed.
Bytes BuildPgsSet(const PgsFixtureSet& set) {
    Bytes out = PgsSegmentBytes(PgsCompositionType, set.pts, CompositionPayload(set.composition));
    if (!set.windows.empty()) Append(&out, PgsSegmentBytes(PgsWindowType, set.pts, WindowPayload(set.windows)));
    if (!set.palette.empty())
        Append(&out, PgsSegmentBytes(PgsPaletteType, set.pts, PalettePayload(set.composition.paletteId, set.palette)));
    for (const PgsFixtureObject& object : set.objects) AppendObjectSegments(&out, set.pts, object);
    if (set.end) Append(&out, PgsSegmentBytes(PgsEndType, set.pts, {}));
    return out;
}

Bytes BuildPgs(const std::vector<PgsFixtureSet>& sets) {
    Bytes out;
    for (const PgsFixtureSet& set : sets) Append(&out, BuildPgsSet(set));
    return out;
}

// Maps grey 0..255 onto video levels 16..235, rounded to the nearest: level 0 gives 16, level 128
// gives 16 + 28159/255 = 126, and level 255 gives 235.
PgsPaletteEntry GreyEntry(std::uint8_t id, std::uint8_t level, std::uint8_t alpha) {
    const auto y = static_cast<std::uint8_t>(16 + (level * 219 + 127) / 255);
    return PgsPaletteEntry{id, y, 128, 128, alpha};
}

// Pixels are stored row by row with row 0 at the top. When a side is 1 or 2 pixels long, every
// pixel is on the frame and gets `edge`.
std::vector<std::uint8_t> FramedPixels(int width, int height, std::uint8_t fill, std::uint8_t edge) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, fill);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                pixels[static_cast<std::size_t>(y) * width + x] = edge;
        }
    }
    return pixels;
}

// Each stroke is clipped to the picture, and overlapping strokes simply merge into one text area.
std::vector<std::uint8_t> StrokedPixels(int width, int height, const std::vector<PgsStroke>& strokes, int edgeWidth,
                                        const PgsInk& ink) {
    const auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    std::vector<bool> text(static_cast<std::size_t>(width) * height, false);
    for (const PgsStroke& stroke : strokes) {
        for (int y = std::max(stroke.y, 0); y < std::min(stroke.y + stroke.height, height); ++y) {
            for (int x = std::max(stroke.x, 0); x < std::min(stroke.x + stroke.width, width); ++x) text[at(x, y)] = true;
        }
    }
    // Distance (in the larger of the two axes) to the nearest text pixel, up to edgeWidth + 1.
    const int reach = edgeWidth + 1;
    // Every distance starts at reach + 1, which stands for "farther than the rim". Each text pixel
    // then lowers the Chebyshev distance of every picture pixel within `reach` of it.
    std::vector<int> distance(text.size(), reach + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!text[at(x, y)]) continue;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    distance[at(nx, ny)] = std::min(distance[at(nx, ny)], std::max(std::abs(dx), std::abs(dy)));
                }
            }
        }
    }
    // Pixels with distance reach + 1 match none of the cases below and stay clear.
    std::vector<std::uint8_t> pixels(text.size(), ink.clear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int d = distance[at(x, y)];
            std::uint8_t& pixel = pixels[at(x, y)];
            // A text pixel counts as outermost when it lies on the picture's border or has a
            // non-text pixel to its left, right, top or bottom. The border tests come first so
            // that the neighbour lookups never leave the picture.
            if (d == 0) {
                const bool outermost = x == 0 || y == 0 || x == width - 1 || y == height - 1 || !text[at(x - 1, y)] ||
                                       !text[at(x + 1, y)] || !text[at(x, y - 1)] || !text[at(x, y + 1)];
                pixel = outermost ? ink.blend : ink.text;
            } else if (d <= edgeWidth) {
                pixel = ink.edge;
            } else if (d == edgeWidth + 1) {
                pixel = ink.rim;
            }
        }
    }
    return pixels;
}

// A letter is 0.6 × size wide and advances by 0.7 × size. For example, size 30 and stroke 4 give
// letters 18 wide, advancing by 21, with the middle bar 13 below the top.
std::vector<PgsStroke> LetterStrokes(int letters, int size, int stroke, int x, int y) {
    std::vector<PgsStroke> strokes;
    const int width = size * 6 / 10;
    const int middle = (size - stroke) / 2;
    for (int i = 0; i < letters; ++i) {
        // The product is computed before dividing, so positions do not pile up rounding: with size
        // 25, letter 3 starts at x + 52.
        const int left = x + i * size * 7 / 10;
        const PgsStroke leftBar{left, y, stroke, size};
        const PgsStroke rightBar{left + width - stroke, y, stroke, size};
        const PgsStroke top{left, y, width, stroke};
        const PgsStroke centre{left, y + middle, width, stroke};
        const PgsStroke bottom{left, y + size - stroke, width, stroke};
        // The stem is centred in the letter; for T it sits under the top bar.
        const PgsStroke stem{left + (width - stroke) / 2, y, stroke, size};
        switch (i % 5) {
            case 0: strokes.insert(strokes.end(), {leftBar, rightBar, centre}); break;  // H
            case 1: strokes.insert(strokes.end(), {leftBar, bottom}); break;            // L
            case 2: strokes.insert(strokes.end(), {top, stem}); break;                  // T
            case 3: strokes.insert(strokes.end(), {leftBar, top, centre, bottom}); break;  // E
            default: strokes.insert(strokes.end(), {leftBar, rightBar, bottom}); break;    // U
        }
    }
    return strokes;
}

// Only the id, position and forced flag are set; every other field keeps the record's defaults.
PgsCompositionObject Placed(std::uint16_t id, int x, int y, bool forced) {
    PgsCompositionObject placed;
    placed.objectId = id;
    placed.x = static_cast<std::uint16_t>(x);
    placed.y = static_cast<std::uint16_t>(y);
    placed.forced = forced;
    return placed;
}

// The set has no objects, windows or palette, so its composition places nothing. Because `end`
// keeps its default, the set still closes with an end segment.
PgsFixtureSet ClearingSet(std::uint32_t pts, int width, int height) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = static_cast<std::uint16_t>(width);
    set.composition.height = static_cast<std::uint16_t>(height);
    return set;
}

// The clear entry is fully transparent, and the rim is black at alpha 96, below half of 255.
std::vector<PgsPaletteEntry> InkPalette(const PgsInk& ink) {
    return {GreyEntry(ink.clear, 0, 0), GreyEntry(ink.text, 255, 255), GreyEntry(ink.edge, 0, 255),
            GreyEntry(ink.blend, 128, 255), GreyEntry(ink.rim, 0, 96)};
}

}  // namespace ostrel::fixture
