// SPDX-License-Identifier: GPL-3.0-or-later
// The one gate every output of a run passes. The driver knows the run's
// inputs before the first is handled; each output is named here by one
// table of rules, written unseen (a staged file) and put in place with the
// other outputs of its input when that input is done, or not at all.
//
//   the output's name ...                      what happens
//   is a file the run reads                    refused: a problem, the input fails
//   was named for another input of the run     the next free name, with a note
//   exists, and people edit such files         the next free name, with a note
//   exists, and is not what goes there         the next free name, with a note
//   exists, and is what the program makes      replaced whole
//   is the name -o: gives                      replaced whole (what derives from it
//                                              follows the rows above)
//
// A name that is free when planned is claimed when placed: if another
// process took it meanwhile, the table decides again with that file there
// (the next free name, or the file replaced), so two runs never write one
// file twice.
//
// With -skip an input whose main output exists is left alone: before it is
// read when the driver can name that output (AlreadyMade), else when the
// handler asks for it, and at the latest when it is placed and another run
// made it meanwhile; its other outputs are then dropped.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/command_line.h"
#include "platform/staged_file.h"

namespace ostrel {

// Whether an output may replace an older file of its name.
enum class OutputUse {
    HandEdited,   // subtitle text, SubRip, a VobSub index, WebVTT, ASS: never replaced
    Regenerated,  // what the program makes again (a DVD stream, a log, a page, its pictures)
    Kept,         // new kinds of output: never replaced unless -o: names it
};

// What the existing file at `path` is, when it is not what the program
// writes there ("a PGS stream"); empty when it is.
using ForeignKind = std::string (*)(const std::string& path);

// A file named after an output and placed with it, written only when the
// program asks for it (CompanionOf): the ".sub" beside an ".idx", the
// forced entries beside the SubRip file.
struct OutputCompanion {
    const char* extension = "";  // replaces the output's own
    OutputUse use = OutputUse::Regenerated;
    ForeignKind foreign = nullptr;
    // The pair is found by its common name (a VobSub's ".idx" and ".sub"),
    // so when this name cannot be used the output moves with it. Other
    // companions take a numbered name of their own where the output's name
    // was given with -o:.
    bool sharesName = false;
};

// One output to name.
struct OutputRequest {
    std::string inputPath;   // the input as given to the program
    std::string streamBase;  // the input, or for one of several streams the input with the stream's tag (movie.en.idx)
    std::string extension;                       // the output's own, with its dot
    OutputUse use = OutputUse::Regenerated;
    std::span<const OutputCompanion> companions;
    ForeignKind foreign = nullptr;               // for Regenerated: a file this says is foreign is kept
    bool derived = false;                        // named after another output (a forced file): -o: does not name it
};

// The request for an output at `path` itself, named after another output
// of `inputPath` (a picture beside a text or a page): -o: does not name it.
OutputRequest DerivedRequest(const std::string& inputPath, const std::string& path, OutputUse use, ForeignKind foreign);

// An output being written.
struct OutputFile {
    std::string path;  // its name, as planned
    platform::StagedFile staged;
    bool replaces = false;      // an older file of the name is replaced
    bool named = false;         // -o: names it
    bool main = false;          // a main output of the input (not named after another output)
    OutputUse use = OutputUse::Regenerated;
    ForeignKind foreign = nullptr;
    const char* extension = ""; // for a companion: the extension it was asked for with
    std::vector<std::unique_ptr<OutputFile>> companions;
};

// The run's plan: its inputs, the names its outputs took, and the outputs
// of the input being worked on.
struct OutputGate {
    const OptionList* options = nullptr;
    std::vector<std::string> outputExtensions;  // every extension the program writes, with the dot
    std::vector<std::string> inputs;            // absolute paths of every input of the run
    std::vector<platform::FileIdentity> inputFiles;  // the files they name
    std::unordered_set<std::string> claimed;    // outputs named so far in the run (absolute paths)
    std::string input;                          // the input being worked on
    std::vector<std::unique_ptr<OutputFile>> pending;
    std::FILE* progress = stdout;               // where "input --> output" lines go
    bool skipExisting = false;                  // -skip: an input whose main output exists is left alone
    bool skipped = false;                       // the current input is left alone
    std::string skipNote;                       // and why
    struct RunWatch* watch = nullptr;           // the run's progress reports (run_progress.h), when any
};

// Starts a run over `inputs` (absolute paths).
void StartRun(OutputGate* gate, const OptionList* options, std::vector<std::string> inputs,
              std::vector<std::string> outputExtensions);

// For -skip: the first existing main output of `inputPath` among
// `extensions` (as the options name them; the input itself is never one),
// or empty when none exists. Empty for a disc (a folder, a device, an
// image), whose outputs are named after its label: CreateOutput decides.
std::string AlreadyMade(const OutputGate& gate, const std::string& inputPath,
                        const std::vector<std::string>& extensions);

// The line -skip prints for an input left alone because of `existing`.
std::string SkipNote(const std::string& inputPath, const std::string& existing, bool meanwhile);

// Starts the outputs of one input.
void StartInput(OutputGate* gate, const std::string& input);

// Names and opens an output (and its companions) by the table above. Null
// when it is refused or cannot be created: the problem is noted in `outcome`.
// Null as well, with the gate's `skipped` set and nothing noted, when -skip
// is given and a main output's name exists: the input is left alone.
OutputFile* CreateOutput(OutputGate* gate, const OutputRequest& request, FileOutcome* outcome);

// True when an output of `inputPath` with `extension` could be created
// where the options put it (a file can be made in that folder); else the
// problem is noted. For a program that reads long before it writes.
bool CanCreateOutput(const OutputGate& gate, const std::string& inputPath, const char* extension,
                     FileOutcome* outcome);

// The companion of `output` with `extension`.
OutputFile* CompanionOf(OutputFile* output, const char* extension);

// Gives up the companion of `output` with `extension` when CompanionOf never
// asked for it: its name is no longer the run's, so a later output may take
// it (a forced track that follows a track with no forced entries).
void ReleaseCompanion(OutputGate* gate, OutputFile* output, const char* extension);

// Prints "<input> --> <output>" for the main output of an input.
void AnnounceOutput(const OutputGate& gate, const std::string& inputPath, const std::string& outputPath);

// Appends bytes to an output.
void WriteOutput(OutputFile* output, std::span<const std::uint8_t> bytes);
void WriteOutput(OutputFile* output, const std::string& text);

// Says that nothing more will be written to the output.
void FinishOutput(OutputFile* output);

// Writes the whole of an output at once.
void WriteWholeOutput(OutputFile* output, const std::string& text);

// Drops an output of the current input (and its companions): it will not
// be placed.
void DiscardOutput(OutputGate* gate, OutputFile* output);

// Puts every output of the current input in place, together: when one was
// not written whole or cannot be placed, none is, and the problem is noted.
// The names placed are added to the outcome's report.
void PlaceOutputs(OutputGate* gate, FileOutcome* outcome);

// Drops every output of the current input.
void DiscardOutputs(OutputGate* gate);

// A handler's run on one input through a gate of its own, as the driver
// runs it: for the tests, the fuzz targets and the benchmarks.
FileOutcome RunFileHandler(FileHandler handler, const OptionList& options, const std::string& path);

}  // namespace ostrel
