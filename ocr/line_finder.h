// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the lines of text in a picture's ink: bands of rows that hold ink,
// separated by rows that hold none. A band much lower than the tallest one
// (the dots and accents above a line, a stray speck) joins its nearest
// neighbour.
#pragma once

#include <vector>

#include "ocr/index_picture.h"

namespace ostrel::ocr {

// The boxes of the ink of each line, top to bottom, within `area` (the whole
// mask when empty).
std::vector<PixelBox> FindTextLines(const InkMask& mask, PixelBox area = {});

}  // namespace ostrel::ocr
