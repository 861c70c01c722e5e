// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the program's standard error goes to a terminal (where a progress
// line that redraws itself makes sense).
#pragma once

namespace ostrel::platform {

bool StandardErrorIsTerminal();

}  // namespace ostrel::platform
