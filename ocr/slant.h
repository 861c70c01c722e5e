// The slant of a line of text, measured from its strokes: the line's ink is
// sheared by trial angles, and the angle at which the columns of ink are most
// concentrated (upright stems line up) is the slant. Upright text measures
// about 0 degrees, italics about 8 to 20.
#pragma once

#include "ocr/index_picture.h"

namespace ostrel::ocr {

// Degrees by which the strokes lean to the right (negative: to the left).
double MeasureSlant(const InkMask& mask, const PixelBox& line);

// The slant from which a line counts as italic.
constexpr double ItalicSlant = 6.0;

inline bool IsItalicSlant(double degrees) { return degrees >= ItalicSlant; }

}  // namespace ostrel::ocr
