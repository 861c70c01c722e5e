// SPDX-License-Identifier: GPL-3.0-or-later
// A VobSub index as an input: recognised by its first line whatever its
// name, read with the ".sub" of the same name beside it into one stream per
// "id:" line, every stream's good units gathered when it is opened. An index
// with no streams, and a stream without units, hold nothing to write: they
// are failures, and such a stream is left out.
#pragma once

#include <cstddef>

#include "reader/input_probes.h"

namespace ostrel {

bool IsVobSubIndexProbe(const InputProbe& probe);

extern const InputReading VobSubReading;

// The next of the units gathered in `input->units` for `stream`: a VobSub's,
// or a disc's, which are kept the same way.
bool ReadGatheredUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block);

}  // namespace ostrel
