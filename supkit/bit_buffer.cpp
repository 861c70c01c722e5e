// SPDX-License-Identifier: GPL-3.0-or-later
// The bit-addressed buffer through which the field code of a sub-picture is
// read and written. Single bits take the plain path; ReadBits and WriteBits
// move up to 32 bits through one 64-bit big-endian window when the eight
// bytes at the position lie inside the data.
#include "supkit/bit_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ostrel {
namespace {

constexpr unsigned BitsPerByte = 8;
constexpr unsigned WindowBytes = 8;
constexpr unsigned WindowBits = WindowBytes * BitsPerByte;
// Mask of bit 0 of a byte; bit p of the buffer is this shifted right by p mod 8, so position 10
// gives 0x80 >> 2 = 0x20 in byte 1.
constexpr std::uint8_t FirstBitOfByte = 0x80;

// Operations that touch bytes test this first, so a null buffer or one without bytes reads 0 and
// writes nothing.
bool HasData(const BitBuffer* buffer) { return buffer != nullptr && !buffer->data.empty(); }

std::uint8_t MaskOfBit(std::uint32_t position) {
    return static_cast<std::uint8_t>(FirstBitOfByte >> (position % BitsPerByte));
}

// True when the eight bytes from the position's byte are all inside the data.
bool WindowFits(const BitBuffer* buffer) {
    const std::size_t byte = buffer->position / BitsPerByte;
    // The window is taken from the position's byte even when fewer bits are wanted, so in the last
    // seven bytes of the data the bit-by-bit path is used instead; with 10 bytes, byte 2 fits and
    // byte 3 does not.
    return byte + WindowBytes <= buffer->data.size();
}

// The eight bytes as one big-endian number, and back.
std::uint64_t SwapToBigEndian(std::uint64_t value) {
    // On a big-endian host memory order already is the number's order; otherwise the three steps
    // swap neighbouring bytes, then 16-bit halves, then 32-bit halves, which reverses all eight
    // bytes.
    if constexpr (std::endian::native == std::endian::big) return value;
    value = ((value & 0x00FF00FF00FF00FFULL) << 8) | ((value >> 8) & 0x00FF00FF00FF00FFULL);
    value = ((value & 0x0000FFFF0000FFFFULL) << 16) | ((value >> 16) & 0x0000FFFF0000FFFFULL);
    return (value << 32) | (value >> 32);
}

std::uint64_t LoadWindow(const BitBuffer* buffer) {
    std::uint64_t window;
    // memcpy is used because the position's byte need not be 8-aligned.
    std::memcpy(&window, &buffer->data[buffer->position / BitsPerByte], WindowBytes);
    return SwapToBigEndian(window);
}

void StoreWindow(BitBuffer* buffer, std::uint64_t window) {
    window = SwapToBigEndian(window);
    // All eight bytes are written back; the bits outside the caller's mask came from the
    // LoadWindow just before, so they return unchanged.
    std::memcpy(&buffer->data[buffer->position / BitsPerByte], &window, WindowBytes);
}

// Mask of `count` bits, 1 to 32, that start `offset` bits into the window.
std::uint64_t WindowMask(unsigned offset, unsigned count) {
    // Example: offset 3, count 5 gives 0x1F shifted left by 64 - 3 - 5 = 56, the five bits after
    // the first three of the window's first byte.
    return ((std::uint64_t{1} << count) - 1) << (WindowBits - offset - count);
}

}  // namespace

void AllocBitBuffer(BitBuffer* buffer, std::uint32_t size) {
    if (buffer == nullptr) return;
    buffer->data.assign(size, 0);
}

void FreeBitBuffer(BitBuffer* buffer) {
    if (buffer == nullptr) return;
    buffer->data.clear();
    buffer->data.shrink_to_fit();
}

std::uint8_t* BitBufferData(BitBuffer* buffer) {
    return HasData(buffer) ? buffer->data.data() : nullptr;
}

std::uint32_t BitBufferCapacity(const BitBuffer* buffer) {
    return buffer == nullptr ? 0 : static_cast<std::uint32_t>(buffer->data.size());
}

void RewindBitBuffer(BitBuffer* buffer) {
    if (buffer != nullptr) buffer->position = 0;
}

void ClearBitBuffer(BitBuffer* buffer) {
    if (buffer == nullptr) return;
    std::fill(buffer->data.begin(), buffer->data.end(), std::uint8_t{0});
    buffer->position = 0;
}

std::uint32_t BitPosition(const BitBuffer* buffer) { return buffer == nullptr ? 0 : buffer->position; }

int ReadBit(BitBuffer* buffer) {
    if (!HasData(buffer)) return 0;
    const std::size_t byte = buffer->position / BitsPerByte;
    int bit = 0;
    // Past the data the bit reads 0, but the position still moves, so reads stay in step with the
    // bits the caller counts.
    if (byte < buffer->data.size()) bit = (buffer->data[byte] & MaskOfBit(buffer->position)) != 0 ? 1 : 0;
    ++buffer->position;
    return bit;
}

int ReadBitPair(BitBuffer* buffer) {
    const int high = ReadBit(buffer);
    return (high << 1) | ReadBit(buffer);
}

void WriteBit(BitBuffer* buffer, int value) {
    if (!HasData(buffer)) return;
    const std::size_t byte = buffer->position / BitsPerByte;
    if (byte < buffer->data.size()) {
        const std::uint8_t mask = MaskOfBit(buffer->position);
        if ((value & 1) != 0)
            buffer->data[byte] |= mask;
        else
            buffer->data[byte] &= static_cast<std::uint8_t>(~mask);
    }
    ++buffer->position;
}

void WriteBitPair(BitBuffer* buffer, int value) {
    WriteBit(buffer, value >> 1);
    WriteBit(buffer, value);
}

void AlignToByte(BitBuffer* buffer) {
    if (buffer == nullptr) return;
    const std::uint32_t into = buffer->position % BitsPerByte;
    if (into != 0) buffer->position += BitsPerByte - into;
}

std::uint32_t PeekBits(const BitBuffer* buffer, unsigned count) {
    if (!HasData(buffer) || count == 0) return 0;
    if (count > MaxBitsPerCall) count = MaxBitsPerCall;
    const unsigned offset = buffer->position % BitsPerByte;
    // Shifting left by offset drops the bits before the position, and shifting right by 64 - count
    // keeps the next count bits; offset + count is at most 7 + 32, so both fit in the window.
    if (WindowFits(buffer)) return static_cast<std::uint32_t>((LoadWindow(buffer) << offset) >> (WindowBits - count));
    std::uint32_t value = 0;
    // Near the end of the data the bits are taken one at a time, and bits past the data read as 0.
    for (std::uint32_t bit = buffer->position; bit < buffer->position + count; ++bit) {
        const std::size_t byte = bit / BitsPerByte;
        const bool set = byte < buffer->data.size() && (buffer->data[byte] & MaskOfBit(bit)) != 0;
        value = (value << 1) | (set ? 1u : 0u);
    }
    return value;
}

void SkipBits(BitBuffer* buffer, std::uint32_t count) {
    if (HasData(buffer)) buffer->position += count;
}

std::uint32_t ReadBits(BitBuffer* buffer, unsigned count) {
    const std::uint32_t value = PeekBits(buffer, count);
    // Moves by the same clamped count that PeekBits used, so a request for 40 bits advances 32.
    SkipBits(buffer, std::min(count, MaxBitsPerCall));
    return value;
}

void WriteBits(BitBuffer* buffer, std::uint32_t value, unsigned count) {
    if (!HasData(buffer) || count == 0) return;
    if (count > MaxBitsPerCall) count = MaxBitsPerCall;
    if (!WindowFits(buffer)) {
        // Near the end the bits go one at a time, highest first, through WriteBit, so bits past
        // the data are dropped while the position still moves.
        for (unsigned i = count; i-- > 0;) WriteBit(buffer, static_cast<int>((value >> i) & 1));
        return;
    }
    const unsigned offset = buffer->position % BitsPerByte;
    const std::uint64_t mask = WindowMask(offset, count);
    // Bits of value above count are cut off by the mask, so WriteBits(b, 0x1FF, 8) writes 0xFF.
    const std::uint64_t bits = (std::uint64_t{value} << (WindowBits - offset - count)) & mask;
    StoreWindow(buffer, (LoadWindow(buffer) & ~mask) | bits);
    buffer->position += count;
}

}  // namespace ostrel
