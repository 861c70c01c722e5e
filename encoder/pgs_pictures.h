// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's subtitles as pictures of a Blu-ray PGS stream: the frame and
// rate options ("-size:", "-fr:"), the drawn text's four colours as palette
// entries, a PNG picture's own colours, and the picture cut into at most two
// objects (a line at the top and one at the bottom are two objects, each
// only as large as its pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "encoder/bitmap_file.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/pgs_writer.h"

namespace ostrel {

// Checks of the option values: empty when usable.
std::string PgsSizeOptionProblem(const std::string& value);
std::string PgsRateOptionProblem(const std::string& value);

// The frame "-size:WxH" names (a Blu-ray frame); false when it names none.
bool ParsePgsSize(const std::string& value, int* width, int* height);

// The colour of each of the four indices of a grey picture as a DVD stream
// with the palette word `palette` and alpha word `alpha` shows it: colour
// numbers 0 and 1 black, 2 mid-grey, 3 white (and so on in fours), alpha
// nibble n as n * 17.
std::vector<PgsColour> DvdIndexColours(std::uint16_t palette, std::uint16_t alpha);

// The grey picture (the encoder's text, a bitmap) at (left, top) in the
// frame: each pixel's index is its top two bits, its colour DvdIndexColours.
// Pixels outside the frame are cut off. Empty `objects` when nothing visible
// is left.
PgsPicture PgsPictureOfGrey(const IndexedBitmap& grey, int left, int top, std::uint16_t palette, std::uint16_t alpha,
                            int frameWidth, int frameHeight);

// A bitmap has no alpha: its pixels a DVD stream shows as background (grey
// level below 64, colour index 0) become transparent; the others stay opaque.
void ClearBitmapBackground(RgbaPicture* picture);

// The colour picture at (left, top) with its own colours: entry 0 is
// transparent (every pixel of alpha 0), the others the picture's colours in
// the order met. A picture of more than 254 visible colours is reduced to
// 254 (platform/colour_reduction); `problem` says so when that fails.
PgsPicture PgsPictureOfColours(const RgbaPicture& picture, int left, int top, int frameWidth, int frameHeight,
                               std::string* problem);

}  // namespace ostrel
