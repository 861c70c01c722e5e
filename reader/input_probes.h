// SPDX-License-Identifier: GPL-3.0-or-later
// The table of probes that says what an input is: one row per kind, tried
// in order, each with how the kind is recognised and either how it is read
// (its parts, its opening into streams, its units) or why it is refused. A
// path is looked at once: by its name and type first (a disc), then, opened
// as a file, by its first bytes; what was opened stays open for the
// reading. A new kind of input is one more row here and one more file with
// its recogniser and its reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "platform/dvd_disc.h"
#include "reader/input_kind.h"
#include "reader/subtitle_input.h"
#include "supkit/data_file.h"
#include "supkit/file_kind.h"

namespace ostrel {

struct VideoFileTracks;
struct BluRayTracks;

// What the probes look at, and what they leave open for the reading.
struct InputProbe {
    std::string path;
    bool opened = false;                  // opened as a file: `head` holds its first bytes
    std::unique_ptr<DataFile> file;       // the file, at its start, until a reading takes it
    std::vector<std::uint8_t> head;       // at most FileKindHeadBytes
    FileKind content = FileKind::Empty;   // what the first bytes say (supkit/file_kind)
    std::unique_ptr<platform::DvdOpenResult> disc;  // a disc, once its reading opened it
    std::shared_ptr<VideoFileTracks> video;         // a video file's tracks, once its reading read them
    std::shared_ptr<BluRayTracks> bluray;           // a Blu-ray disc, once its reading opened it
    bool library = false;                           // a library run (-r): a disc's outputs go beside it
};

// How a kind that holds subtitles is read.
struct InputReading {
    // The parts of the input a run reads, as the options ask; null: one part.
    std::vector<InputPart> (*parts)(const OptionList& options, InputProbe* probe, FileOutcome* outcome);
    // Opens one part into streams; false (the problem noted) when there is
    // nothing of it to read.
    bool (*open)(InputProbe* probe, InputPart part, SubtitleInput* input, FileOutcome* outcome);
    // The next unit of a stream (ReadInputUnit).
    bool (*readUnit)(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block);
};

// One row of the table.
struct InputKindRow {
    InputKind kind;
    // Recognised by the path alone, before it is opened as a file.
    bool byPath;
    bool (*recognise)(const InputProbe& probe);
    const InputReading* reading;                       // null for a kind that is refused
    std::string (*refusal)(const std::string& path);   // why it is refused, naming the path
};

// The rows, in the order they are tried; the last recognises anything.
std::span<const InputKindRow> InputKindTable();

// Looks at `path` (opening it as a file unless a row recognises it by its
// path) and gives the first row that recognises it. With `list` ("-list"),
// null is given for a path whose kind has nothing to list (a kind read as
// one part: a ".sup", an index; a kind refused).
const InputKindRow* ProbeInput(const std::string& path, bool list, InputProbe* probe);

// The whole file a probe opened, read from its start; false when it cannot
// be read (or was not opened).
bool ReadProbedFile(InputProbe* probe, std::vector<std::uint8_t>* bytes);

}  // namespace ostrel
