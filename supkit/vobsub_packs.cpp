// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the packs of a VobSub ".sub".
#include "supkit/vobsub_packs.h"

#include <algorithm>
#include <cstdio>

namespace ostrel {
namespace {

constexpr std::uint8_t PackStartId = 0xBA;
constexpr std::uint8_t ProgramEndId = 0xB9;
// Every id from this one up is a packet with a 16-bit length after its start code; TakePack
// refuses lower ids other than program end.
constexpr std::uint8_t FirstPacketId = 0xBB;  // system header; every id from here has a length
constexpr std::uint8_t PrivateStream1Id = 0xBD;
constexpr std::uint8_t PaddingId = 0xBE;
constexpr std::size_t StartCodeSize = 4;       // 00 00 01 id
constexpr std::size_t PacketHeadSize = 6;      // start code and 16-bit length
// The last of these bytes holds, in its low three bits, how many stuffing bytes follow.
constexpr std::size_t PackHeaderSize = 14;     // MPEG-2 pack header without stuffing
constexpr std::size_t PesFlagsSize = 3;        // 0x81, flags, header data length
constexpr std::size_t PtsSize = 5;
constexpr std::size_t SubstreamByteSize = 1;
constexpr std::uint8_t PackMarkerMask = 0xC0;
constexpr std::uint8_t Mpeg2PackMarker = 0x40; // '01' at the top of the SCR's first byte
constexpr std::uint8_t Mpeg2PesMarker = 0x80;  // '10' at the top of the byte after the length
constexpr std::uint8_t PesOriginal = 0x81;     // '10', not scrambled, original
constexpr std::uint8_t PtsFlag = 0x80;
constexpr std::uint8_t PackStuffingMask = 0x07;
constexpr std::uint8_t StuffingByte = 0xFF;
constexpr std::uint32_t DvdMuxRate = 25200;    // units of 50 bytes/s: 10.08 Mbit/s
constexpr std::uint64_t ThirtyThreeBits = (std::uint64_t{1} << 33) - 1;
constexpr std::size_t UnitSizeWordSize = 2;

std::uint16_t Big16(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool StartCodeAt(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    // Requires all four bytes to be present, so callers may read the id at at + 3 once this holds.
    return at + StartCodeSize <= bytes.size() && bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1;
}

bool PackStartAt(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return StartCodeAt(bytes, at) && bytes[at + 3] == PackStartId;
}

// Offset of the next pack start code at or after `from`; the size when none.
std::uint64_t FindPackStart(std::span<const std::uint8_t> bytes, std::uint64_t from) {
    static constexpr std::uint8_t Code[] = {0, 0, 1, PackStartId};
    // A `from` at or past the end returns the size without searching.
    if (from >= bytes.size()) return bytes.size();
    const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                   std::begin(Code), std::end(Code));
    return static_cast<std::uint64_t>(found - bytes.begin());
}

// '0010' or '0011' PTS[32..30] 1, PTS[29..15] 1, PTS[14..0] 1.
std::uint64_t DecodeTimeStamp(std::span<const std::uint8_t> b, std::uint64_t at) {
    // The shifts drop the marker bits: three bits of the first byte, then 8, 7, 8 and 7 bits of
    // the others give the 33-bit value.
    return (std::uint64_t{b[at]} >> 1 & 0x07) << 30 | std::uint64_t{b[at + 1]} << 22 |
           (std::uint64_t{b[at + 2]} >> 1) << 15 | std::uint64_t{b[at + 3]} << 7 | b[at + 4] >> 1;
}

std::string OffsetText(std::uint64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}

// Walks one ".sub" and fills VobSubPackets.
struct PackScanner {
    // The whole ".sub"; packets are appended in file order, so `packets` is sorted by packOffset,
    // as GatherVobSubUnit's binary search needs.
    std::span<const std::uint8_t> sub;
    VobSubPackets* out = nullptr;

    void Problem(std::uint64_t offset, const std::string& text) const {
        out->problems.push_back(OffsetProblem(offset, text + " at offset " + OffsetText(offset)));
    }

    // A private stream 1 packet from `at` to `end`, inside the pack at `pack`.
    void TakePrivatePacket(std::uint64_t pack, std::uint64_t at, std::uint64_t end) const {
        const std::uint64_t flags = at + PacketHeadSize;
        // end is at least flags because the length word cannot be negative, so the subtraction
        // never wraps.
        if (end - flags < PesFlagsSize || (sub[flags] & PackMarkerMask) != Mpeg2PesMarker)
            return Problem(at, "PES header not understood");
        const std::uint64_t headerData = flags + PesFlagsSize;
        // The header data length skips the PTS and any stuffing, so the first payload byte is the
        // substream id.
        const std::uint64_t payload = headerData + sub[flags + 2];
        const bool hasPts = (sub[flags + 1] & PtsFlag) != 0;
        // A PTS flag needs at least five header data bytes, and the payload must hold the
        // substream byte.
        if (payload >= end || (hasPts && sub[flags + 2] < PtsSize))
            return Problem(at, "PES header runs past its packet");
        const std::uint8_t substream = sub[payload];
        // Private stream 1 packets of other substreams are skipped without a problem.
        if (substream < VobSubSubstreamBase || substream > VobSubSubstreamLast) return;
        VobSubPacket packet;
        packet.packOffset = pack;
        packet.substream = substream;
        packet.hasPts = hasPts;
        packet.pts = hasPts ? DecodeTimeStamp(sub, headerData) : 0;
        packet.payloadOffset = payload + SubstreamByteSize;
        packet.payloadSize = static_cast<std::uint32_t>(end - packet.payloadOffset);
        out->packets.push_back(packet);
    }

    // The packets of the pack at `pack`, up to its 2048th byte.
    void TakePack(std::uint64_t pack) const {
        if (pack + PackHeaderSize > sub.size()) return Problem(pack, "the .sub ends inside a pack header");
        if ((sub[pack + StartCodeSize] & PackMarkerMask) != Mpeg2PackMarker)
            return Problem(pack, "pack header not MPEG-2");
        const std::uint64_t limit = pack + VobSubPackSize;
        // The first packet follows the 14-byte header and its zero to seven stuffing bytes.
        std::uint64_t at = pack + PackHeaderSize + (sub[pack + PackHeaderSize - 1] & PackStuffingMask);
        while (at < limit && at < sub.size()) {
            if (!StartCodeAt(sub, at) || sub[at + 3] < FirstPacketId) {
                // A program end code ends the pack quietly; any other non-packet ends it with a
                // problem, and the rest of the pack is not read.
                if (StartCodeAt(sub, at) && sub[at + 3] == ProgramEndId) return;
                return Problem(at, "no packet where one should start");
            }
            if (at + PacketHeadSize > sub.size()) return Problem(at, "the .sub ends inside a packet");
            // The length word counts the bytes after the six-byte head.
            const std::uint64_t end = at + PacketHeadSize + Big16(sub, at + StartCodeSize);
            if (end > limit) return Problem(at, "PES length runs past its pack");
            if (end > sub.size()) return Problem(at, "the .sub ends inside a packet");
            if (sub[at + 3] == PrivateStream1Id) TakePrivatePacket(pack, at, end);
            at = end;
        }
        // Only reached short of the limit when the file ends first; a pack filled exactly to its
        // limit is complete.
        if (at < limit) Problem(at, "the .sub ends inside a pack");
    }

    void Run() const {
        // Bytes before the first pack are reported once, or, in a non-empty file without any pack,
        // the lack of one.
        std::uint64_t pack = FindPackStart(sub, 0);
        if (pack != 0) Problem(0, pack < sub.size() ? "bytes before the first pack" : "no pack header");
        while (pack < sub.size()) {
            TakePack(pack);
            // Packs are expected back to back; after a gap the search resumes one byte past the
            // expected start, and later packs are stepped from the pack found there.
            const std::uint64_t next = pack + VobSubPackSize;
            if (next >= sub.size()) break;
            if (PackStartAt(sub, next)) {
                pack = next;
                continue;
            }
            Problem(next, "no pack header");
            pack = FindPackStart(sub, next + 1);
        }
    }
};

void AppendByte(std::vector<std::uint8_t>* out, std::uint32_t value) {
    out->push_back(static_cast<std::uint8_t>(value));
}

void AppendBig16(std::vector<std::uint8_t>* out, std::uint32_t value) {
    AppendByte(out, value >> 8);
    AppendByte(out, value);
}

void AppendStartCode(std::vector<std::uint8_t>* out, std::uint8_t id) {
    out->insert(out->end(), {0, 0, 1, id});
}

// MPEG-2 pack header: '01' SCR base with markers, SCR extension 0, mux rate, no stuffing.
void AppendPackHeader(std::vector<std::uint8_t>* out, std::uint64_t scr) {
    AppendStartCode(out, PackStartId);
    // SCR[32..30] go to bits 5..3 and SCR[29..28] to bits 1..0, with a marker bit between them.
    AppendByte(out, Mpeg2PackMarker | (scr >> 27 & 0x38) | 0x04 | (scr >> 28 & 0x03));
    AppendByte(out, scr >> 20);
    AppendByte(out, (scr >> 12 & 0xF8) | 0x04 | (scr >> 13 & 0x03));
    AppendByte(out, scr >> 5);
    AppendByte(out, (scr << 3 & 0xF8) | 0x04);
    AppendByte(out, 0x01);
    AppendByte(out, DvdMuxRate >> 14);
    AppendByte(out, DvdMuxRate >> 6);
    AppendByte(out, (DvdMuxRate << 2 & 0xFC) | 0x03);
    AppendByte(out, 0xF8);  // reserved bits, no pack stuffing
}

// '0010' PTS[32..30] 1, PTS[29..22], PTS[21..15] 1, PTS[14..7], PTS[6..0] 1.
void AppendTimeStamp(std::vector<std::uint8_t>* out, std::uint64_t pts) {
    // 0x21 is the '0010' prefix and a marker; PTS[32..30] go to bits 3..1, the layout
    // DecodeTimeStamp reads.
    AppendByte(out, 0x21 | (pts >> 29 & 0x0E));
    AppendByte(out, pts >> 22);
    AppendByte(out, (pts >> 14 & 0xFE) | 0x01);
    AppendByte(out, pts >> 7);
    AppendByte(out, (pts << 1 & 0xFE) | 0x01);
}

// One pack holding `data`: the pack header, the PES (with the PTS when
// `first`), then stuffing in the PES header when fewer bytes are left than a
// padding packet takes, else a padding packet.
void AppendUnitPack(std::vector<std::uint8_t>* out, std::span<const std::uint8_t> data, std::uint64_t pts,
                    bool first, std::uint8_t substream) {
    const std::size_t timeStamp = first ? PtsSize : 0;
    // For a 2048-byte pack, 2019 data bytes fit with the PTS and 2024 without; `data` must fit
    // this room, as AppendVobSubUnit ensures.
    const std::size_t room =
        VobSubPackSize - PackHeaderSize - PacketHeadSize - PesFlagsSize - timeStamp - SubstreamByteSize;
    const std::size_t left = room - data.size();
    // A padding packet needs its six-byte head, so fewer spare bytes go into the PES header as
    // 0xFF stuffing: 2016 data bytes in a first pack leave 3 stuffing bytes, 100 bytes leave a
    // 1919-byte padding packet.
    const std::size_t stuffing = left < PacketHeadSize ? left : 0;
    const std::size_t padding = left - stuffing;

    // The PTS doubles as the pack's SCR.
    AppendPackHeader(out, pts);
    AppendStartCode(out, PrivateStream1Id);
    AppendBig16(out, static_cast<std::uint32_t>(PesFlagsSize + timeStamp + stuffing + SubstreamByteSize +
                                                data.size()));
    AppendByte(out, PesOriginal);
    AppendByte(out, first ? PtsFlag : 0);
    // The header data length covers the PTS and the stuffing, which is how TakePrivatePacket finds
    // the substream byte.
    AppendByte(out, static_cast<std::uint32_t>(timeStamp + stuffing));
    if (first) AppendTimeStamp(out, pts);
    out->insert(out->end(), stuffing, StuffingByte);
    AppendByte(out, substream);
    out->insert(out->end(), data.begin(), data.end());
    if (padding == 0) return;
    AppendStartCode(out, PaddingId);
    // The padding length excludes its own six-byte head, so the pack ends exactly at its full
    // size.
    AppendBig16(out, static_cast<std::uint32_t>(padding - PacketHeadSize));
    out->insert(out->end(), padding - PacketHeadSize, StuffingByte);
}

}  // namespace

VobSubPackets ScanVobSubPacks(std::span<const std::uint8_t> sub) {
    VobSubPackets result;
    PackScanner scanner{sub, &result};
    scanner.Run();
    return result;
}

VobSubUnitStatus GatherVobSubUnit(std::span<const std::uint8_t> sub, const VobSubPackets& packets,
                                  std::uint64_t filePosition, int streamNumber, VobSubUnit* unit) {
    if (unit == nullptr) return VobSubUnitStatus::NoPacket;
    *unit = VobSubUnit{};
    // A position past the end or off a pack start fails before the packet list is searched.
    if (filePosition >= sub.size()) return VobSubUnitStatus::PastEnd;
    if (!PackStartAt(sub, filePosition)) return VobSubUnitStatus::NotOnPack;
    const auto substream = static_cast<std::uint8_t>(VobSubSubstreamBase + streamNumber);
    const std::vector<VobSubPacket>& list = packets.packets;
    // lower_bound finds the first packet of the pack at filePosition; packets of other streams in
    // that pack are stepped over.
    auto it = std::lower_bound(list.begin(), list.end(), filePosition,
                               [](const VobSubPacket& p, std::uint64_t at) { return p.packOffset < at; });
    while (it != list.end() && it->packOffset == filePosition && it->substream != substream) ++it;
    // The unit must begin in the very pack the index names.
    if (it == list.end() || it->packOffset != filePosition) return VobSubUnitStatus::NoPacket;

    for (auto packet = it; packet != list.end(); ++packet) {
        // Later packets of other streams, interleaved between the unit's packs, are skipped.
        if (packet->substream != substream) continue;
        const VobSubUnitStatus status =
            AddVobSubUnitPacket(unit, *packet, sub.subspan(packet->payloadOffset, packet->payloadSize), packet == it);
        // Truncated here only means more bytes are needed; any other status ends the unit.
        if (status != VobSubUnitStatus::Truncated) return status;
    }
    return VobSubUnitStatus::Truncated;
}

VobSubUnitStatus AddVobSubUnitPacket(VobSubUnit* unit, const VobSubPacket& packet,
                                     std::span<const std::uint8_t> payload, bool first) {
    if (first) {
        unit->hasPts = packet.hasPts;
        unit->pts = packet.pts;
    } else if (packet.hasPts) {
        // A later packet with its own PTS is taken as the start of another unit before this one is
        // complete.
        return VobSubUnitStatus::SizeDisagrees;
    }
    unit->bytes.insert(unit->bytes.end(), payload.begin(), payload.end());
    // The size word is the unit's first two bytes, big-endian, and counts itself; with 256 and 200
    // bytes gathered the result is Truncated, after 56 more Ok, after 60 more SizeDisagrees.
    if (unit->bytes.size() < UnitSizeWordSize) return VobSubUnitStatus::Truncated;
    const std::size_t size = Big16(unit->bytes, 0);
    unit->bytes.reserve(size);
    if (unit->bytes.size() == size) return VobSubUnitStatus::Ok;
    // A size word below two is always exceeded, so such a unit reports SizeDisagrees.
    if (unit->bytes.size() > size) return VobSubUnitStatus::SizeDisagrees;
    return VobSubUnitStatus::Truncated;
}

const char* VobSubUnitStatusText(VobSubUnitStatus status) {
    switch (status) {
        case VobSubUnitStatus::Ok: return "unit read";
        case VobSubUnitStatus::PastEnd: return "filepos past the end of the .sub";
        case VobSubUnitStatus::NotOnPack: return "filepos not on a pack";
        case VobSubUnitStatus::NoPacket: return "no packet of the stream in the pack at filepos";
        case VobSubUnitStatus::Truncated: return "the unit's packets end before the unit does";
        case VobSubUnitStatus::SizeDisagrees: return "the unit's size word disagrees with its packets";
    }
    return "unit not read";
}

std::uint64_t AppendVobSubUnit(std::vector<std::uint8_t>* sub, std::span<const std::uint8_t> unit,
                               std::uint64_t pts, int streamNumber) {
    // The unit's first pack begins at the current end, the value an index entry's filepos takes.
    const std::uint64_t filePosition = sub->size();
    const auto substream = static_cast<std::uint8_t>(VobSubSubstreamBase + streamNumber);
    // Kept to 33 bits, the width of both the PTS and the SCR fields.
    pts &= ThirtyThreeBits;
    bool first = true;
    std::size_t done = 0;
    // The do-while gives even an empty unit one pack; a 3000-byte unit takes 2019 bytes in the
    // first pack and 981 in the second.
    do {
        const std::size_t room = VobSubPackSize - PackHeaderSize - PacketHeadSize - PesFlagsSize -
                                 (first ? PtsSize : 0) - SubstreamByteSize;
        const std::size_t take = std::min(room, unit.size() - done);
        // Each pack is written at full size, so the next one starts on a pack boundary.
        AppendUnitPack(sub, unit.subspan(done, take), pts, first, substream);
        done += take;
        first = false;
    } while (done < unit.size());
    return filePosition;
}

}  // namespace ostrel
