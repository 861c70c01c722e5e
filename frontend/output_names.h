// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs put their outputs, one rule for all of them. An output
// goes beside its input, into the folder of -d:FOLDER, or under the name of
// -o:NAME; the output of a device goes into the current folder. An output
// people edit by hand (subtitle text, SubRip, a VobSub index) never replaces
// an older file: it takes the next free name (movie.01.srt) and says so. An
// output the programs make again (a ".sup", a log, a page, pictures) and a
// file the user names with -o: are replaced whole.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel {

// Whether an output may replace an older file of its name.
enum class OutputUse { HandEdited, Regenerated };

// One output to name.
struct OutputRequest {
    std::string inputPath;   // the input as given to the program
    std::string streamBase;  // the input, or for one of several streams the input with the stream's tag (movie.en.idx)
    const char* extension = "";                  // the output's own, with its dot
    OutputUse use = OutputUse::Regenerated;
    std::span<const char* const> companions;     // extensions of outputs named with it (".sub" beside ".idx")
};

// The options "-o:NAME" and "-d:FOLDER" with their checks, for the programs'
// option tables.
std::vector<OptionSpec> OutputOptions();

// Empty when -o:'s value can name a file: not empty, not a folder.
std::string OutputNameProblem(const std::string& value);

// Empty when -d:'s value names a folder that exists.
std::string OutputFolderProblem(const std::string& value);

// True when the run names its output with -o:.
bool NamesOutput(const OptionList& options);

// The path of the output: by the rule above, the next free name for a
// hand-edited one (noted in `outcome` when taken). The companions' paths
// are this path with their extensions.
std::string OutputPath(const OptionList& options, const OutputRequest& request, FileOutcome* outcome);

// The first of `path`, then `path` with .01, .02 ... before its extension,
// that is taken by no file system entry, nor are its companions.
std::string FreeOutputName(const std::string& path, std::span<const char* const> companions = {});

}  // namespace ostrel
