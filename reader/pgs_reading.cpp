// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a PGS stream whole, and its pictures as units one at a time.
#include "reader/pgs_reading.h"

#include <utility>

#include "supkit/sub_picture_unit.h"

namespace ostrel {
namespace {

// Builds the problem text used for damage in a PGS stream; for example, AtByte("x", 42, "a.sup")
// gives `x at byte 42 in "a.sup"`.
std::string AtByte(const char* what, std::uint64_t position, const std::string& path) {
    return std::string(what) + " at byte " + std::to_string(position) + " in \"" + path + "\"";
}

// A PGS ".sup" has a single part, so `part` is ignored. The whole probed file is read and parsed
// here, and its damage is noted at that point. If the bytes cannot be read, "cannot read" is noted
// and the opening fails.
bool OpenPgs(InputProbe* probe, InputPart /*part*/, SubtitleInput* input, FileOutcome* outcome) {
    std::vector<std::uint8_t> bytes;
    if (!ReadProbedFile(probe, &bytes)) {
        NoteFileProblem(outcome, "cannot read", input->path);
        return false;
    }
    input->isPgs = true;
    input->pgs.byteCount = bytes.size();
    input->pgs.stream = ReadPgsInput(bytes, input->path, outcome);
    // One stream, initialised in field order: an empty id, index 0, the input path as its
    // outputBase, and no flags.
    input->streams.push_back({"", 0, input->path, {}});
    // One running ".sup" position for stream 0, starting at 0, which ReadPgsUnit advances unit by
    // unit.
    input->nextSupPosition.assign(1, 0);
    return true;
}

}  // namespace

// Only stream 0 exists. The blocks are made on the first call rather than at opening, so a
// pgs.choice set after opening still applies. The `made` flag ensures that each too-large picture
// is noted only once.
bool ReadPgsUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    if (stream != 0) return false;
    PgsReading& pgs = input->pgs;
    if (!pgs.made) {
        pgs.blocks = MakePgsBlocks(pgs.stream, pgs.choice);
        pgs.made = true;
        for (const std::uint64_t offset : pgs.blocks.tooLarge)
            NoteProblem(input->outcome, AtByte("picture too large for a sub-picture", offset, input->path));
    }
    if (pgs.next >= pgs.blocks.blocks.size()) return false;
    // `next` is advanced before the block is used, so each block is handed out once. Its block is
    // later moved out and is not read again.
    PgsBlock& made = pgs.blocks.blocks[pgs.next++];
    unit->startTime = made.block.startTime;
    unit->spare = 0;
    unit->filePosition = made.setOffset;
    unit->supPosition = input->nextSupPosition.front();
    unit->truncated = false;
    // Without coding, or when the unit cannot be built, the unit is still returned with its times
    // and position but has no bytes.
    if (!pgs.choice.code || BuildSubPictureUnit(&made.block, &unit->bytes) != UnitStatus::Ok) unit->bytes.clear();
    // This keeps supPosition where the unit's marker would sit in a ".sup" of these units in
    // order. An empty unit advances the position by BlockHeadSize alone.
    input->nextSupPosition.front() += BlockHeadSize + static_cast<std::uint32_t>(unit->bytes.size());
    if (block != nullptr) *block = std::move(made.block);
    return true;
}

// The decision rests on the probed content, not the file's extension.
bool IsPgsSupProbe(const InputProbe& probe) { return probe.content == FileKind::PgsStream; }

// There is no parts function, so OpenInput gives a PGS ".sup" one default part (or nothing under
// "-list").
const InputReading PgsSupReading{nullptr, OpenPgs, ReadPgsUnit};

}  // namespace ostrel
