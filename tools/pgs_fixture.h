// SPDX-License-Identifier: GPL-3.0-or-later
// Writes presentation graphics (PGS) streams for tests: display sets built
// from plain records, segment by segment, so that a test can make every shape
// the format allows (one or two objects, crops, forced objects, palette-only
// sets, objects split over several segments) and damage them on purpose.
#pragma once

#include <cstdint>
#include <vector>

#include "supkit/pgs_stream.h"

namespace ostrel::fixture {

using Bytes = std::vector<std::uint8_t>;

// An object to define: its pixels (palette entries, row 0 at the top) and
// how many segments its data is split over.
struct PgsFixtureObject {
    std::uint16_t id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    int parts = 1;
};

// One display set: the composition, its windows, a palette and objects.
struct PgsFixtureSet {
    std::uint32_t pts = 0;
    PgsComposition composition;
    std::vector<PgsWindow> windows;
    std::vector<PgsPaletteEntry> palette;  // defined as palette composition.paletteId; none when empty
    std::vector<PgsFixtureObject> objects;
    bool end = true;  // close the set with an end segment
};

// Object `id` placed by a composition at (x, y), whole, maybe forced.
PgsCompositionObject Placed(std::uint16_t id, int x, int y, bool forced = false);

// A set that clears the screen of a frame of the given size at `pts`.
PgsFixtureSet ClearingSet(std::uint32_t pts, int width = 1920, int height = 1080);

// One segment: head and payload.
Bytes PgsSegmentBytes(std::uint8_t type, std::uint32_t pts, const Bytes& payload);

// The segments of one set, in the order composition, windows, palette,
// objects, end.
Bytes BuildPgsSet(const PgsFixtureSet& set);

// The sets one after the other.
Bytes BuildPgs(const std::vector<PgsFixtureSet>& sets);

// A video-levels palette entry for a grey level and alpha (Cb = Cr = 128).
PgsPaletteEntry GreyEntry(std::uint8_t id, std::uint8_t level, std::uint8_t alpha);

// A rectangle of `width` x `height` pixels of entry `fill`, with a frame of
// entry `edge` one pixel wide.
std::vector<std::uint8_t> FramedPixels(int width, int height, std::uint8_t fill, std::uint8_t edge);

// The palette entries a drawing of text uses for each of its parts.
struct PgsInk {
    std::uint8_t clear = 0;  // transparent
    std::uint8_t text = 1;
    std::uint8_t edge = 2;
    std::uint8_t blend = 3;  // the text's outermost pixels: halfway to the edge
    std::uint8_t rim = 4;    // one pixel outside the edge: the edge colour, alpha below one half
};

// A solid box of text: left, top, width, height.
struct PgsStroke {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Text drawn as a subtitle renderer draws it: the strokes in text pixels,
// their outermost pixels (beside a non-text pixel) in blend pixels, an edge
// of `edgeWidth` pixels around them, a rim outside the edge, the rest clear.
std::vector<std::uint8_t> StrokedPixels(int width, int height, const std::vector<PgsStroke>& strokes, int edgeWidth,
                                        const PgsInk& ink);

// Letter-like shapes (H, L, T, E, U in turn) for a line of `letters`
// letters `size` pixels high, strokes `stroke` pixels wide, starting at
// (x, y); each letter takes 0.7 * size in width.
std::vector<PgsStroke> LetterStrokes(int letters, int size, int stroke, int x, int y);

// The palette for an ink: white text, black edge, mid-grey blend, all
// opaque; a black rim at alpha 96; clear transparent.
std::vector<PgsPaletteEntry> InkPalette(const PgsInk& ink);

}  // namespace ostrel::fixture
