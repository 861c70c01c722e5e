// SPDX-License-Identifier: GPL-3.0-or-later
// The slant of a line of text, measured from its strokes: the line's ink is
// sheared by trial angles, and the angle at which the columns of ink are most
// concentrated (upright stems line up) is the slant. Upright text measures
// about 0 degrees, italics about 8 to 20.
#pragma once

#include "ocr/index_picture.h"

namespace ostrel::ocr {

// Degrees by which the strokes lean to the right (negative: to the left).
double MeasureSlant(const InkMask& mask, const PixelBox& line);

// The slant of a word, which has too few strokes for the line's measure (a
// "v" or "w" lines its diagonals up at their own angle): each piece of ink
// is sheared by trial angles, and the angle at which the pieces are
// narrowest in all is the slant. Stems and serifs narrow at their slant,
// round letters and diagonals hardly change.
struct WordSlant {
    double degrees = 0;   // the italic angle at which the pieces are narrowest; 0 when none narrows them
    double evidence = 0;  // how much narrower than upright they are there (a share, up to 1); negative:
                          // how much wider they become at the italic angles, so the word is upright
};
WordSlant MeasureWordSlant(const InkMask& mask, const PixelBox& box);

// The slant from which a line counts as italic.
constexpr double ItalicSlant = 6.0;

inline bool IsItalicSlant(double degrees) { return degrees >= ItalicSlant; }

}  // namespace ostrel::ocr
