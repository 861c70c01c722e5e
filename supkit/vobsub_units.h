// SPDX-License-Identifier: GPL-3.0-or-later
// A VobSub as streams of sub-picture units with their times: gathered from
// an index and the bytes of its ".sub", and laid out into them.
//
// A unit's time is the PTS of its first packet plus the delay lines in force.
// When the unit has no PTS, or its PTS is more than 1 ms away from the
// index's timestamp (a ".sub" whose clock restarts, as after a cell change
// on a disc), the index's time is taken: it is what players show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "supkit/frame_time.h"
#include "supkit/located_problem.h"
#include "supkit/vobsub_index.h"

namespace ostrel {

// One unit of a stream, ready to become a ".sup" block.
struct VobSubStreamUnit {
    std::uint32_t startTime = 0;       // 90 kHz ticks
    std::uint32_t spare = 0;           // the ".sup" spare bytes the index kept
    std::uint64_t filePosition = 0;    // its first pack in the ".sub"
    int lineNumber = 0;                // its timestamp line in the index
    std::vector<std::uint8_t> bytes;   // the unit from its size word on
};

struct VobSubUnitStream {
    std::string id;
    int index = 0;
    std::vector<VobSubStreamUnit> units;  // the good units, in index order
};

// Every unit of every stream of `index`, gathered from `sub`. Each bad
// index line, each damaged place in the ".sub" and each unit that cannot be
// gathered (with its reason) is noted: a place in the ".sub" by its offset,
// an index line or a unit by its line in the index. The good units are all
// returned.
std::vector<VobSubUnitStream> GatherVobSubStreams(const VobSubIndex& index, std::span<const std::uint8_t> sub,
                                                  std::vector<LocatedProblem>* problems);

// A VobSub being written: the index and the bytes of the ".sub".
struct VobSubOutput {
    VobSubIndex index;
    std::vector<std::uint8_t> sub;  // the ".sub"'s packs not yet written out
    std::uint64_t subWritten = 0;   // bytes of the ".sub" before them, written out already
};

// Appends a unit to stream `stream` of `output` (an element of
// output->index.streams): its packs go to the end of the ".sub", and an
// index entry with its time (milliseconds, rounded down) and spare bytes.
void AddVobSubUnit(VobSubOutput* output, std::size_t stream, std::span<const std::uint8_t> unit,
                   std::uint32_t startTime, std::uint32_t spare);

}  // namespace ostrel
