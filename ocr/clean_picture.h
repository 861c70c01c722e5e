// SPDX-License-Identifier: GPL-3.0-or-later
// The picture the recognition engine reads best: the text alone, black on
// white, cut to the text with a white margin, and scaled up twice smoothly
// (the engine learnt from antialiased text: the edges of a hard-edged
// picture scaled by repeating pixels read worse). Renderers that draw an
// outline leave wide gaps between the letters of the text layer alone,
// which the engine takes for spaces or, worse, in which it loses the real
// spaces; those gaps are narrowed to the usual spacing of type. A slanted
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
// The gap between letters, as a share of the line's height, that type
// usually has; measured on outlined text of several faces and sizes.
constexpr double LetterGapShare = 0.08;

// The ink of `box` scaled by CleanScale, within a margin of CleanMargin, its
// rows shifted so that strokes leaning by `slantDegrees` stand upright.
platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box, double slantDegrees = 0);

// Narrows the gaps (runs of white columns between ink) of one line's clean
// picture whose usual gap is wider than LetterGapShare of `textHeight`
// (the line's height in the picture's pixels). For each column left, the
// column it was before.
std::vector<int> TightenSpacing(platform::GreyPicture* picture, int textHeight);

// The clean pictures of a picture's bands, one below the other.
struct StackedBand {
    int top = 0;                  // the row where the band's clean picture begins
    std::vector<double> sourceX;  // for each column of it, the picture's x on the band's middle row
};
struct StackedPicture {
    platform::GreyPicture picture;
    std::vector<StackedBand> bands;

    // The box of the picture's ink that columns [left, right) of band `band`
    // (its box `bandBox`, set upright by `slantDegrees`) were made from.
    PixelBox SourceBox(std::size_t band, int left, int right, const PixelBox& bandBox, double slantDegrees) const;
};

// Stacks the clean pictures of `bands`, each set upright by UprightShare of
// its slant and its spacing tightened.
StackedPicture StackCleanBands(const InkMask& mask, const std::vector<TextBand>& bands);

}  // namespace ostrel::ocr
