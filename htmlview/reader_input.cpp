// Input files of the reading programs and the framing of their blocks.
#include "htmlview/reader_input.h"

#include <algorithm>

namespace ostrel {
namespace {

// The least length of a unit, in bytes. A unit whose size field says less than this is still taken
// to reach this far when checking it against the file's size.
constexpr std::int64_t UnitSizeWordSize = 2;

// Words a problem with its place: AtByte("foreign data", 1024, "movie.sup") gives: foreign data at
// byte 1024 in "movie.sup".
std::string AtByte(const char* what, std::int64_t position, const std::string& path) {
    return std::string(what) + " at byte " + std::to_string(position) + " in \"" + path + "\"";
}

}  // namespace

bool OpenSupInput(DataFile* input, const std::string& path) {
    OpenDataFile(input, path.c_str(), OfRead);
    return IsDataFileOpen(input);
}

BlockFraming StartFraming(DataFile* input) {
    BlockFraming framing;
    framing.fileSize = DataFileSize(input);
    // The first block is expected where the file's read position already stands, or at 0 when
    // there is no file.
    framing.nextBlock = input != nullptr ? input->position : 0;
    return framing;
}

int ReadInputBlock(DataFile* input, BlockFraming* framing, SubtitleBlock* block, std::uint32_t* spuStart,
                   std::uint16_t* spuSize) {
    // Kept so that, when no block can be read here, nextBlock points at these bytes and
    // NoteBytesThatAreNotBlocks can name them.
    const std::int64_t blockStart = input != nullptr ? input->position : 0;
    std::uint32_t unitStart = 0;
    std::uint16_t unitSize = 0;
    if (ReadSubtitleBlock(input, block, &unitStart, &unitSize) == 0) {
        framing->nextBlock = blockStart;
        return 0;
    }
    if (spuStart != nullptr) *spuStart = unitStart;
    if (spuSize != nullptr) *spuSize = unitSize;
    // A unit ends after its size word at the least, wherever its size points.
    const std::int64_t unitEnd = std::int64_t{unitStart} + std::max<std::int64_t>(unitSize, UnitSizeWordSize);
    // Only the first block that reaches past the end is recorded. Example: unitStart 1000,
    // unitSize 0, fileSize 1001 gives unitEnd 1002, past the end.
    if (unitEnd > framing->fileSize && framing->cutShortAt < 0) framing->cutShortAt = blockStart;
    // The next block is expected right after this unit by its own size, without the two-byte least
    // used above.
    framing->nextBlock = std::int64_t{unitStart} + unitSize;
    return 1;
}

void NoteBytesThatAreNotBlocks(const BlockFraming& framing, const std::string& path, FileOutcome* outcome) {
    // At most one problem is noted: a truncated block outranks leftover bytes, and nothing is
    // noted when reading stopped exactly at the file's size.
    if (framing.cutShortAt >= 0)
        NoteProblem(outcome, AtByte("truncated block", framing.cutShortAt, path));
    else if (framing.nextBlock < framing.fileSize)
        NoteProblem(outcome, AtByte("foreign data", framing.nextBlock, path));
}

}  // namespace ostrel
