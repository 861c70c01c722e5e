// The picture the recognition engine reads best: the text alone, black on
// white, cut to the text with a white margin, and scaled up twice. A slanted
// line is set upright on the way, which spares the engine the italics it
// reads less well.
#pragma once

#include "ocr/index_picture.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

constexpr int CleanScale = 2;
constexpr int CleanMargin = 12;  // white pixels around the scaled text

// The ink of `box` scaled by CleanScale, within a margin of CleanMargin, its
// rows shifted so that strokes leaning by `slantDegrees` stand upright.
platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box, double slantDegrees = 0);

}  // namespace ostrel::ocr
