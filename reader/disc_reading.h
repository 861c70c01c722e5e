// SPDX-License-Identifier: GPL-3.0-or-later
// A DVD-Video disc as an input: recognised by its path (a folder holding
// VIDEO_TS, the VIDEO_TS folder, an ".iso" image, a drive) without reading
// it, opened once for all the titles a run reads, each title one part whose
// streams are read as a VobSub's are, its palette and frame size in the
// input's index.
#pragma once

#include "reader/input_probes.h"

namespace ostrel {

bool IsDiscInputProbe(const InputProbe& probe);

extern const InputReading DiscReading;

}  // namespace ostrel
