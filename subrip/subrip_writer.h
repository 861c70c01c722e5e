// SPDX-License-Identifier: GPL-3.0-or-later
// Writing SubRip text: entries numbered from 1, each a time line
// "HH:MM:SS,mmm --> HH:MM:SS,mmm" and its text lines, then an empty line.
// Lines end with CR LF; the text is UTF-8 without a byte-order mark. Styled
// runs are wrapped in their tags (<b>, <i>, <u>, <s>), and an entry placed at
// the top of the frame starts with {\an8}.
#pragma once

#include <string>
#include <vector>

#include "subrip/subrip_entry.h"

namespace ostrel {

// The entry with its number, time line, text lines and closing empty line.
// Blank lines are left out, as an empty line would end the entry early.
std::string FormatSubRipEntry(int number, const SubRipEntry& entry);

// The whole file: the entries numbered from 1 (their own numbers are not used).
std::string FormatSubRipFile(const std::vector<SubRipEntry>& entries);

}  // namespace ostrel
