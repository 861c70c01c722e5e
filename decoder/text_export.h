// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode's module: subtitle source text (one line per block naming a
// bitmap file) from each stream of a ".sup" file or a VobSub, with
// "-bitmap" the bitmap files too. A PGS ".sup" gives a line and a bitmap per
// picture shown, reduced to four colours on the 720x576 DVD frame as its
// conversion to DVD reduces it.
#pragma once

#include <string>

#include "frontend/command_line.h"

namespace ostrel {

// FileHandler of OstrelDecode: writes the text beside `fullPath` (or where
// -o: or -d: says) through the gate, which keeps an older text and takes
// the next free name (.01.txt, .02.txt ...); the bitmaps take the text's
// name. A file that cannot be read, bytes of it that are not blocks, or a
// text or bitmap that cannot be written is a Problem.
FileOutcome DecodeToText(const OptionList& options, const char* fullPath, OutputGate* gate);

}  // namespace ostrel
