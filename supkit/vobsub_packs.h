// SPDX-License-Identifier: GPL-3.0-or-later
// The ".sub" half of a VobSub: an MPEG-2 program stream of 2048-byte packs
// that carries sub-picture units in private stream 1.
//
// Pack (2048 bytes):
//   00 00 01 BA  pack header, 14 bytes (+ 0..7 stuffing bytes): SCR, mux rate
//   00 00 01 BD  PES of private stream 1:
//                length (16 bits, bytes after it), 0x81, flags (0x80: PTS),
//                header data length, [PTS, 5 bytes], [stuffing 0xFF ...],
//                substream byte 0x20 + stream number, unit bytes
//   00 00 01 BE  padding packet: length, 0xFF ... (fills the pack)
// Every unit starts a new pack; the first PES of a unit carries its PTS
// (90 kHz), and a unit longer than one pack goes on in PES without PTS in
// the packs that follow. Packs of other streams may lie between them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "supkit/located_problem.h"

namespace ostrel {

constexpr std::size_t VobSubPackSize = 2048;
constexpr std::uint8_t VobSubSubstreamBase = 0x20;
constexpr std::uint8_t VobSubSubstreamLast = 0x3F;

// One sub-picture PES (substream 0x20..0x3F) found in the ".sub".
struct VobSubPacket {
    std::uint64_t packOffset = 0;     // offset of the pack that holds it
    std::uint8_t substream = 0;       // 0x20 + stream number
    bool hasPts = false;
    std::uint64_t pts = 0;            // 33-bit, 90 kHz
    std::uint64_t payloadOffset = 0;  // first byte after the substream byte
    std::uint32_t payloadSize = 0;
};

// The sub-picture packets of a ".sub" in file order, and what was wrong.
struct VobSubPackets {
    std::vector<VobSubPacket> packets;
    std::vector<LocatedProblem> problems;
};

// Walks the ".sub" pack by pack and lists its sub-picture packets. Damage
// (bytes before the first pack, a missing pack header, a packet that runs
// past its pack or the end of the file) is noted, and the walk goes on at
// the next pack header.
VobSubPackets ScanVobSubPacks(std::span<const std::uint8_t> sub);

enum class VobSubUnitStatus {
    Ok,
    PastEnd,        // the filepos lies at or past the end of the ".sub"
    NotOnPack,      // no pack header at the filepos
    NoPacket,       // the pack at the filepos holds no packet of the stream
    Truncated,      // the packets of the stream end before the unit does
    SizeDisagrees,  // the unit's size word and its packets disagree
};

// One unit gathered from its packets.
struct VobSubUnit {
    bool hasPts = false;
    std::uint64_t pts = 0;
    std::vector<std::uint8_t> bytes;  // the unit, from its size word on
};

// Gathers the unit of stream `streamNumber` (substream 0x20 + number) that
// starts in the pack at `filePosition`: its first packet there, then the
// stream's packets in the packs that follow until the unit's size word is
// reached. Ok only when the packets hold exactly that many bytes and no new
// PTS comes first.
VobSubUnitStatus GatherVobSubUnit(std::span<const std::uint8_t> sub, const VobSubPackets& packets,
                                  std::uint64_t filePosition, int streamNumber, VobSubUnit* unit);

// Adds the payload of the next packet of a unit to `unit`; `first` marks
// the unit's first packet, whose PTS becomes the unit's. Ok when the unit's
// size word is reached exactly, Truncated while it needs more bytes,
// SizeDisagrees when a later packet brings a PTS of its own or the bytes
// run past the size word. For walks that meet packets in order (a disc's
// VOBs) as well as GatherVobSubUnit.
VobSubUnitStatus AddVobSubUnitPacket(VobSubUnit* unit, const VobSubPacket& packet,
                                     std::span<const std::uint8_t> payload, bool first);

// What a status means, for a message ("filepos past the end of the .sub").
const char* VobSubUnitStatusText(VobSubUnitStatus status);

// Appends the packs of one unit to `sub` (whole 2048-byte packs, the first
// PES with `pts`) and returns the offset of its first pack.
std::uint64_t AppendVobSubUnit(std::vector<std::uint8_t>* sub, std::span<const std::uint8_t> unit,
                               std::uint64_t pts, int streamNumber);

}  // namespace ostrel
