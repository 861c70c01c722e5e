// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub's module: a ".sup" becomes a VobSub (".idx" and ".sub"), and
// a VobSub becomes one ".sup" per stream; every unit passes through as it
// is, to the 90 kHz tick. A PGS ".sup" becomes a VobSub (or with "-sup" a
// DVD ".sup") of its pictures scaled to the index's frame and reduced to
// four colours, under the palette chosen for the stream.
#pragma once

#include "frontend/command_line.h"

namespace ostrel {

// FileHandler of OstrelVobSub. A VobSub index (recognised by its first line)
// with its ".sub" beside it gives "<name>.sup", or "<name>.<id>.sup" per
// stream when it has several; any other input is read as a ".sup" and gives
// "<name>.idx" and "<name>.sub"; a PGS stream (recognised by its marker)
// gives them too, its pictures on the "size:" frame (720x576 unless given)
// and the index with the stream's palette unless "palette:" gives one, or
// with "sup" "<name>.dvd.sup". Never Failed: an input that cannot be read,
// damage in it, or an output that cannot be written is a Problem, and the
// good units are still converted.
FileOutcome ConvertVobSub(const OptionList& options, const char* fullPath, OutputGate* gate);

}  // namespace ostrel
