// SPDX-License-Identifier: GPL-3.0-or-later
// Builds ".sub" bytes for tests pack by pack, as other programs lay them
// out: stuffing in pack and PES headers, packets of other streams, padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::fixture {

using Bytes = std::vector<std::uint8_t>;

// An MPEG-2 pack header with `stuffing` stuffing bytes.
Bytes PackHeader(std::uint64_t scr = 0, int stuffing = 0);

// A private stream 1 PES: `substream`, the PTS when given, `stuffing` 0xFF
// bytes in its header, then `payload`.
Bytes SubPicturePes(std::uint8_t substream, std::optional<std::uint64_t> pts, const Bytes& payload,
                    int stuffing = 0);

// A packet of another stream (`streamId` with a length) holding `size` bytes.
Bytes OtherPacket(std::uint8_t streamId, std::size_t size);

// A padding packet of `totalSize` bytes in all (at least 6).
Bytes PaddingPacket(std::size_t totalSize);

// A 2048-byte pack: a pack header, the packets, then a padding packet to the
// end (or nothing, when the packets fill it exactly).
Bytes Pack(const std::vector<Bytes>& packets, std::uint64_t scr = 0);

// A unit of `size` bytes: its size word, then bytes counting up from `seed`.
Bytes TestUnit(std::size_t size, std::uint8_t seed = 1);

// One unit of a fixture VobSub.
struct FixtureUnit {
    std::size_t stream = 0;      // which of the ids
    std::uint32_t startTime = 0;
    Bytes unit;
};

// A VobSub in the layout the toolkit writes: the index text (720x576, the
// palette 000000, 111111, ... ffffff) and the ".sub", streams named by `ids`
// and numbered 0, 1, ..., the units in the order given.
struct FixtureVobSub {
    std::string index;
    Bytes sub;
};
FixtureVobSub BuildVobSub(const std::vector<std::string>& ids, const std::vector<FixtureUnit>& units);

// The unit of a ".sup" block's bytes (what follows its 10-byte head).
Bytes UnitOfBlock(const Bytes& block);

}  // namespace ostrel::fixture
