// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitles drawn as Blu-ray discs carry them, for tests of reading PGS
// text: lines in a font of the caller's engine, antialiased white text
// with a dark edge around it, in a 1080p (or any) frame, one display set to
// show each subtitle and one to clear it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_surface.h"
#include "tools/pgs_fixture.h"

namespace ostrel::fixture {

// How the text is drawn.
struct PgsTextStyle {
    std::string face = "DejaVu Sans";
    int emPixels = 54;      // em height in frame pixels
    int weight = 0;         // 700 for bold
    bool italic = false;
    int edgePixels = 3;     // width of the dark edge
};

// One subtitle: its lines (UTF-8), when it shows and for how long (90 kHz),
// and where.
struct PgsTextSubtitle {
    std::vector<std::string> lines;
    std::uint32_t startTicks = 0;
    std::uint32_t durationTicks = 0;
    bool onTop = false;
    bool forced = false;
};

// The palette the drawn objects use: entries 1 to 17 the text's coverage
// over the edge (black to white, opaque), 18 to 34 the edge's own coverage
// (black, alpha rising); entry 0 transparent.
std::vector<PgsPaletteEntry> PgsTextPalette();

// The lines drawn centred into one object, with a margin around the edge.
// An object of no pixels when the font cannot be opened from `fonts`.
PgsFixtureObject RenderPgsText(platform::FontEngine* fonts, const std::vector<std::string>& lines,
                               const PgsTextStyle& style, std::uint16_t id);

// The stream: for each subtitle an epoch start that shows its object
// centred 60 pixels above the bottom of the frame (or below its top), and
// a set that clears the screen when it ends.
Bytes PgsTextStream(platform::FontEngine* fonts, const std::vector<PgsTextSubtitle>& subtitles,
                    const PgsTextStyle& style, int frameWidth = 1920, int frameHeight = 1080);

}  // namespace ostrel::fixture
