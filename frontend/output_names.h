// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs put their outputs, one rule for all of them. An output
// goes beside its input, into the folder of -d:FOLDER, or under the name of
// -o:NAME; the output of a device goes into the current folder. When a name
// cannot be used, the next free one is movie.01.srt, movie.02.srt ...
// Which names can be used is the output gate's to decide (output_gate.h).
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel {

// The options "-o:NAME" and "-d:FOLDER" with their checks, for the programs'
// option tables.
std::vector<OptionSpec> OutputOptions();

// Empty when -o:'s value can name a file: not empty, not a folder.
std::string OutputNameProblem(const std::string& value);

// Empty when -d:'s value names a folder that exists.
std::string OutputFolderProblem(const std::string& value);

// True when the run names its output with -o:.
bool NamesOutput(const OptionList& options);

// The value of -o: (empty without it).
std::string NamedOutput(const OptionList& options);

// The name an output takes by the options: `streamBase` with `extension`
// beside the input, in -d:'s folder, or -o:'s name (with the stream's tag
// of `streamBase` against `inputPath` before its extension) when `useName`.
// `named` tells whether -o: gave it.
std::string OutputName(const OptionList& options, const std::string& inputPath, const std::string& streamBase,
                       const char* extension, bool useName, bool* named);

// `path` with ".NN" before its extension (movie.03.srt); `path` itself for 0.
std::string NumberedName(const std::string& path, int number);

// The extension of the name part of `path`, with its dot (empty when none).
std::string ExtensionOf(const std::string& path);

}  // namespace ostrel
