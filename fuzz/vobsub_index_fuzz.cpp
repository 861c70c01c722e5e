// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the ".idx" half of a VobSub. The text is parsed, written
// back, and its entries are gathered from a small ".sub" made here with the
// toolkit, so that any file position or stream number the text names is
// tried against real packs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_packs.h"
#include "supkit/vobsub_units.h"

namespace {

using namespace ostrel;

// Three units of two streams: a short one, one longer than a pack, and one
// of the second stream.
std::vector<std::uint8_t> MakeSub() {
    std::vector<std::uint8_t> sub;
    const std::vector<std::uint8_t> shortUnit = {0x00, 0x0C, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x01, 0xFF, 0xFF, 0xFF};
    std::vector<std::uint8_t> longUnit(3000, 0x11);
    longUnit[0] = 3000 >> 8, longUnit[1] = 3000 & 0xFF, longUnit[2] = 0x0B, longUnit[3] = 0xB0;
    AppendVobSubUnit(&sub, shortUnit, 90000, 0);
    AppendVobSubUnit(&sub, longUnit, 180000, 0);
    AppendVobSubUnit(&sub, shortUnit, 270000, 1);
    return sub;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> sub = MakeSub();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LooksLikeVobSubIndex(fuzz::Input(data, size));
    VobSubIndex index;
    std::vector<LocatedProblem> indexProblems;
    if (!ParseVobSubIndex(text, &index, &indexProblems)) return 0;
    FormatVobSubIndex(index);
    std::vector<LocatedProblem> problems;
    SubtitleBlock block;
    for (const VobSubUnitStream& stream : GatherVobSubStreams(index, sub, &problems))
        for (const VobSubStreamUnit& unit : stream.units) ParseSubPictureUnit(unit.bytes, &block);
    return 0;
}
