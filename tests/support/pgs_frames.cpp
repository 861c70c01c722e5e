// SPDX-License-Identifier: GPL-3.0-or-later
// The frame a player shows of a PGS screen.
#include "support/pgs_frames.h"

namespace ostrel::fixture {

std::vector<std::uint8_t> FrameShowing(const PgsDisplaySet* set, int width, int height, PgsColour background) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3);
    // Every pixel starts as the background, which is all the frame holds when `set` is null.
    for (std::size_t at = 0; at < frame.size(); at += 3) {
        frame[at] = background.red;
        frame[at + 1] = background.green;
        frame[at + 2] = background.blue;
    }
    if (set == nullptr) return frame;
    const PgsScreen screen = ComposePgsScreen(*set);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            // Each screen pixel is blended over the background, not over what the frame already
            // holds.
            const PgsColour shown = OverColour(screen.At(x, y), background);
            // Places the screen at its own offset: in a frame 1920 wide, screen pixel (0, 0) at
            // screen.x = 100, screen.y = 50 starts at byte (50 * 1920 + 100) * 3 = 288300. The
            // screen must lie inside the frame.
            std::uint8_t* pixel = &frame[(static_cast<std::size_t>(screen.y + y) * width + screen.x + x) * 3];
            pixel[0] = shown.red;
            pixel[1] = shown.green;
            pixel[2] = shown.blue;
        }
    }
    return frame;
}

}  // namespace ostrel::fixture
