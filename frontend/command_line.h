// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line driver shared by the programs of the suite, and the
// option lookups. A program is a table of what differs between them (its
// name, its screens, its work per file); the driver prints the screens and
// runs the rest. Options begin with "-" or "/" ("--x" reads like "-x"; a
// lone "--" ends the options); every other argument is a file pattern. All
// patterns are expanded before the first input is handled, and the matches
// are handed to the
// program's FileHandler one by one.
#pragma once

#include <string>
#include <vector>

#include "frontend/input_report.h"

namespace ostrel {

// The options of one run, in command-line order, each without its leading
// "-" or "/" and with its case kept.
struct OptionList {
    std::vector<std::string> entries;
};

enum class FileStatus { Ok, Problem, Failed };

// What a file handler tells the driver. Problem: the file was handled but
// something went wrong (an output that could not be written, foreign bytes in
// the input); the run goes on. Failed: the handler's error result; the
// expansion of the current argument stops.
struct FileOutcome {
    FileStatus status = FileStatus::Ok;
    std::vector<std::string> problems;  // printed as "<program>: <problem>\n" on standard error
    std::vector<std::string> notes;     // printed the same way, but not problems (a name that was taken)
    InputReport report;                 // what the input held and what was made of it
};

// Adds a problem; the status becomes at least Problem.
void NoteProblem(FileOutcome* outcome, std::string problem);
// Notes that the input holds nothing the program reads and that this is no
// fault ("no picture subtitles" in a film): a note, not a problem; the
// status is left as it is.
void NoteNothingToRead(FileOutcome* outcome, std::string note);
// Adds the problem `<what> "<path>"`.
void NoteFileProblem(FileOutcome* outcome, const char* what, const std::string& path);

// Notes "-<option> does not apply to <what>: ignored" in `outcome` (not a
// problem) when the run gives the option `name` ("title:" matches
// "-title:3", "sup" only "-sup").
void NoteOptionNotApplying(FileOutcome* outcome, const OptionList& options, const char* name, const std::string& what);

struct OutputGate;

// A program's work on one input: the options, the input's absolute path,
// and the gate its outputs pass (output_gate.h). The outputs it creates are
// put in place together after it returns.
using FileHandler = FileOutcome (*)(const OptionList& options, const char* fullPath, OutputGate* gate);

// A check of an option's value: empty when the value is usable, else what is
// wrong with it ("takes a frame rate above 0 ...").
using OptionValueCheck = std::string (*)(const std::string& value);

// One option a program takes: its name without "-" (compared without regard
// to ASCII case), whether a value follows it after a colon ("fr" stands for
// "-fr:N"), and the check of that value, if any.
struct OptionSpec {
    const char* name = nullptr;
    bool takesValue = false;
    OptionValueCheck check = nullptr;
};

// One program of the suite: what differs from the others. The driver prints
// the banner first on every run; the usage alone when there are no
// arguments; the usage and then the help for "h" or "help"; the version for
// "version" (after the help when both are asked for). When the program
// names its options, every option argument is checked against them (and
// against -o: and -d:, which every program takes) before anything else is
// done: an unknown option or a refused value ends the run, and so does -o:
// with more than one input.
struct Program {
    const char* name = nullptr;  // how messages name it; when null, the name it was started by
    std::string banner;          // its name line, one more line, an empty line
    std::string usage;
    std::string help;            // what the help screen adds after the usage
    std::string version;
    FileHandler fileHandler = nullptr;
    std::vector<OptionSpec> options;  // empty: options are not checked
    // When set, a folder or device named where a file belongs that this says
    // the program reads (a disc) is handed to the handler by its absolute
    // path, as a file is, instead of being refused.
    bool (*readsFolder)(const std::string& path) = nullptr;
    // Every extension the program's outputs take ("-o:" with one of them
    // names only that output).
    std::vector<std::string> outputExtensions;
    // The extensions of the main outputs of an input: with -skip an input
    // for which one of them exists (not the input itself) is left alone.
    std::vector<std::string> mainExtensions;
};

// The options of library runs: "r" (walk the folders given), "skip" (leave
// alone an input whose main outputs exist) and "json" (JSON Lines on
// standard output, every other text on standard error).
std::vector<OptionSpec> LibraryOptions();

// What is wrong with one option argument as `options` see it: empty when it
// is known and its value usable, else `unknown option "-x"` or
// `bad value in "-fr:abc": <check's text>`.
std::string OptionArgumentProblem(const char* argument, const std::vector<OptionSpec>& options);

// Runs one program: banner, usage when there are no arguments, options,
// help and version, then the handler for every matching file. Returns the
// exit status: 1 when an option is refused, when there are options but no
// file pattern (and no help or version), when a handler's outcome was not Ok
// or a file pattern matched nothing, named a folder or something that is not
// a regular file (with -r: a folder that cannot be read); else 0 (also when
// every input was skipped, or held nothing to read).
int RunCommandLine(int argc, char** argv, const Program& program);

// Builds the OptionList from the arguments (argv[0] is skipped), up to a
// lone "--", after which every argument is a file pattern.
OptionList BuildOptionList(int argc, char** argv);

// True when the argument is an option, false when it is a file pattern.
// A lone "-" or "/" is neither (see IsIgnoredArgument).
bool IsOptionArgument(const char* argument);

// True for an argument that is neither option nor pattern: a lone "-" or
// "/", a lone "--", or an empty argument.
bool IsIgnoredArgument(const char* argument);

// 1 when `name` (with or without a leading "-" or "/") stands in the list,
// compared without regard to ASCII case; else 0.
int HasOption(const OptionList* options, const char* name);

// 1 and the rest of the first entry that begins with `prefix` (cut to
// size - 1 bytes) in `value`; else 0 with `value` untouched.
int GetOptionValue(const OptionList* options, const char* prefix, std::string* value,
                   std::size_t size = 256);

}  // namespace ostrel
