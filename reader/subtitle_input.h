// The inputs of the programs that read sub-picture streams, seen as streams
// of units with their times: a ".sup" file (one stream), or a VobSub index
// with its ".sub" beside it (one stream per "id:" line). An index is
// recognised by its first line, whatever its extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "reader/reader_input.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_units.h"

namespace ostrel {

// One stream of an input.
struct InputStream {
    std::string id;          // a VobSub stream's language id; empty for a ".sup"
    int index = 0;           // a VobSub stream's number (substream 0x20 + index)
    // The path whose extension each output of the stream replaces: the input
    // itself when it has one stream, else the input with the id (and, where
    // ids repeat, the index) put before the extension: movie.en.idx,
    // movie.en.1.idx; so that outputs are named movie.en.txt, movie.en.1.sup.
    std::string outputBase;
};

// One unit of a stream.
struct InputUnit {
    std::uint32_t startTime = 0;      // 90 kHz ticks
    std::uint32_t spare = 0;          // the ".sup" block's spare bytes
    std::uint64_t filePosition = 0;   // ".sup": the block's marker; VobSub: the filepos of its first pack
    std::uint32_t supPosition = 0;    // the block's marker in a ".sup" of the stream's units in order
    std::vector<std::uint8_t> bytes;  // the unit from its size word on
    bool truncated = false;           // the ".sup" ended inside the unit (its missing bytes read as 0)
};

// An open input. Read its streams with ReadInputUnit, each from its start.
struct SubtitleInput {
    std::string path;
    bool isVobSub = false;
    bool isVobSubPacks = false;       // read as a ".sup", but it begins with an MPEG pack: a lone ".sub"
    std::string subPath;              // the VobSub's ".sub"
    std::size_t subSize = 0;          // its size in bytes: more than the ".sup" of any of its streams takes
    VobSubIndex index;                // the VobSub's size, palette and langidx (its streams as read)
    std::vector<InputStream> streams;

    // Reading state.
    DataFile sup;
    BlockFraming supFraming;               // where a ".sup" stopped holding blocks
    std::vector<VobSubUnitStream> units;   // a VobSub's good units, per stream
    std::vector<std::size_t> nextUnit;     // per stream: the next of `units`
    std::vector<std::uint32_t> nextSupPosition;
};

// Opens `path` as a ".sup" or a VobSub index (with the ".sub" of the same
// name). False when it cannot be read at all (no such file, an index
// without its ".sub"): the problem is noted in `outcome`. A VobSub's bad
// index lines and damage in its ".sub" are noted there as well, each naming
// its file; the units they spoil are left out of the streams.
bool OpenSubtitleInput(const std::string& path, SubtitleInput* input, FileOutcome* outcome);

// The next unit of stream `stream` into `unit`, and, when `block` is given,
// parsed into it (startTime and spare included). False after the last unit.
bool ReadInputUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block = nullptr);

// After the streams were read: notes in `outcome` where a ".sup" stopped
// holding blocks (NoteBytesThatAreNotBlocks); nothing for a VobSub, whose
// problems were noted on opening.
void FinishSubtitleInput(const SubtitleInput& input, FileOutcome* outcome);

// Starts stream `stream` again from its first unit.
void RewindInputStream(SubtitleInput* input, std::size_t stream);

// The size word of a unit's bytes (0 when it has fewer than 2).
std::uint16_t InputUnitSize(const InputUnit& unit);

// The name of a stream's output: the stream's outputBase with `extension`.
std::string StreamOutputPath(const InputStream& stream, const char* extension);

}  // namespace ostrel
