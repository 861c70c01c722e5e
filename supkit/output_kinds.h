// SPDX-License-Identifier: GPL-3.0-or-later
// What an existing file at an output's name holds, where that matters to
// the output gate: a file that is not what a program writes there (a PGS
// stream where a DVD stream goes, a frame-numbered text ".sub" where a
// VobSub's packs go) is kept, and the output takes another name. Each
// function returns what the file holds ("a PGS stream"), or empty when it
// is what goes there (or is empty, or cannot be read).
#pragma once

#include <string>

namespace ostrel {

// Where a DVD sub-picture stream (".sup" of blocks) goes.
std::string ForeignToDvdStream(const std::string& path);

// Where a Blu-ray PGS stream (".sup" of segments) goes.
std::string ForeignToPgsStream(const std::string& path);

// Where a text file goes (a log, a page).
std::string ForeignToText(const std::string& path);

// Where a picture goes (a bitmap or PNG file).
std::string ForeignToPicture(const std::string& path);

// Where a VobSub's ".sub" of packs goes.
std::string ForeignToVobSubPacks(const std::string& path);

}  // namespace ostrel
