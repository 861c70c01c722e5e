// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the ".sub" half of a VobSub. The packs are scanned, an index
// is made that names every sub-picture packet found (as a reader's index
// would), and the units are gathered, parsed and their first pictures
// decoded (small ones).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_packs.h"
#include "supkit/vobsub_units.h"

namespace {

using namespace ostrel;

constexpr std::size_t MaxEntries = 64;

// An index with one entry per packet that carries a PTS, in its stream.
VobSubIndex IndexOf(const VobSubPackets& packets) {
    VobSubIndex index;
    index.streams.resize(MaxVobSubStreamIndex + 1);
    for (std::size_t s = 0; s < index.streams.size(); ++s) index.streams[s].index = static_cast<int>(s);
    std::size_t entries = 0;
    for (const VobSubPacket& packet : packets.packets) {
        if (!packet.hasPts || entries == MaxEntries) continue;
        VobSubIndexEntry entry;
        entry.timestamp = TruncatedMillisecondsFromTicks(packet.pts);
        entry.filePosition = packet.packOffset;
        index.streams[packet.substream - VobSubSubstreamBase].entries.push_back(entry);
        ++entries;
    }
    return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input sub(data, size);
    const VobSubPackets packets = ScanVobSubPacks(sub);
    for (const VobSubPacket& packet : packets.packets) {
        fuzz::Require(packet.substream >= VobSubSubstreamBase && packet.substream <= VobSubSubstreamLast &&
                          packet.payloadOffset + packet.payloadSize <= size,
                      "a packet found lies inside the .sub and belongs to a sub-picture stream");
    }
    std::vector<LocatedProblem> problems;
    SubtitleBlock block;
    IndexedBitmap picture;
    for (const VobSubUnitStream& stream : GatherVobSubStreams(IndexOf(packets), sub, &problems)) {
        for (const VobSubStreamUnit& unit : stream.units) {
            ParseSubPictureUnit(unit.bytes, &block);
            if (fuzz::IsSmallPicture(block.headers.front().rect)) DecodeSubPicture(block.headers.front(), &picture);
        }
    }
    return 0;
}
