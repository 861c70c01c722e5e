// What the two reading programs share about their inputs: opening a ".sup"
// file, and reading its blocks while noting where the bytes stop being blocks.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/command_line.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

// Opens a ".sup" input for reading. False when it cannot be opened (a
// directory is no input).
bool OpenSupInput(DataFile* input, const std::string& path);

// The framing of one input as its blocks were read: where the reading
// stopped, and the first block that the end of the file cuts short.
struct BlockFraming {
    std::int64_t fileSize = 0;
    std::int64_t nextBlock = 0;    // the position that held no block marker
    std::int64_t cutShortAt = -1;  // file position of that block; -1 when none
};

// The framing of an input about to be read from its start.
BlockFraming StartFraming(DataFile* input);

// ReadSubtitleBlock, following the framing: 1 when a block was read, 0 when
// the position holds no block marker.
int ReadInputBlock(DataFile* input, BlockFraming* framing, SubtitleBlock* block,
                   std::uint32_t* spuStart = nullptr, std::uint16_t* spuSize = nullptr);

// After the last block: notes `truncated block at byte N in "<path>"` or
// `foreign data at byte N in "<path>"` when the bytes were not all blocks.
void NoteBytesThatAreNotBlocks(const BlockFraming& framing, const std::string& path, FileOutcome* outcome);

}  // namespace ostrel
