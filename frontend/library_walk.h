// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs of a library run (-r): the folders given are walked, and each
// film (a container), disc folder, ".sup" and VobSub index found is one
// input. A DVD folder (VIDEO_TS, or the folder above it) and a Blu-ray
// folder (one holding BDMV) are one input each and are not walked into; nor
// are VIDEO_TS, BDMV and STREAM anywhere. Other files are passed over. A
// folder reached twice (a link back up the tree) is walked once; a folder
// that cannot be read is named and the walk goes on.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel {

// What the walk takes from the program.
struct WalkRules {
    const OptionList* options = nullptr;
    bool (*readsFolder)(const std::string& path) = nullptr;  // a disc folder the program reads
    std::vector<std::string> outputExtensions;               // what the program writes
};

// One input found, and when its file was last changed.
struct FoundInput {
    std::string path;
    bool folder = false;
    long long modified = 0;
};

struct WalkResult {
    std::vector<FoundInput> inputs;     // in byte order of their paths
    std::vector<std::string> problems;  // folders that cannot be read, disc folders not read
};

// Walks the folder at `root` (an absolute path), adding to `result`.
void WalkFolder(const std::string& root, const WalkRules& rules, WalkResult* result);

// Sorts the inputs by path (bytewise), keeps each file once, and leaves out
// every file that the same command would write for another input found (by
// its name: the other input's output name with one of the program's output
// extensions, perhaps with a stream's tags before it, and not older than that
// input): it is that input's output, not an input.
void SettleInputs(const WalkRules& rules, std::vector<FoundInput>* inputs);

// True when `candidate` is named as an output of `input` would be: the name
// OutputName gives `input` with the candidate's extension (one the program
// writes), or that name with tags before the extension (movie.en.sup,
// movie.en.0.sup, movie.dvd.sup, movie.01.sup).
bool IsOutputNameOf(const WalkRules& rules, const std::string& input, const std::string& candidate);

// True when the walk takes a file of this name as an input.
bool IsLibraryInputName(const std::string& name);

}  // namespace ostrel
