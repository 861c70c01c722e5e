// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of ASS text: the script's head (Script Info with the frame as
// its play size, one Default style: white text with a black outline at the
// bottom centre, sized to the frame; the Events format line), times
// "h:mm:ss.cc", a line's text with its styles as override tags ({\i1} ...
// {\i0}) and the text's colour as {\c&HBBGGRR&}.
#pragma once

#include <cstdint>
#include <string>

#include "subrip/styled_text.h"

namespace ostrel::ocr {

// Everything before the first Dialogue line; CR LF line ends.
std::string AssHead(int playWidth, int playHeight);

// "1:02:03.46": hundredths of a second, rounded to the nearest. A negative
// time is written as 0.
std::string AssTime(std::int64_t milliseconds);

// The line's text, each styled run inside its override tags. Text that
// would read as markup stays text: "{" and "}" are written "\{" and "\}",
// and a backslash that would start an escape (\N, \n, \h) is followed by
// a word joiner (U+2060), which shows nothing.
std::string AssLine(const StyledLine& line);

// "{\c&HBBGGRR&}" for a colour 0xRRGGBB, empty for white (each channel
// 0xF8 or more: the rounding of video colours leaves white a little off).
std::string AssColourTag(std::uint32_t rgb);

}  // namespace ostrel::ocr
