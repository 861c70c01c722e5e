// SPDX-License-Identifier: GPL-3.0-or-later
// "-hi:drop": the text for the hearing impaired taken out of the entries,
// after recognition and before any format is written.
//
//   sound descriptions   [door slams]  (laughing)  also over two lines
//   speaker labels       JOHN:  - MARY ANN: ...  an all-capitals name and a
//                        colon at the start of a line, after a dialogue dash
//   lyrics               a line with ♪ or ♫ stays whole, text and all
//
// A line left empty (or a lone dialogue dash) is dropped, and an entry left
// without lines too; the writers number the entries that remain.
#pragma once

#include <string>
#include <vector>

#include "subrip/subrip_entry.h"

namespace ostrel::ocr {

// Takes the hearing-impaired text out of the entry's lines, keeping the
// styles of what stays. False when no line is left.
bool DropHearingImpaired(SubRipEntry* entry);

// The rule on plain lines, for the tests: what stays of them.
std::vector<std::string> DropHearingImpairedLines(const std::vector<std::string>& lines);

}  // namespace ostrel::ocr
