// SPDX-License-Identifier: GPL-3.0-or-later
// The frame a player shows of a PGS screen, as the tests compare it with
// what ffmpeg's overlay gives: RGB bytes of a plain background with the
// composed screen laid over it.
#pragma once

#include <cstdint>
#include <vector>

#include "supkit/pgs_screen.h"

namespace ostrel::fixture {

// A `width` x `height` RGB frame of `background`, with the screen `set`
// composes laid over it; the background alone when `set` is null.
std::vector<std::uint8_t> FrameShowing(const PgsDisplaySet* set, int width, int height, PgsColour background);

}  // namespace ostrel::fixture
