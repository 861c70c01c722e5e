// SPDX-License-Identifier: GPL-3.0-or-later
// One entry of a SubRip file as the reader gives it and the writer takes it.
//
// In the file an entry is a number line, a timing line "start --> end", one
// or more text lines and a blank line. In the text, <i> </i>, <b> </b>,
// <u> </u> and <s> </s> (and {\i1} {\i0} and their like) switch a style on
// and off, also across line breaks; {\an7}, {\an8} or {\an9} at the start
// of the entry places it at the top of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "subrip/styled_text.h"
#include "subrip/subrip_time.h"

namespace ostrel {

struct SubRipEntry {
    std::int32_t timingLine = 0;  // 1-based line of the timing line in the file (0: not from a file)
    SubRipTiming timing;
    bool onTop = false;            // {\an7}, {\an8} or {\an9}
    std::vector<StyledLine> lines; // UTF-8
    // The text's colour, 0xRRGGBB, when a recogniser knows it; SubRip text
    // does not carry it (other formats of the recogniser's output do).
    std::optional<std::uint32_t> colour;
};

}  // namespace ostrel
