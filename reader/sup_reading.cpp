// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a ".sup"'s blocks as the units of its one stream, and noting where
// its bytes stopped being blocks.
#include "reader/sup_reading.h"

#include <utility>

#include "supkit/subtitle_block.h"

namespace ostrel {
namespace {

std::string AtByte(const char* what, std::int64_t position, const std::string& path) {
    return std::string(what) + " at byte " + std::to_string(position) + " in \"" + path + "\"";
}

// Notes where the blocks stopped when they did not take the whole file.
void NoteBytesThatAreNotBlocks(const SubtitleInput& input) {
    const SupFraming& framing = input.supFraming;
    if (framing.cutShortAt >= 0)
        NoteProblem(input.outcome, AtByte("truncated block", framing.cutShortAt, input.path));
    else if (framing.nextBlock < framing.fileSize)
        NoteProblem(input.outcome, AtByte("foreign data", framing.nextBlock, input.path));
}

// The file the probe opened, at its start; it begins with a block marker,
// so the stream holds at least one block.
bool OpenSup(InputProbe* probe, InputPart /*part*/, SubtitleInput* input, FileOutcome* outcome) {
    input->sup = std::move(probe->file);
    if (input->sup == nullptr) {
        NoteProblem(outcome, "cannot open \"" + input->path + "\"");
        return false;
    }
    input->supFraming.fileSize = DataFileSize(input->sup.get());
    input->streams.push_back({"", 0, input->path, {}});
    return true;
}

bool ReadSupUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    if (stream != 0 || input->supFraming.nextBlock >= 0) return false;  // read to its end already
    const std::int64_t blockStart = input->sup->position;
    SupUnit read;
    bool truncated = false;
    if (ReadSubtitleBlock(input->sup.get(), block, nullptr, nullptr, &truncated, &read) == 0) {
        input->supFraming.nextBlock = blockStart;
        NoteBytesThatAreNotBlocks(*input);
        return false;
    }
    if (truncated && input->supFraming.cutShortAt < 0) input->supFraming.cutShortAt = blockStart;
    unit->startTime = read.startTime;
    unit->spare = read.spare;
    unit->filePosition = static_cast<std::uint64_t>(blockStart);
    unit->supPosition = static_cast<std::uint32_t>(blockStart);
    unit->bytes = std::move(read.bytes);
    unit->truncated = read.truncated;
    return true;
}

}  // namespace

bool IsDvdSupProbe(const InputProbe& probe) { return probe.content == FileKind::SupStream; }

const InputReading SupReading{nullptr, OpenSup, ReadSupUnit};

}  // namespace ostrel
