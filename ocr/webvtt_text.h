// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of WebVTT text: cue times "hh:mm:ss.mmm" and a cue's text line
// with its styles as <i>, <b> and <u> tags, "&", "<" and ">" escaped as
// the format requires.
#pragma once

#include <cstdint>
#include <string>

#include "subrip/styled_text.h"

namespace ostrel::ocr {

// "01:02:03.456"; hours take two digits, or more when they pass 99. A
// negative time is written as 0.
std::string WebVttTime(std::int64_t milliseconds);

// The line's text, escaped, each styled run inside its tags.
std::string WebVttLine(const StyledLine& line);

}  // namespace ostrel::ocr
