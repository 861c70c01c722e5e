// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line driver: banner, usage, the option list, help and version,
// then every file argument expanded as a wildcard pattern and handed match by
// match to the program's FileHandler.
#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/output_gate.h"
#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "platform/file_search.h"
#include "platform/file_system.h"

namespace ostrel {
namespace {

constexpr char DashMark = '-';
constexpr char SlashMark = '/';
constexpr std::size_t SingleMarkLength = 1;
constexpr std::size_t DoubleDashLength = 2;
constexpr const char* FallbackProgramName = "Ostrel";
constexpr int SuccessStatus = 0;
constexpr int FailureStatus = 1;
constexpr char ValueMark = ':';

bool BeginsWithMark(const char* text) {
    return text != nullptr && (text[0] == DashMark || text[0] == SlashMark);
}

bool BeginsWithDoubleDash(const char* text) {
    return text[0] == DashMark && text[1] == DashMark;
}

// The option's entry: the argument without its "-", "--" or "/".
std::string OptionEntry(const char* argument) {
    return std::string(argument + (BeginsWithDoubleDash(argument) ? DoubleDashLength : SingleMarkLength));
}

// A name or prefix as the lookups take it: one leading "-" or "/" dropped.
const char* WithoutMark(const char* name) {
    return BeginsWithMark(name) ? name + 1 : name;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `text` begins with the `length` bytes of `prefix`, ASCII case folded.
bool BeginsWithIgnoringCase(const std::string& text, const char* prefix, std::size_t length) {
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

std::string ProgramName(int argc, char** argv, const Program& program) {
    if (program.name != nullptr && program.name[0] != '\0') return program.name;
    if (argc < 1 || argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0') return FallbackProgramName;
    const std::string name = FileNamePart(argv[0]);
    return name.empty() ? FallbackProgramName : name;
}

void PrintScreen(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The help and version screens the options ask for.
void PrintHelpAndVersion(const OptionList& options, const Program& program) {
    if (HasOption(&options, "h") || HasOption(&options, "help")) {
        PrintScreen(program.usage);
        PrintScreen(program.help);
    }
    if (HasOption(&options, "version")) PrintScreen(program.version);
}

void PrintProblem(const std::string& programName, const std::string& problem) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), problem.c_str());
}

bool AsksForScreen(const OptionList& options) {
    return HasOption(&options, "h") || HasOption(&options, "help") || HasOption(&options, "version");
}

bool IsEndOfOptions(const char* argument) { return argument != nullptr && std::strcmp(argument, "--") == 0; }

bool HasWildcard(const char* pattern) { return std::strpbrk(pattern, "*?") != nullptr; }

// What keeps a named path from being read as a file: a folder, a device, a
// pipe. Empty for anything else (a file, a pattern, a missing name).
std::string PathKindProblem(const std::string& path) {
    if (platform::IsFolder(path)) return "\"" + path + "\" is a folder, not a subtitle file";
    if (platform::IsDeviceOrPipe(path)) return "\"" + path + "\" is not a regular file";
    return {};
}

// One input of the run, as its pattern found it.
struct RunInput {
    std::string fullPath;
    std::string name;      // as the folder holds it
    std::size_t pattern;   // which pattern found it
};

// The run's arguments sorted: option arguments and file patterns.
struct Arguments {
    std::vector<const char*> options;
    std::vector<const char*> patterns;
};

// True when `argument` is an option of the program: "/" followed by a
// name the program knows is one, where a path would be ambiguous.
bool IsProgramOption(const char* argument, const Program& program) {
    if (!IsOptionArgument(argument)) return false;
    if (argument[0] != SlashMark || program.options.empty()) return true;
    std::vector<OptionSpec> known = program.options;
    for (const OptionSpec& output : OutputOptions()) known.push_back(output);
    return OptionArgumentProblem(argument, known).rfind("unknown option", 0) != 0;
}

Arguments SortArguments(int argc, char** argv, const Program& program) {
    Arguments sorted;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && IsEndOfOptions(argument)) {
            optionsEnded = true;
        } else if (optionsEnded) {
            if (argument != nullptr && argument[0] != '\0') sorted.patterns.push_back(argument);
        } else if (IsProgramOption(argument, program)) {
            sorted.options.push_back(argument);
        } else if (!IsIgnoredArgument(argument)) {
            sorted.patterns.push_back(argument);
        }
    }
    return sorted;
}

// Checks every option argument against the program's table; prints the
// first refusal and the usage on standard error. True when all pass.
bool OptionsAreKnown(const Arguments& arguments, const Program& program, const std::string& programName) {
    if (program.options.empty()) return true;
    std::vector<OptionSpec> known = program.options;
    for (const OptionSpec& output : OutputOptions()) known.push_back(output);
    for (const char* argument : arguments.options) {
        const std::string problem = OptionArgumentProblem(argument, known);
        if (problem.empty()) continue;
        PrintProblem(programName, problem);
        std::fwrite(program.usage.data(), 1, program.usage.size(), stderr);
        return false;
    }
    return true;
}

// Every input the patterns name, in order, each pattern expanded once; what
// names none is reported.
std::vector<RunInput> ExpandPatterns(const Arguments& arguments, const Program& program,
                                     const std::string& programName, bool* allOk) {
    std::vector<RunInput> inputs;
    for (std::size_t p = 0; p < arguments.patterns.size(); ++p) {
        const char* pattern = arguments.patterns[p];
        const std::string kindProblem = PathKindProblem(pattern);
        if (!kindProblem.empty() && program.readsFolder != nullptr && program.readsFolder(pattern)) {
            const std::string fullPath = platform::AbsolutePath(pattern);
            inputs.push_back({fullPath, FileNamePart(fullPath), p});
            continue;
        }
        if (!kindProblem.empty()) {
            PrintProblem(programName, kindProblem);
            *allOk = false;
            continue;
        }
        const std::vector<platform::FoundFile> matches = platform::FindMatchingFiles(pattern);
        if (matches.empty()) {
            PrintProblem(programName, HasWildcard(pattern) ? std::string("no file matches \"") + pattern + "\""
                                                           : std::string("\"") + pattern + "\" not found");
            *allOk = false;
        }
        for (const platform::FoundFile& match : matches) {
            if (platform::IsDeviceOrPipe(match.fullPath)) {
                PrintProblem(programName, "\"" + match.fullPath + "\" is not a regular file");
                *allOk = false;
                continue;
            }
            inputs.push_back({match.fullPath, match.name, p});
        }
    }
    return inputs;
}

// Names the inputs from `first` on that came from the same pattern as the
// input before it, which failed and so keeps them from being handled.
std::size_t SkipRestOfPattern(const std::string& programName, const std::vector<RunInput>& inputs,
                              std::size_t first) {
    std::size_t end = first;
    while (end < inputs.size() && inputs[end].pattern == inputs[first - 1].pattern) ++end;
    if (end == first) return end;
    std::string names;
    for (std::size_t i = first; i < end; ++i) names += (i == first ? "\"" : ", \"") + inputs[i].name + "\"";
    PrintProblem(programName, "skipped " + names + " (the pattern stops at the first file that fails)");
    return end;
}

// Hands every input to the handler, each with its outputs put in place
// when it is done, and prints what each reports.
bool HandleInputs(const std::vector<RunInput>& inputs, const OptionList& options, const Program& program,
                  const std::string& programName) {
    bool allOk = true;
    OutputGate gate;
    std::vector<std::string> paths;
    for (const RunInput& input : inputs) paths.push_back(input.fullPath);
    StartRun(&gate, &options, std::move(paths), program.outputExtensions);
    for (std::size_t i = 0; i < inputs.size() && program.fileHandler != nullptr;) {
        StartInput(&gate, inputs[i].fullPath);
        FileOutcome outcome = program.fileHandler(options, inputs[i].fullPath.c_str(), &gate);
        PlaceOutputs(&gate, &outcome);
        for (const std::string& note : outcome.notes) PrintProblem(programName, note);
        for (const std::string& problem : outcome.problems) PrintProblem(programName, problem);
        if (outcome.status != FileStatus::Ok) allOk = false;
        ++i;
        if (outcome.status == FileStatus::Failed) i = SkipRestOfPattern(programName, inputs, i);
    }
    return allOk;
}

}  // namespace

bool IsIgnoredArgument(const char* argument) {
    if (argument == nullptr || argument[0] == '\0') return true;
    if (argument[1] == '\0') return BeginsWithMark(argument);
    return BeginsWithDoubleDash(argument) && argument[2] == '\0';
}

bool IsOptionArgument(const char* argument) {
    if (IsIgnoredArgument(argument) || !BeginsWithMark(argument)) return false;
    if (argument[0] == DashMark) return true;
    // An absolute path begins with "/" as well: it holds a second "/" or names
    // something that exists.
    if (std::strchr(argument + 1, SlashMark) != nullptr) return false;
    return !platform::PathExists(argument);
}

OptionList BuildOptionList(int argc, char** argv) {
    OptionList options;
    if (argv == nullptr) return options;
    for (int i = 1; i < argc && !IsEndOfOptions(argv[i]); ++i) {
        if (IsOptionArgument(argv[i])) options.entries.push_back(OptionEntry(argv[i]));
    }
    return options;
}

int RunCommandLine(int argc, char** argv, const Program& program) {
    PrintScreen(program.banner);
    if (argc < 2 || argv == nullptr) {
        PrintScreen(program.usage);
        return SuccessStatus;
    }
    const std::string programName = ProgramName(argc, argv, program);
    const Arguments arguments = SortArguments(argc, argv, program);
    if (!OptionsAreKnown(arguments, program, programName)) return FailureStatus;
    OptionList options;
    for (const char* argument : arguments.options) options.entries.push_back(OptionEntry(argument));
    PrintHelpAndVersion(options, program);
    if (arguments.patterns.empty()) {
        // A lone "-" alone is no request for work.
        if (AsksForScreen(options) || options.entries.empty()) return SuccessStatus;
        PrintProblem(programName, "no input file given");
        return FailureStatus;
    }
    bool allOk = true;
    const std::vector<RunInput> inputs = ExpandPatterns(arguments, program, programName, &allOk);
    if (NamesOutput(options) && inputs.size() > 1) {
        PrintProblem(programName, "-o: names the output of one input, and the file patterns match " +
                                      std::to_string(inputs.size()) + " (say -d:FOLDER instead)");
        return FailureStatus;
    }
    if (!HandleInputs(inputs, options, program, programName)) allOk = false;
    return allOk ? SuccessStatus : FailureStatus;
}

std::string OptionArgumentProblem(const char* argument, const std::vector<OptionSpec>& options) {
    const std::string entry = OptionEntry(argument);
    for (const OptionSpec& known : options) {
        if (known.name == nullptr) continue;
        const std::size_t length = std::strlen(known.name);
        if (!BeginsWithIgnoringCase(entry, known.name, length)) continue;
        if (!known.takesValue) {
            if (entry.size() == length) return {};
            continue;
        }
        if (entry.size() <= length || entry[length] != ValueMark) continue;
        if (known.check == nullptr) return {};
        const std::string problem = known.check(entry.substr(length + 1));
        if (problem.empty()) return {};
        return std::string("bad value in \"") + argument + "\": " + problem;
    }
    return std::string("unknown option \"") + argument + "\"";
}

void NoteProblem(FileOutcome* outcome, std::string problem) {
    if (outcome == nullptr) return;
    outcome->problems.push_back(std::move(problem));
    if (outcome->status == FileStatus::Ok) outcome->status = FileStatus::Problem;
}

void NoteFileProblem(FileOutcome* outcome, const char* what, const std::string& path) {
    NoteProblem(outcome, std::string(what) + " \"" + path + "\"");
}

void NoteOptionNotApplying(FileOutcome* outcome, const OptionList& options, const char* name, const std::string& what) {
    if (outcome == nullptr || name == nullptr || name[0] == '\0') return;
    const bool takesValue = name[std::strlen(name) - 1] == ValueMark;
    std::string value;
    if (takesValue ? GetOptionValue(&options, name, &value) == 0 : HasOption(&options, name) == 0) return;
    const std::string given = takesValue ? std::string(name) + value : std::string(name);
    outcome->notes.push_back("-" + given + " does not apply to " + what + ": ignored");
}

int HasOption(const OptionList* options, const char* name) {
    if (options == nullptr || name == nullptr) return 0;
    const char* bare = WithoutMark(name);
    const std::size_t length = std::strlen(bare);
    if (length == 0) return 0;
    for (const std::string& entry : options->entries) {
        if (entry.size() == length && BeginsWithIgnoringCase(entry, bare, length)) return 1;
    }
    return 0;
}

int GetOptionValue(const OptionList* options, const char* prefix, std::string* value, std::size_t size) {
    if (options == nullptr || prefix == nullptr || value == nullptr) return 0;
    const char* bare = WithoutMark(prefix);
    const std::size_t length = std::strlen(bare);
    if (length == 0) return 0;
    for (const std::string& entry : options->entries) {
        if (!BeginsWithIgnoringCase(entry, bare, length)) continue;
        // The value keeps room for the terminating NUL of a buffer of `size` bytes.
        const std::size_t room = size == 0 ? 0 : size - 1;
        *value = entry.substr(length, room);
        return 1;
    }
    return 0;
}

}  // namespace ostrel
