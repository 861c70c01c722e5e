// SPDX-License-Identifier: GPL-3.0-or-later
// A ".sup" of DVD sub-picture blocks as an input: recognised by the block
// marker "SP" it begins with, one stream, its blocks read one at a time from
// the file the probe opened (memory does not grow with the file).
#pragma once

#include "reader/input_probes.h"

namespace ostrel {

bool IsDvdSupProbe(const InputProbe& probe);

extern const InputReading SupReading;

}  // namespace ostrel
