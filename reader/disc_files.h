// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a DVD-Video disc given alone, where the disc is wanted: an
// .IFO (its tables) and a .VOB (an MPEG program stream of the disc's video),
// recognised by their first bytes and refused with a message that asks for
// the disc's folder.
#pragma once

#include <string>

#include "reader/input_probes.h"

namespace ostrel {

// True for a file that begins as a disc's .IFO does: "DVDVIDEO-VTS" (a
// title set's tables) or "DVDVIDEO-VMG" (the disc's own).
bool IsDvdIfoProbe(const InputProbe& probe);

// True for a disc's .VOB given alone: an MPEG program stream (as a VobSub's
// ".sub" also is) without an index of the same name beside it, named
// ".VOB", or, unless named ".sub", whose first pack carries a system header
// (a disc's navigation pack; a VobSub's first pack carries its subtitle).
bool IsLoneDvdVobProbe(const InputProbe& probe);

// `"<path>" is part of a DVD-Video disc: give the disc's folder (the one
// holding VIDEO_TS)`.
std::string DiscFileRefusal(const std::string& path);

}  // namespace ostrel
