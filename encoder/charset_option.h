// SPDX-License-Identifier: GPL-3.0-or-later
// The "-charset:" option: the code page a SubRip file that is not UTF-8 is
// read in, as a number ("1250") or a name ("cp1250", "windows-1250").
#pragma once

#include <string>

namespace ostrel {

// The Windows code page the option's value names, or 0 when it names none
// that the encoder can read.
int CodePageOfCharsetOption(const std::string& value);

// How a code page is named in messages: "Windows-1252", "code page 932".
std::string CodePageDisplayName(int codePage);

}  // namespace ostrel
