// SPDX-License-Identifier: GPL-3.0-or-later
// Parses and writes sub-picture units on bytes in memory (layout in the header).
#include "supkit/sub_picture_unit.h"

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace {

constexpr std::uint16_t ColContrastSizeWord = 2;  // the size word counts itself
constexpr std::uint8_t FillByte = 0xFF;
constexpr std::uint32_t TwelveBits = 0xFFF;

// Reads a unit front to back; bytes past its end read as 0 and the position
// still moves on, as reads past the end of a file do.
struct UnitCursor {
    std::span<const std::uint8_t> unit;
    std::size_t position = 0;

    std::uint8_t Byte() {
        const std::uint8_t value = position < unit.size() ? unit[position] : 0;
        ++position;
        return value;
    }
    std::uint16_t Word() {
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    // Copies `length` bytes from `from` into `out`, zero past the end of the unit.
    void CopyAt(std::size_t from, std::size_t length, std::vector<std::uint8_t>* out) const {
        out->assign(length, 0);
        if (length == 0 || from >= unit.size()) return;
        const std::size_t available = std::min(length, unit.size() - from);
        if (available > 0) std::memcpy(out->data(), unit.data() + from, available);
    }
};

// Unit offsets of the two fields as the last command 6 of a sequence gave them.
struct FieldCode {
    bool present = false;
    std::uint16_t even = 0;
    std::uint16_t odd = 0;
};

// What the parse of one unit has copied so far, against MaxHeldChunkBytes.
struct ChunkBudget {
    std::size_t held = 0;
    bool Take(std::size_t length) {
        if (length > MaxHeldChunkBytes - held) return false;
        held += length;
        return true;
    }
};

void ReadDisplayRect(UnitCursor* cursor, DisplayRect* rect) {
    // left 11..4 | left 3..0, right 11..8 | right 7..0 | the same for top and bottom
    std::uint8_t b[RectSize];
    for (std::uint8_t& byte : b) byte = cursor->Byte();
    rect->left = b[0] << 4 | b[1] >> 4;
    rect->right = (b[1] & 0x0F) << 8 | b[2];
    rect->top = b[3] << 4 | b[4] >> 4;
    rect->bottom = (b[4] & 0x0F) << 8 | b[5];
}

// The size word of command 7 and the size - 2 bytes that follow it.
void ReadColContrast(UnitCursor* cursor, ByteChunk* chunk, ChunkBudget* budget) {
    chunk->bytes.clear();
    const std::uint16_t size = cursor->Word();
    if (size < ColContrastSizeWord) return;
    const std::size_t length = size - ColContrastSizeWord;
    if (budget->Take(length)) cursor->CopyAt(cursor->position, length, &chunk->bytes);
    cursor->position += length;
}

// Reads the parameters of one command byte into the header.
void ApplyControlCommand(UnitCursor* cursor, std::uint8_t command, ControlHeader* header, FieldCode* fieldCode,
                  ChunkBudget* budget) {
    switch (command) {
        case CommandForcedShow:
        case CommandShow:
            header->command = CommandShow;
            header->forced = command == CommandForcedShow;
            break;
        case CommandHide:
            header->command = CommandHide;
            header->forced = false;
            break;
        case CommandPalette: header->palette = cursor->Word(); break;
        case CommandAlpha: header->alpha = cursor->Word(); break;
        case CommandRect: ReadDisplayRect(cursor, &header->rect); break;
        case CommandFields:
            fieldCode->present = true;
            fieldCode->even = cursor->Word();
            fieldCode->odd = cursor->Word();
            break;
        case CommandColContrast: ReadColContrast(cursor, &header->colContrast, budget); break;
        default: break;  // 0xFF ends the sequence; unknown bytes take no parameters
    }
}

// Loads both fields: the even-line code runs up to the odd-line code, the
// odd-line code up to the sequence at `sequenceOffset` (lengths modulo 65536).
void LoadFields(const UnitCursor& cursor, std::uint16_t sequenceOffset, const FieldCode& code,
                ControlHeader* header, ChunkBudget* budget) {
    const auto evenLength = static_cast<std::uint16_t>(code.odd - code.even);
    const auto oddLength = static_cast<std::uint16_t>(sequenceOffset - code.odd);
    if (budget->Take(evenLength)) cursor.CopyAt(code.even, evenLength, &header->fields[0].bytes);
    if (budget->Take(oddLength)) cursor.CopyAt(code.odd, oddLength, &header->fields[1].bytes);
}

// Fills `header` from the control sequence at `offset`.
void ParseControlSequence(std::span<const std::uint8_t> unit, std::uint16_t unitSize, std::uint16_t offset,
                          ControlHeader* header, ChunkBudget* budget) {
    *header = ControlHeader{};
    UnitCursor cursor{unit, offset};
    header->delay = static_cast<std::int32_t>(cursor.Word()) * DelayUnit;
    header->nextOffset = cursor.Word();
    header->command = CommandShow;
    header->alpha = AlphaAbsent;

    // Each command moves forward by at least its own byte, so the loop ends
    // within the unit, or where its bytes end.
    FieldCode fieldCode;
    std::uint8_t command = CommandEnd;
    do {
        if (cursor.position >= unit.size()) break;
        command = cursor.Byte();
        ApplyControlCommand(&cursor, command, header, &fieldCode, budget);
    } while (command != CommandEnd && unitSize != 0 && cursor.position < unitSize);

    if (fieldCode.present) LoadFields(cursor, offset, fieldCode, header, budget);
}

// Headers that the block would write: headerCount when it is in range.
bool IsWritable(const SubtitleBlock& block) {
    return block.headerCount >= 1 && block.headerCount <= MaxControlHeaders &&
           block.headers.size() >= static_cast<std::size_t>(block.headerCount) &&
           SubPictureUnitSize(block) <= MaxUnitSize;
}

std::uint64_t SequencesEnd(const SubtitleBlock& block) {
    const std::size_t count = UsedHeaderCount(block);
    std::uint64_t end = UnitHeadSize;
    for (std::size_t i = 0; i < count; ++i)
        end += block.headers[i].fields[0].bytes.size() + block.headers[i].fields[1].bytes.size();
    return end + std::uint64_t{ControlSequenceSize} * count;
}

// Stores every header's field offsets and chain offset, and returns C, the
// offset of the first sequence. The block fits in 16 bits.
std::uint16_t AssignOffsets(SubtitleBlock* block) {
    const auto count = static_cast<std::size_t>(block->headerCount);
    std::uint32_t offset = UnitHeadSize;
    for (std::size_t i = 0; i < count; ++i) {
        ControlHeader& header = block->headers[i];
        header.fieldOffsets[0] = static_cast<std::uint16_t>(offset);
        offset += static_cast<std::uint32_t>(header.fields[0].bytes.size());
        header.fieldOffsets[1] = static_cast<std::uint16_t>(offset);
        offset += static_cast<std::uint32_t>(header.fields[1].bytes.size());
    }
    const auto controlStart = static_cast<std::uint16_t>(offset);
    for (std::size_t i = 0; i < count; ++i) {
        offset += ControlSequenceSize;
        block->headers[i].nextOffset = static_cast<std::uint16_t>(offset);
    }
    // The last sequence points to itself.
    block->headers[count - 1].nextOffset = static_cast<std::uint16_t>(offset - ControlSequenceSize);
    return controlStart;
}

void AppendByte(std::vector<std::uint8_t>* out, std::uint32_t value) {
    out->push_back(static_cast<std::uint8_t>(value));
}

void AppendWord(std::vector<std::uint8_t>* out, std::uint32_t value) {
    out->push_back(static_cast<std::uint8_t>(value >> 8));
    out->push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

UnitStatus ParseSubPictureUnit(std::span<const std::uint8_t> unit, SubtitleBlock* block) {
    UnitCursor head{unit, 0};
    const std::uint16_t unitSize = head.Word();
    const std::uint16_t firstOffset = head.Word();
    if (block != nullptr) {
        // Reads the chain from its first sequence until it stops moving forward
        // or MaxControlHeaders sequences have been read.
        ChunkBudget budget;
        std::vector<ControlHeader>& headers = block->headers;
        headers.clear();
        std::uint16_t offset = firstOffset;
        for (;;) {
            headers.emplace_back();
            ParseControlSequence(unit, unitSize, offset, &headers.back(), &budget);
            const std::uint16_t previous = offset;
            offset = headers.back().nextOffset;
            if (offset <= previous || headers.size() == static_cast<std::size_t>(MaxControlHeaders)) break;
        }
        block->headerCount = static_cast<std::int32_t>(headers.size());
    }
    const bool cut = unit.size() < sizeof unitSize || unit.size() < unitSize;
    return cut ? UnitStatus::Truncated : UnitStatus::Ok;
}

std::size_t UsedHeaderCount(const SubtitleBlock& block) {
    if (block.headerCount <= 0) return 0;
    return std::min({static_cast<std::size_t>(block.headerCount), block.headers.size(),
                     static_cast<std::size_t>(MaxControlHeaders)});
}

std::uint32_t SubPictureUnitSize(const SubtitleBlock& block) {
    const std::uint64_t end = SequencesEnd(block);
    const std::uint64_t size = end + (end % 2);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
}

UnitStatus BuildSubPictureUnit(SubtitleBlock* block, std::vector<std::uint8_t>* unit) {
    if (unit == nullptr) return UnitStatus::NotWritable;
    unit->clear();
    if (block == nullptr || !IsWritable(*block)) return UnitStatus::NotWritable;
    const std::uint16_t controlStart = AssignOffsets(block);
    const std::uint32_t unitSize = SubPictureUnitSize(*block);
    const auto count = static_cast<std::size_t>(block->headerCount);
    unit->reserve(unitSize);
    AppendWord(unit, unitSize);
    AppendWord(unit, controlStart);
    for (std::size_t i = 0; i < count; ++i)
        for (const ByteChunk& field : block->headers[i].fields)
            unit->insert(unit->end(), field.bytes.begin(), field.bytes.end());
    for (std::size_t i = 0; i < count; ++i) AppendControlSequence(unit, block->headers[i]);
    if (unit->size() < unitSize) AppendByte(unit, FillByte);
    return UnitStatus::Ok;
}

void AppendControlSequence(std::vector<std::uint8_t>* out, const ControlHeader& header) {
    //  0  2  delay          2  2  next offset    4  1  command (0 forced show, 1 show, 2 hide)
    //  5  3  0x03 palette   8  3  0x04 alpha    11  5  0x06 even, odd field offsets
    // 16  7  0x05 rect     23  1  0xFF
    AppendDelay(out, header.delay);
    AppendWord(out, header.nextOffset);
    const std::uint8_t command =
        header.forced && header.command == CommandShow ? CommandForcedShow : header.command;
    AppendByte(out, command);
    AppendByte(out, CommandPalette);
    AppendWord(out, header.palette);
    AppendByte(out, CommandAlpha);
    AppendWord(out, header.alpha);
    AppendByte(out, CommandFields);
    AppendWord(out, header.fieldOffsets[0]);
    AppendWord(out, header.fieldOffsets[1]);
    AppendByte(out, CommandRect);
    AppendDisplayRect(out, header.rect);
    AppendByte(out, CommandEnd);
}

std::int64_t DelayWordOf(std::int64_t ticks) { return (ticks + DelayUnit / 2) / DelayUnit; }

void AppendDelay(std::vector<std::uint8_t>* out, std::int32_t delay) {
    AppendWord(out, static_cast<std::uint32_t>(DelayWordOf(delay)));
}

void AppendDisplayRect(std::vector<std::uint8_t>* out, const DisplayRect& rect) {
    // Four 12-bit values: left 11..4 | left 3..0, right 11..8 | right 7..0,
    // then top and bottom the same way.
    const auto left = static_cast<std::uint32_t>(rect.left) & TwelveBits;
    const auto right = static_cast<std::uint32_t>(rect.right) & TwelveBits;
    const auto top = static_cast<std::uint32_t>(rect.top) & TwelveBits;
    const auto bottom = static_cast<std::uint32_t>(rect.bottom) & TwelveBits;
    AppendByte(out, left >> 4);
    AppendByte(out, (left & 0x0F) << 4 | right >> 8);
    AppendByte(out, right & 0xFF);
    AppendByte(out, top >> 4);
    AppendByte(out, (top & 0x0F) << 4 | bottom >> 8);
    AppendByte(out, bottom & 0xFF);
}

}  // namespace ostrel
