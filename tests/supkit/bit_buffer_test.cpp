// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the bit-addressed buffer: bit order, null and empty buffers,
// alignment, the multi-bit calls against single bits, and access past the data.
#include "supkit/bit_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every call accepts a null buffer: setters do nothing, and getters and reads give null or zero.
TEST(BitBufferTest, NullBufferDoesNothingAndReadsZero) {
    AllocBitBuffer(nullptr, 16);
    FreeBitBuffer(nullptr);
    RewindBitBuffer(nullptr);
    ClearBitBuffer(nullptr);
    WriteBit(nullptr, 1);
    WriteBitPair(nullptr, 3);
    WriteBits(nullptr, 0xFFFF, 16);
    AlignToByte(nullptr);
    EXPECT_EQ(BitBufferData(nullptr), nullptr);
    EXPECT_EQ(BitBufferCapacity(nullptr), 0u);
    EXPECT_EQ(BitPosition(nullptr), 0u);
    EXPECT_EQ(ReadBit(nullptr), 0);
    EXPECT_EQ(ReadBitPair(nullptr), 0);
    EXPECT_EQ(ReadBits(nullptr, 8), 0u);
}

// With no bytes allocated, reads give zero and writes are dropped without moving the position, yet
// AlignToByte still rounds 5 up to 8.
TEST(BitBufferTest, WithoutDataReadsGiveZeroAndPositionStays) {
    BitBuffer buffer;
    buffer.position = 5;
    EXPECT_EQ(ReadBit(&buffer), 0);
    EXPECT_EQ(ReadBits(&buffer, 12), 0u);
    WriteBit(&buffer, 1);
    WriteBits(&buffer, 7, 3);
    EXPECT_EQ(BitPosition(&buffer), 5u);
    EXPECT_EQ(BitBufferData(&buffer), nullptr);
    AlignToByte(&buffer);
    EXPECT_EQ(BitPosition(&buffer), 8u);
}

// AllocBitBuffer sizes the data in bytes and keeps the position; ClearBitBuffer zeroes every byte
// and the position; FreeBitBuffer drops the bytes but keeps the position.
TEST(BitBufferTest, AllocFreeAndClear) {
    BitBuffer buffer;
    buffer.position = 3;
    AllocBitBuffer(&buffer, 4);
    EXPECT_EQ(BitBufferCapacity(&buffer), 4u);
    EXPECT_EQ(BitPosition(&buffer), 3u);
    ASSERT_NE(BitBufferData(&buffer), nullptr);
    BitBufferData(&buffer)[2] = 0x5A;
    ClearBitBuffer(&buffer);
    EXPECT_EQ(buffer.data, Bytes(4, 0));
    EXPECT_EQ(BitPosition(&buffer), 0u);
    buffer.position = 9;
    FreeBitBuffer(&buffer);
    EXPECT_EQ(BitBufferCapacity(&buffer), 0u);
    EXPECT_EQ(BitPosition(&buffer), 9u);
}

// Bits fill each byte from its top: 1, 10, 01, 1, 11 give 11001111 = 0xCF, and the ninth bit sets
// the top of the next byte, 0x80.
TEST(BitBufferTest, BitsGoMostSignificantFirst) {
    BitBuffer buffer;
    AllocBitBuffer(&buffer, 2);
    WriteBit(&buffer, 1);       // 1
    WriteBitPair(&buffer, 2);   // 10
    WriteBitPair(&buffer, 1);   // 01
    WriteBit(&buffer, 0x3);     // only the low bit counts: 1
    WriteBitPair(&buffer, 3);   // 11
    WriteBit(&buffer, 1);       // 1, the first bit of the second byte
    EXPECT_EQ(buffer.data, (Bytes{0xCF, 0x80}));
    EXPECT_EQ(BitPosition(&buffer), 9u);

    RewindBitBuffer(&buffer);
    EXPECT_EQ(ReadBit(&buffer), 1);
    EXPECT_EQ(ReadBitPair(&buffer), 2);
    EXPECT_EQ(ReadBitPair(&buffer), 1);
    EXPECT_EQ(ReadBit(&buffer), 1);
    EXPECT_EQ(ReadBitPair(&buffer), 3);
    EXPECT_EQ(ReadBit(&buffer), 1);
}

// Only the written bits change: from 0xFF, 00 then 010 give 00010 and the last three bits stay
// 111, so 00010111 = 0x17.
TEST(BitBufferTest, WritingOverwritesEarlierBits) {
    BitBuffer buffer;
    AllocBitBuffer(&buffer, 1);
    buffer.data[0] = 0xFF;
    WriteBitPair(&buffer, 0);
    WriteBits(&buffer, 0x2, 3);
    EXPECT_EQ(buffer.data[0], 0x17);
}

// Aligning moves only the position, never the bytes, and does nothing once on a byte boundary; the
// next 8-bit read takes the whole second byte.
TEST(BitBufferTest, AlignToByteKeepsThePassedBits) {
    BitBuffer buffer;
    AllocBitBuffer(&buffer, 2);
    buffer.data = {0xAB, 0xCD};
    buffer.position = 3;
    AlignToByte(&buffer);
    EXPECT_EQ(BitPosition(&buffer), 8u);
    AlignToByte(&buffer);
    EXPECT_EQ(BitPosition(&buffer), 8u);
    EXPECT_EQ(buffer.data, (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(ReadBits(&buffer, 8), 0xCDu);
}

// Multi-bit reads and writes at every offset, near the end of the data too,
// must match the same bits moved one at a time.
TEST(BitBufferTest, MultiBitCallsMatchSingleBits) {
    // A fixed seed gives the same 2000 rounds on every run.
    std::mt19937 random(7);
    constexpr std::uint32_t Size = 24;
    for (int round = 0; round < 2000; ++round) {
        // From 0 to 32 bits, a count of zero included.
        const auto count = static_cast<unsigned>(random() % 33);
        // Keeps the last bit inside the 24 bytes: with 32 bits the position goes up to 160.
        const std::uint32_t position = random() % (Size * 8 - count + 1);
        const std::uint32_t value = random();
        Bytes start(Size);
        for (auto& byte : start) byte = static_cast<std::uint8_t>(random());

        BitBuffer fast{position, start};
        BitBuffer slow{position, start};
        WriteBits(&fast, value, count);
        // The slow path writes the same count bits from the most significant one down.
        for (unsigned i = count; i-- > 0;) WriteBit(&slow, static_cast<int>((value >> i) & 1));
        ASSERT_EQ(fast.data, slow.data) << "write of " << count << " bits at " << position;
        ASSERT_EQ(fast.position, slow.position);

        // Both start again at the written bits, so the reads see the same data.
        fast.position = slow.position = position;
        std::uint32_t expected = 0;
        for (unsigned i = 0; i < count; ++i) expected = (expected << 1) | static_cast<std::uint32_t>(ReadBit(&slow));
        ASSERT_EQ(ReadBits(&fast, count), expected) << "read of " << count << " bits at " << position;
        ASSERT_EQ(fast.position, slow.position);
    }
}

// Past the end, reads give zero bits and writes drop theirs, but both still move the position by
// the full count.
TEST(BitBufferTest, PastTheDataReadsGiveZeroAndWritesAreDropped) {
    BitBuffer buffer{12, Bytes{0xFF, 0xFF}};
    // From bit 12 of 0xFFFF four 1 bits remain, then four zeros: 11110000 = 0xF0.
    EXPECT_EQ(ReadBits(&buffer, 8), 0xF0u);  // 4 bits inside, 4 past the end
    EXPECT_EQ(BitPosition(&buffer), 20u);
    EXPECT_EQ(ReadBit(&buffer), 0);
    EXPECT_EQ(ReadBitPair(&buffer), 0);
    EXPECT_EQ(BitPosition(&buffer), 23u);

    buffer.position = 14;
    // Bits 14 and 15 clear, turning 0xFF into 0xFC; the position still moves by 32 to 46, then to
    // 47.
    WriteBits(&buffer, 0, 32);  // two bits land, the rest fall off the end
    WriteBit(&buffer, 0);
    EXPECT_EQ(buffer.data, (Bytes{0xFF, 0xFC}));
    EXPECT_EQ(BitPosition(&buffer), 47u);
}

}  // namespace
}  // namespace ostrel
