// The picture the recognition engine reads best: the text alone, black on
// white, cut to the text with a white margin, and scaled up twice. A slanted
// line is set upright on the way, which spares the engine the italics it
// reads less well. The lines of a picture are stacked one below the other,
// each set upright by its own slant, so that the engine reads them in one pass.
#pragma once

#include <vector>

#include "ocr/index_picture.h"
#include "ocr/picture_record.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

constexpr int CleanScale = 2;
constexpr int CleanMargin = 12;  // white pixels around the scaled text
// How far a slanted line is set upright before the engine reads it. The
// engine knows italics; fully upright, an italic capital I becomes a bare
// stroke it takes for a small i, while half-way it reads both best.
constexpr double UprightShare = 0.5;

// The ink of `box` scaled by CleanScale, within a margin of CleanMargin, its
// rows shifted so that strokes leaning by `slantDegrees` stand upright.
platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box, double slantDegrees = 0);

// The clean pictures of a picture's bands, one below the other.
struct StackedPicture {
    platform::GreyPicture picture;
    std::vector<int> tops;  // the row where each band's clean picture begins
};

// Stacks the clean pictures of `bands`, each set upright by UprightShare of
// its slant.
StackedPicture StackCleanBands(const InkMask& mask, const std::vector<TextBand>& bands);

}  // namespace ostrel::ocr
