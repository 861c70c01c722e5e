// SPDX-License-Identifier: GPL-3.0-or-later
// Standard output kept for one kind of text: what the program would print
// there otherwise goes to standard error instead.
#pragma once

#include <cstdio>

namespace ostrel::platform {

// A stream on the process's standard output as it was; from now on the
// standard output (file descriptor 1, and stdout) writes to standard error.
// Null, with nothing changed, when the descriptors cannot be duplicated.
std::FILE* SetStandardOutputAside();

}  // namespace ostrel::platform
