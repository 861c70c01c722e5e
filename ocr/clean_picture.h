// The picture the recognition engine reads best: the text alone, black on
// white, cut to the text with a white margin, and scaled up twice.
#pragma once

#include "ocr/index_picture.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

constexpr int CleanScale = 2;
constexpr int CleanMargin = 12;  // white pixels around the scaled text

// The ink of `box` scaled by CleanScale, within a margin of CleanMargin.
platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box);

}  // namespace ostrel::ocr
