// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's console texts: banner, usage, help and version screens.
#pragma once

#include <string>

namespace ostrel {

// The name of the encoder's profile file, as the texts show it.
constexpr char EncoderProfileFileName[] = "OstrelEncode.ini";

// The banner: name, version and role, one more line, an empty line.
std::string EncoderBanner();

// The usage screen.
std::string EncoderUsage();

// What the help screen adds after the usage: the source format, the
// commands and their predefined values.
std::string EncoderHelp();

// The version screen: contact lines and the release history.
std::string EncoderVersion();

}  // namespace ostrel
