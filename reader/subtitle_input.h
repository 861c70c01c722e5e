// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs of the programs that read sub-picture streams, seen as streams
// of units with their times: a ".sup" file (one stream), a VobSub index
// with its ".sub" beside it (one stream per "id:" line), a title of a
// DVD-Video disc (one stream per subtitle stream, read like a VobSub's), a
// Blu-ray PGS ".sup" (one stream of blocks made from its pictures, see
// pgs_input.h), or a video file (one part per picture subtitle track, read
// like a VobSub's stream or a PGS ".sup", see video_file_reading.h). What an
// input is, is decided once when it is opened, by the table of probes
// (input_probes.h): an index is recognised by its first line, a PGS stream
// by its marker "PG", whatever the extension. This is the one way the
// reading programs open inputs and read units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "reader/input_kind.h"
#include "reader/pgs_input.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_units.h"

namespace ostrel {

// One stream of an input.
struct InputStream {
    std::string id;          // a VobSub stream's language id (a video file's track's, two letters where they exist); empty for a ".sup"
    int index = 0;           // a VobSub stream's number (substream 0x20 + index); a disc's logical stream number; 0 for a video file's track
    // The path whose extension each output of the stream replaces: the input
    // itself when it has one stream, else the input with the id (and, where
    // ids repeat, the index) put before the extension: movie.en.idx,
    // movie.en.1.idx; so that outputs are named movie.en.txt, movie.en.1.sup.
    // A disc's streams are named in the current folder after the disc, always
    // with their id: MOVIE.en.dvd, MOVIE.t03.fr.dvd; in a library run (-r)
    // beside the disc, after the folder that holds it: Film/Film.en.dvd.
    std::string outputBase;
    // How its file marks it ("forced", "default"): a video file's tracks.
    std::vector<std::string> flags;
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

// Where the blocks of a ".sup" input stopped, as its reading found it.
struct SupFraming {
    std::int64_t fileSize = 0;
    std::int64_t nextBlock = -1;   // the position that held no block marker; -1 before the end
    std::int64_t cutShortAt = -1;  // file position of the first block the end of the file cut short; -1 when none
};

// The part of an input that one opening reads: the title of a disc (0 for
// its main title). A file has one part.
struct InputPart {
    int title = 0;
    int track = -1;  // a video file's: the place of the track among its subtitle tracks
};

struct InputProbe;
struct InputKindRow;

// An input as its one opening found it: what it is, and the parts of it
// that a run reads.
struct InputSource {
    std::string path;
    InputKind kind = InputKind::Other;
    std::vector<InputPart> parts;  // none when it is refused, or nothing of it is to be read
    const InputKindRow* row = nullptr;
    std::shared_ptr<InputProbe> probe;  // what was opened, kept for the reading of its parts
};

// An open input. Read its streams with ReadInputUnit, each once, from its start.
struct SubtitleInput {
    std::string path;
    InputKind kind = InputKind::Other;
    // The path whose extension the outputs made of all its streams replace:
    // the input itself; for a disc, its name in the current folder
    // (MOVIE.dvd, MOVIE.t03.dvd).
    std::string outputBase;
    bool isVobSub = false;            // its streams come with an index: a VobSub's, a disc's, a video file's DVD track's
    bool isPgs = false;               // its stream is made of PGS pictures: a PGS ".sup"'s, a video file's PGS or DVB track's
    int title = 0;                    // the disc's title read
    std::string subPath;              // the VobSub's ".sub"
    std::size_t subSize = 0;          // its size in bytes: more than the ".sup" of any of its streams takes
    VobSubIndex index;                // the VobSub's size, palette and langidx (its streams as read)
    std::vector<InputStream> streams;
    PgsReading pgs;                   // a PGS stream's: set pgs.choice before reading its first unit

    // Reading state.
    FileOutcome* outcome = nullptr;        // where problems met in reading are noted
    bool (*readUnit)(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) = nullptr;
    std::unique_ptr<DataFile> sup;
    SupFraming supFraming;
    std::vector<VobSubUnitStream> units;   // a VobSub's good units, per stream
    std::vector<std::size_t> nextUnit;     // per stream: the next of `units`
    std::vector<std::uint32_t> nextSupPosition;
};

// Opens `path` once and says what it is (InputKindTable), with the parts a
// run reads as the options ask: a file is one part; a disc gives the title
// "-title:N" names, every title with subtitle streams for "-title:all", else
// its main title; a video file gives the tracks "-track:" names, else each
// of its picture subtitle tracks. "-list" reads none: a disc's or a video
// file's listing is printed instead (any other file has none to list, a
// problem). A kind that
// holds no subtitles (an empty file, a lone VobSub ".sub", a disc's .IFO or
// .VOB given alone, a picture, plain text, other bytes that do not begin
// with a block) and a file that cannot be opened are refused: no parts, the
// problem noted in `outcome`, naming the kind of file.
InputSource OpenInput(const OptionList& options, const std::string& path, FileOutcome* outcome);

// Opens part `part` of the source as streams. False when nothing of it can
// be read: an index without its ".sub", no such title. An index with no
// streams and a stream with no units are failures (the outcome Failed,
// naming them), and such a stream is left out, so that no output is made
// for it. A VobSub's bad index lines, damage in its ".sub" and damage on a
// disc are noted as well, each naming its file; the units they spoil are
// left out of the streams. Problems met later in reading are noted in the
// same `outcome`, which must outlive the reading.
bool OpenInputPart(InputSource* source, InputPart part, SubtitleInput* input, FileOutcome* outcome);

// OpenInput without options and OpenInputPart of `part` in one.
bool OpenSubtitleInput(const std::string& path, SubtitleInput* input, FileOutcome* outcome, InputPart part = {});

// The next unit of stream `stream` into `unit`, and, when `block` is given,
// parsed into it (startTime and spare included). False after the last unit.
// A PGS stream's units are made from its pictures on the first read; a
// picture too large for a unit's code is noted then (`picture too large for
// a sub-picture at byte N in "<path>"`), and one whose unit would be larger
// than a size word can say is given with its block but no bytes.
// Where a ".sup" stopped holding blocks is noted when its stream ends:
// `truncated block at byte N in "<path>"` or `foreign data at byte N in
// "<path>"` when not all of its bytes were blocks.
bool ReadInputUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block = nullptr);


// The size word of a unit's bytes (0 when it has fewer than 2).
std::uint16_t InputUnitSize(const InputUnit& unit);

// The name of a stream's output: the stream's outputBase with `extension`.
std::string StreamOutputPath(const InputStream& stream, const char* extension);

// Sets the outputBase of each stream of an input at `path`: the input itself
// for one stream (unless every stream is to carry its id), else the input
// with the stream's id (and, where ids repeat, its index) before the
// extension.
void NameStreams(const std::string& path, std::vector<InputStream>* streams, bool alwaysWithId = false);

}  // namespace ostrel
