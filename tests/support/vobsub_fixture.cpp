// SPDX-License-Identifier: GPL-3.0-or-later
// ".sub" byte fixtures for tests.
#include "support/vobsub_fixture.h"

#include "supkit/vobsub_units.h"

namespace ostrel::fixture {

namespace {

// Pack pads every pack to this size with a padding packet.
constexpr std::size_t PackSize = 2048;
// This is the start code (4 bytes) plus the length word (2 bytes). A packet's length word counts
// only the bytes after these six.
constexpr std::size_t PacketHeadSize = 6;

// The word is written big-endian, and only the low 16 bits of `value` are kept.
void PutWord(Bytes* bytes, std::size_t value) {
    bytes->push_back(static_cast<std::uint8_t>(value >> 8));
    bytes->push_back(static_cast<std::uint8_t>(value));
}

void PutStartCode(Bytes* bytes, std::uint8_t id) { bytes->insert(bytes->end(), {0, 0, 1, id}); }

}  // namespace

// The 33-bit SCR is spread over five bytes between marker bits, with its extension left zero. The
// last header byte carries the stuffing count, followed by that many 0xFF bytes. The header is
// therefore 14 + `stuffing` bytes long.
Bytes PackHeader(std::uint64_t scr, int stuffing) {
    Bytes bytes;
    PutStartCode(&bytes, 0xBA);
    bytes.push_back(static_cast<std::uint8_t>(0x44 | (scr >> 27 & 0x38) | (scr >> 28 & 0x03)));
    bytes.push_back(static_cast<std::uint8_t>(scr >> 20));
    bytes.push_back(static_cast<std::uint8_t>((scr >> 12 & 0xF8) | 0x04 | (scr >> 13 & 0x03)));
    bytes.push_back(static_cast<std::uint8_t>(scr >> 5));
    bytes.push_back(static_cast<std::uint8_t>((scr << 3 & 0xF8) | 0x04));
    bytes.insert(bytes.end(), {0x01, 0x01, 0x89, 0xC3});
    // The count shares this byte with fixed bits, so `stuffing` must fit in 0..7.
    bytes.push_back(static_cast<std::uint8_t>(0xF8 | stuffing));
    bytes.insert(bytes.end(), static_cast<std::size_t>(stuffing), 0xFF);
    return bytes;
}

Bytes SubPicturePes(std::uint8_t substream, std::optional<std::uint64_t> pts, const Bytes& payload,
                    int stuffing) {
    // The PES length word counts three flag bytes, the header data, the substream byte and the
    // payload. With a PTS, no stuffing and a 100-byte payload it is 3 + 5 + 1 + 100 = 109, and the
    // packet is 115 bytes in all.
    const std::size_t headerData = (pts ? 5 : 0) + static_cast<std::size_t>(stuffing);
    Bytes bytes;
    PutStartCode(&bytes, 0xBD);
    PutWord(&bytes, 3 + headerData + 1 + payload.size());
    bytes.push_back(0x81);
    bytes.push_back(pts ? 0x80 : 0x00);
    bytes.push_back(static_cast<std::uint8_t>(headerData));
    if (pts) {
        const std::uint64_t t = *pts;
        // The 33-bit PTS goes into five bytes: a 4-bit prefix and its top three bits, then two
        // 15-bit pieces. Each part is closed by a marker bit 1.
        bytes.push_back(static_cast<std::uint8_t>(0x21 | (t >> 29 & 0x0E)));
        bytes.push_back(static_cast<std::uint8_t>(t >> 22));
        bytes.push_back(static_cast<std::uint8_t>((t >> 14 & 0xFE) | 1));
        bytes.push_back(static_cast<std::uint8_t>(t >> 7));
        bytes.push_back(static_cast<std::uint8_t>((t << 1 & 0xFE) | 1));
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(stuffing), 0xFF);
    // The substream byte comes before the payload and is the "+ 1" in the length word.
    bytes.push_back(substream);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes OtherPacket(std::uint8_t streamId, std::size_t size) {
    Bytes bytes;
    PutStartCode(&bytes, streamId);
    PutWord(&bytes, size);
    // The i * 7 pattern keeps the contents from looking like 0xFF padding. The length word equals
    // `size`, since it counts only what follows it.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    return bytes;
}

// `totalSize` includes the 6-byte head. For example, 20 gives a length word of 14 and fourteen
// 0xFF bytes.
Bytes PaddingPacket(std::size_t totalSize) {
    Bytes bytes;
    PutStartCode(&bytes, 0xBE);
    PutWord(&bytes, totalSize - PacketHeadSize);
    bytes.insert(bytes.end(), totalSize - PacketHeadSize, 0xFF);
    return bytes;
}

// A 14-byte header and a 115-byte packet leave 1919 bytes, which one padding packet fills. Packets
// that already reach 2048 bytes get no padding and are not cut.
Bytes Pack(const std::vector<Bytes>& packets, std::uint64_t scr) {
    Bytes bytes = PackHeader(scr);
    for (const Bytes& packet : packets) bytes.insert(bytes.end(), packet.begin(), packet.end());
    if (bytes.size() < PackSize) {
        const Bytes padding = PaddingPacket(PackSize - bytes.size());
        bytes.insert(bytes.end(), padding.begin(), padding.end());
    }
    return bytes;
}

// The size word counts itself. The byte at position i is seed + i modulo 256, so the first data
// byte is seed + 2.
Bytes TestUnit(std::size_t size, std::uint8_t seed) {
    Bytes bytes;
    PutWord(&bytes, size);
    for (std::size_t i = 2; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(seed + i));
    return bytes;
}

FixtureVobSub BuildVobSub(const std::vector<std::string>& ids, const std::vector<FixtureUnit>& units) {
    VobSubOutput output;
    output.index.width = 720;
    output.index.height = 576;
    for (std::size_t i = 0; i < output.index.palette.size(); ++i)
        output.index.palette[i] = static_cast<std::uint32_t>(i * 0x111111);
    for (std::size_t i = 0; i < ids.size(); ++i) output.index.streams.push_back({ids[i], static_cast<int>(i), {}});
    // Units are added in the order given. Each goes to the stream its index names, with its own
    // start time.
    for (const FixtureUnit& unit : units) AddVobSubUnit(&output, unit.stream, unit.unit, unit.startTime, 0);
    return {FormatVobSubIndex(output.index), output.sub};
}

// The block must hold at least its 10-byte head.
Bytes UnitOfBlock(const Bytes& block) { return Bytes(block.begin() + 10, block.end()); }

}  // namespace ostrel::fixture
