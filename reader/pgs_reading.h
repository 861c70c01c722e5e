// SPDX-License-Identifier: GPL-3.0-or-later
// A Blu-ray PGS ".sup" as an input: recognised by its segment marker "PG",
// read whole when opened (its damage noted then, with byte offsets), one
// stream whose units are the blocks pgs_input.h makes of its pictures on the
// frame the reading program chose before the first unit.
#pragma once

#include "reader/input_probes.h"

namespace ostrel {

bool IsPgsSupProbe(const InputProbe& probe);

extern const InputReading PgsSupReading;

// The next block made of the PGS pictures in `input->pgs` (its one stream):
// a PGS ".sup"'s, or a video file's PGS or DVB track's.
bool ReadPgsUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block);

}  // namespace ostrel
