// The command-line driver shared by the programs of the suite, and the
// option lookups. A program is a table of what differs between them (its
// name, its screens, its work per file); the driver prints the screens and
// runs the rest. Options begin with "-" or "/" ("--" reads like "-"); every
// other argument is a file pattern whose matches are handed to the
// program's FileHandler one by one.
#pragma once

#include <string>
#include <vector>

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
};

// Adds a problem; the status becomes at least Problem.
void NoteProblem(FileOutcome* outcome, std::string problem);
// Adds the problem `<what> "<path>"`.
void NoteFileProblem(FileOutcome* outcome, const char* what, const std::string& path);

// A program's work on one file: options, the file's absolute path, its bare name.
using FileHandler = FileOutcome (*)(const OptionList& options, const char* fullPath, const char* fileName);

// One program of the suite: what differs from the others. The driver prints
// the banner first on every run; the usage alone when there are no
// arguments; the usage and then the help for "h" or "help"; the version for
// "version" (after the help when both are asked for).
struct Program {
    const char* name = nullptr;  // how messages name it; when null, the name it was started by
    std::string banner;          // its name line, one more line, an empty line
    std::string usage;
    std::string help;            // what the help screen adds after the usage
    std::string version;
    FileHandler fileHandler = nullptr;
};

// Runs one program: banner, usage when there are no arguments, options,
// help and version, then the handler for every matching file. Returns the
// exit status: 1 when a handler's outcome was not Ok or a file pattern
// matched nothing, else 0.
int RunCommandLine(int argc, char** argv, const Program& program);

// Builds the OptionList from the arguments (argv[0] is skipped).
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
