// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the screens that the reading programs share: the banner's
// second line, the usage lines after the first, and the version screen.
#pragma once

#include <string>

namespace ostrel {

// The banner's line after the program's name line.
extern const char BannerNote[];

// The contact lines that begin every version screen, and an empty line.
extern const char ContactLines[];

// The banner: the program's name line, BannerNote and an empty line.
std::string ReaderBanner(const char* nameLine);

// The usage screen of a program that reads ".sup" files: its first line,
// then the input, the options and an empty line.
std::string ReaderUsage(const char* firstLine);

// The version screen: ContactLines, then the release history.
std::string ReaderVersion();

}  // namespace ostrel
