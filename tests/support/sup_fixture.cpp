// SPDX-License-Identifier: GPL-3.0-or-later
// ".sup" byte fixtures for tests.
#include "support/sup_fixture.h"

#include <algorithm>

namespace ostrel::fixture {

namespace {

// Ends each sequence's command list and also serves as the fill byte that makes a unit even.
constexpr std::uint8_t EndOfSequence = 0xFF;
constexpr std::size_t UnitHeadSize = 4;      // size word, first sequence offset
constexpr std::size_t SequenceHeadSize = 4;  // delay word, next offset
constexpr std::size_t FieldCommandSize = 5;  // 0x06 and two words

// Writes 16 bits high byte first (0x1234 gives 12 34); any bits above 16 are lost in the casts.
void PutWord(Bytes* bytes, std::size_t value) {
    bytes->push_back(static_cast<std::uint8_t>(value >> 8));
    bytes->push_back(static_cast<std::uint8_t>(value));
}

std::size_t SequenceSize(const FixtureSequence& sequence) {
    // Head, commands, the optional 0x06 command, then the end byte: ShowHideBlock's show sequence
    // has 1 + 3 + 3 + 7 = 14 command bytes, so 4 + 14 + 5 + 1 = 24; its hide sequence is 4 + 1 + 1
    // = 6.
    return SequenceHeadSize + sequence.commands.size() + (sequence.withFieldOffsets ? FieldCommandSize : 0) + 1;
}

}  // namespace

Bytes BuildSupBlock(const FixtureBlock& block) {
    // All offsets count from the unit's start (the size word), not from "SP": even field data at
    // 4, odd field data after it, sequences after both. With 10 bytes in each field: odd field at
    // 14, first sequence at 24.
    const std::size_t evenOffset = UnitHeadSize;
    const std::size_t oddOffset = evenOffset + block.evenField.size();
    const std::size_t firstSequence = oddOffset + block.oddField.size();
    std::size_t size = firstSequence;
    for (const FixtureSequence& sequence : block.sequences) size += SequenceSize(sequence);
    // An odd total gets one EndOfSequence appended so the unit's length is even; the extra byte is
    // counted in the size word.
    const bool fill = size % 2 != 0;
    if (fill) ++size;

    // Block head: "SP", time stamp little-endian, four spare bytes.
    Bytes bytes = {0x53, 0x50};
    // The time stamp is little-endian, unlike the unit's big-endian words.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(block.startTime >> shift));
    bytes.insert(bytes.end(), 4, 0);
    // The size word counts the unit only, not the 10-byte block head before it.
    PutWord(&bytes, size);
    PutWord(&bytes, firstSequence);
    bytes.insert(bytes.end(), block.evenField.begin(), block.evenField.end());
    bytes.insert(bytes.end(), block.oddField.begin(), block.oddField.end());
    std::size_t offset = firstSequence;
    for (std::size_t i = 0; i < block.sequences.size(); ++i) {
        const FixtureSequence& sequence = block.sequences[i];
        // Each sequence's next offset points at the one after it, and the last one points at
        // itself, which ends the chain: sequences at 24 (size 24) and 48 get next words 48 and 48.
        const std::size_t next = i + 1 < block.sequences.size() ? offset + SequenceSize(sequence) : offset;
        PutWord(&bytes, sequence.delayWord);
        PutWord(&bytes, next);
        bytes.insert(bytes.end(), sequence.commands.begin(), sequence.commands.end());
        if (sequence.withFieldOffsets) {
            // Command 0x06 gives the even and odd field offsets worked out above.
            bytes.push_back(0x06);
            PutWord(&bytes, evenOffset);
            PutWord(&bytes, oddOffset);
        }
        bytes.push_back(EndOfSequence);
        offset = next;
    }
    if (fill) bytes.push_back(EndOfSequence);
    return bytes;
}

Bytes BuildSup(const std::vector<FixtureBlock>& blocks) {
    Bytes bytes;
    for (const FixtureBlock& block : blocks) {
        // Blocks are laid end to end with nothing between them.
        const Bytes one = BuildSupBlock(block);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

Bytes ShowCommand() { return {0x01}; }

Bytes HideCommand() { return {0x02}; }

// The palette word follows its code 0x03 high byte first; AlphaCommand does the same with code
// 0x04.
Bytes PaletteCommand(std::uint16_t palette) {
    return {0x03, static_cast<std::uint8_t>(palette >> 8), static_cast<std::uint8_t>(palette)};
}

Bytes AlphaCommand(std::uint16_t alpha) {
    return {0x04, static_cast<std::uint8_t>(alpha >> 8), static_cast<std::uint8_t>(alpha)};
}

// Packs four 12-bit values into six bytes, two per three bytes: left 0x123 and right 0x456 give 12
// 34 56. Bits above 12 are lost.
Bytes RectCommand(int left, int right, int top, int bottom) {
    return {0x05,
            static_cast<std::uint8_t>(left >> 4),
            static_cast<std::uint8_t>(((left & 0x0F) << 4) | ((right >> 8) & 0x0F)),
            static_cast<std::uint8_t>(right),
            static_cast<std::uint8_t>(top >> 4),
            static_cast<std::uint8_t>(((top & 0x0F) << 4) | ((bottom >> 8) & 0x0F)),
            static_cast<std::uint8_t>(bottom)};
}

Bytes ColContrastCommand(const Bytes& data) {
    Bytes bytes = {0x07};
    // The length word counts the data plus its own two bytes, not the 0x07 code: 3 data bytes give
    // 5.
    PutWord(&bytes, data.size() + 2);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

FixtureBlock ShowHideBlock(std::uint32_t startTime, std::uint16_t palette, std::uint16_t alpha, int left,
                           int right, int top, int bottom, std::uint16_t hideDelayWord) {
    FixtureBlock block;
    block.startTime = startTime;
    FixtureSequence show;
    // Show, palette, alpha and rectangle in one sequence that also carries the field offsets; the
    // second sequence only hides, after hideDelayWord.
    show.commands = Join({ShowCommand(), PaletteCommand(palette), AlphaCommand(alpha),
                          RectCommand(left, right, top, bottom)});
    show.withFieldOffsets = true;
    FixtureSequence hide;
    hide.delayWord = hideDelayWord;
    hide.commands = HideCommand();
    block.sequences = {show, hide};
    return block;
}

Bytes HostileUnit() {
    // The size word 0xFFFE equals the vector's 65534 bytes, and the first sequence sits at 0x4000,
    // after zeroed bytes.
    Bytes unit(65534, 0);
    unit[0] = 0xFF, unit[1] = 0xFE;
    const std::size_t first = 0x4000;
    unit[2] = first >> 8, unit[3] = first & 0xFF;
    // 1024 sequences, 16 bytes apart and 13 bytes long, each linked to the next; the last sits at
    // 0x4000 + 1023 * 16 = 32752, and its next offset 32768 points at zeroes.
    for (std::size_t i = 0; i < 1024; ++i) {
        const std::size_t at = first + i * 16;
        const std::size_t next = at + 16;
        // Each sequence holds a 0x06 command (offsets 0x0004 and 0x2000) and a 0x07 command whose
        // length word 0xFF00 is far larger than the unit.
        const Bytes sequence = {0, 0, static_cast<std::uint8_t>(next >> 8), static_cast<std::uint8_t>(next),
                                0x06, 0x00, 0x04, 0x20, 0x00, 0x07, 0xFF, 0x00, EndOfSequence};
        std::copy(sequence.begin(), sequence.end(), unit.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return unit;
}

}  // namespace ostrel::fixture
