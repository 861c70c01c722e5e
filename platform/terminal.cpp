// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal checks of the standard streams.
#include "platform/terminal.h"

#include <unistd.h>

namespace ostrel::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace ostrel::platform
