// SPDX-License-Identifier: GPL-3.0-or-later
// Blu-ray presentation graphics (PGS) screens made into DVD sub-pictures:
// scaled onto the DVD frame, reduced to the four colour indices of a
// sub-picture, with one 16-colour palette for the whole stream. The
// conversion to a DVD stream and the export of pictures both take their
// pictures from here, so that what is exported encodes into what is converted.
//
// Scaling. A screen (the objects a display set shows over its frame of
// composition.width x composition.height pixels) is mapped onto the whole DVD
// frame: x by 720 / width, y by the DVD height / height, so an HD frame
// becomes an anamorphic frame for a 16:9 display. Each DVD pixel is the area
// average of the source pixels under it (a box filter; a source pixel cut by
// its border counts with the part inside), taken over premultiplied colour:
// a thin stroke keeps its weight as partial coverage instead of falling
// between samples.
//
// Colour reduction. Index 0 is the background (transparent), 1 the edge,
// 2 one antialiasing level, 3 the text: the roles the encoder's renderer
// gives them (background 0, contour 1, text 3), so the encoder's default
// palette word 0x3210 fits a reduced picture. The text and edge colours are
// found in each screen's own pixels, whatever palette entries carry them:
// the most common opaque colour, and the colour furthest from it weighted by
// how often it is used. Of the two, the text is the one its partner encloses
// (its pixels lie beside transparent pixels less often) and, when both lie
// there alike, the lighter one. A screen with one colour only is all text.
// A DVD pixel whose alpha is below one half is background. Otherwise its
// colour's place on the line from the edge colour (0) to the text colour (1)
// gives edge below 1/4, text from 3/4 and the antialiasing level between,
// whose colour lies halfway. (That place is linear in premultiplied colour,
// so the filter averages alpha and alpha times place directly: up to
// rounding, what averaging red, green, blue and alpha first would give.)
//
// Stream palette. Entry 0 is black, the background's (always shown with
// alpha 0). Each picture has a colour triple (edge, antialiasing, text);
// the triples are counted over the stream, near-equal ones (every colour
// within a few levels) taken as one, and the five most common, most common
// first, take entries 1-3, 4-6, ..., 13-15 as edge, antialiasing, text. A
// picture of the first triple has the palette word 0x3210. A picture whose
// triple did not get entries uses, for each of its colours, the nearest
// entry of 1 to 15. Unused entries stay black.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "supkit/pgs_stream.h"

namespace ostrel {

// The DVD frame pictures are scaled to.
struct DvdFrame {
    int width = 720;
    int height = 576;
};
constexpr DvdFrame DvdFrame576{720, 576};
constexpr DvdFrame DvdFrame480{720, 480};

// The colour indices of a reduced picture.
constexpr std::uint8_t DvdBackgroundIndex = 0;
constexpr std::uint8_t DvdEdgeIndex = 1;
constexpr std::uint8_t DvdAntialiasIndex = 2;
constexpr std::uint8_t DvdTextIndex = 3;
constexpr int DvdIndexCount = 4;
constexpr int DvdPaletteSize = 16;
// Colour triples that get palette entries of their own: 1 + 5 * 3 = 16.
constexpr int DvdPaletteTriples = 5;

// A rectangle in the DVD frame: left, top, and size in pixels.
struct DvdArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const DvdArea&) const = default;
};

// A colour of a reduced picture: red, green, blue 0 to 255, and the DVD
// contrast value 0 (transparent) to 15 (opaque).
struct DvdColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    bool operator==(const DvdColour&) const = default;
};

// One DVD sub-picture made from a PGS screen.
struct DvdPicture {
    std::size_t set = 0;     // the display set (index into PgsStream::sets) that puts it on screen
    std::uint32_t pts = 0;   // when it is shown, 90 kHz
    std::optional<std::uint32_t> end;  // when a later set clears or replaces it; none when the stream ends first
    bool forced = false;     // one of its objects is forced
    DvdArea area;            // the display rectangle: the union of the objects' places
    std::vector<DvdArea> positions;  // each visible object's place, topmost first
    std::vector<std::uint8_t> indices;  // area.width * area.height indices 0 to 3, row 0 at the top
    std::array<DvdColour, DvdIndexCount> colours{};  // the colour of each index
    std::uint16_t paletteWord = 0x3210;  // palette entry of index 3 in bits 15-12 down to index 0 in bits 3-0
    std::uint16_t alphaWord = 0;         // contrast of each index, in the same order

    std::uint8_t At(int x, int y) const { return indices[static_cast<std::size_t>(y) * area.width + x]; }
};

// A whole stream's pictures and the palette their words point into.
struct DvdSubPictures {
    std::array<std::uint32_t, DvdPaletteSize> palette{};  // 0xRRGGBB
    std::vector<DvdPicture> pictures;
};

// Where a rectangle of a `frameWidth` x `frameHeight` frame lies in the DVD
// frame: the DVD pixels it touches, cut to the frame (empty when outside).
DvdArea ScaleToDvd(int x, int y, int width, int height, int frameWidth, int frameHeight, DvdFrame frame);

// The screen of one display set as a DVD picture under its own colours:
// pts, forced flag, area, positions, indices, colours, alpha word and the
// palette word 0x3210 (entries 1 to 3 holding its edge, antialiasing and
// text). No picture when nothing on the screen is visible, or when its frame
// is empty or larger than PgsMaxFrameSide a side (the reader reports those).
std::optional<DvdPicture> ReducePgsScreen(const PgsDisplaySet& set, DvdFrame frame);

// Every picture of the stream, in order: a picture starts at a set that
// shows something new and ends at the first later set that clears or
// replaces it. Sets that show the same picture again (palette changes,
// repeats) make no picture of their own; a picture faded in or out by
// palette changes lasts while it is visible and takes the colours of the set
// where it is most opaque. The palette is chosen as the head says and every
// picture's palette word points into it. No file I/O.
DvdSubPictures ReduceForDvd(const PgsStream& stream, DvdFrame frame);

// Chooses the stream palette for the pictures and sets each one's palette
// word (the rule is in the head). Their colours and alpha words are kept.
std::array<std::uint32_t, DvdPaletteSize> AssignDvdPalette(std::vector<DvdPicture>* pictures);

}  // namespace ostrel
