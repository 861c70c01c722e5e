// Input files of the reading programs and the framing of their blocks.
#include "reader/reader_input.h"

namespace ostrel {
namespace {

// This has the same text as the PGS reader's, but it takes the signed positions that BlockFraming
// keeps.
std::string AtByte(const char* what, std::int64_t position, const std::string& path) {
    return std::string(what) + " at byte " + std::to_string(position) + " in \"" + path + "\"";
}

}  // namespace

// True only when OpenDataFile left the file open.
bool OpenSupInput(DataFile* input, const std::string& path) {
    OpenDataFile(input, path.c_str(), OfRead);
    return IsDataFileOpen(input);
}

// nextBlock starts at the current position (0 without a file), and cutShortAt stays -1 until a
// block is found cut short.
BlockFraming StartFraming(DataFile* input) {
    BlockFraming framing;
    framing.fileSize = DataFileSize(input);
    framing.nextBlock = input != nullptr ? input->position : 0;
    return framing;
}

int ReadInputBlock(DataFile* input, BlockFraming* framing, SubtitleBlock* block, std::uint32_t* spuStart,
                   std::uint16_t* spuSize) {
    // The position before the read is kept, since the reader moves past whatever it tries.
    const std::int64_t blockStart = input != nullptr ? input->position : 0;
    bool truncated = false;
    if (ReadSubtitleBlock(input, block, spuStart, spuSize, &truncated) == 0) {
        // On a position with no marker, it is recorded so that the bytes from there to fileSize
        // can be reported as not blocks.
        framing->nextBlock = blockStart;
        return 0;
    }
    // Only the first cut-short block is kept; later ones leave cutShortAt unchanged.
    if (truncated && framing->cutShortAt < 0) framing->cutShortAt = blockStart;
    return 1;
}

void NoteBytesThatAreNotBlocks(const BlockFraming& framing, const std::string& path, FileOutcome* outcome) {
    // A truncated block takes precedence, so at most one note is made. A nextBlock that equals
    // fileSize means the bytes ended cleanly.
    if (framing.cutShortAt >= 0)
        NoteProblem(outcome, AtByte("truncated block", framing.cutShortAt, path));
    else if (framing.nextBlock < framing.fileSize)
        NoteProblem(outcome, AtByte("foreign data", framing.nextBlock, path));
}

}  // namespace ostrel
