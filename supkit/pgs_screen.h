// SPDX-License-Identifier: GPL-3.0-or-later
// The screen of a presentation graphics display set as a picture: the
// objects it shows painted in their palette colours, in the order the
// composition lists them (a later object over an earlier one), over a
// transparent background. The picture covers the rectangle that holds every
// shown object, cut to the composition's frame.
#pragma once

#include <vector>

#include "supkit/pgs_stream.h"

namespace ostrel {

// A composed screen: its rectangle in the frame and its pixels.
struct PgsScreen {
    int x = 0;  // top-left corner in the frame
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<PgsColour> pixels;  // width * height, row 0 at the top; alpha not premultiplied

    bool Empty() const { return width <= 0 || height <= 0; }
    const PgsColour& At(int column, int row) const {
        return pixels[static_cast<std::size_t>(row) * width + column];
    }
};

// Composes the screen the set leaves (its `shown` objects under its
// `colours`). Empty when nothing is shown inside the frame, or when the
// frame is empty or larger than PgsMaxFrameSide a side.
PgsScreen ComposePgsScreen(const PgsDisplaySet& set);

// `top` laid over `bottom` (the "over" rule of straight-alpha colours).
PgsColour OverColour(const PgsColour& top, const PgsColour& bottom);

}  // namespace ostrel
