// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line driver: banner, usage, the option list, help and version,
// then every file argument expanded as a wildcard pattern and handed match by
// match to the program's FileHandler.
#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>
#include <utility>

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

bool IsFilePattern(const char* argument) {
    return argument != nullptr && !IsIgnoredArgument(argument) && !IsOptionArgument(argument);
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

// Names the matches from `first` on, which a failed file keeps from being handled.
void PrintSkippedMatches(const std::string& programName, const std::vector<platform::FoundFile>& matches,
                         std::size_t first) {
    if (first >= matches.size()) return;
    std::string names;
    for (std::size_t i = first; i < matches.size(); ++i) names += (i == first ? "\"" : ", \"") + matches[i].name + "\"";
    PrintProblem(programName, "skipped " + names + " (the pattern stops at the first file that fails)");
}

// Checks every option argument against the program's table; prints the
// first refusal and the usage on standard error. True when all pass.
bool OptionsAreKnown(int argc, char** argv, const Program& program, const std::string& programName) {
    if (program.options.empty()) return true;
    std::vector<OptionSpec> known = program.options;
    for (const OptionSpec& output : OutputOptions()) known.push_back(output);
    for (int i = 1; i < argc; ++i) {
        if (!IsOptionArgument(argv[i])) continue;
        const std::string problem = OptionArgumentProblem(argv[i], known);
        if (problem.empty()) continue;
        PrintProblem(programName, problem);
        std::fwrite(program.usage.data(), 1, program.usage.size(), stderr);
        return false;
    }
    return true;
}

bool AsksForScreen(const OptionList& options) {
    return HasOption(&options, "h") || HasOption(&options, "help") || HasOption(&options, "version");
}

// The number of inputs the patterns name (a folder or device counts one).
std::size_t InputCount(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        if (!IsFilePattern(argv[i])) continue;
        count += platform::PathIsTaken(argv[i]) ? 1 : platform::FindMatchingFiles(argv[i]).size();
    }
    return count;
}

bool HasFilePattern(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (IsFilePattern(argv[i])) return true;
    }
    return false;
}

// What keeps a named path from being read as a file: a folder, a device, a
// pipe. Empty for anything else (a file, a pattern, a missing name).
std::string PathKindProblem(const std::string& path) {
    if (platform::IsFolder(path)) return "\"" + path + "\" is a folder, not a subtitle file";
    if (platform::IsDeviceOrPipe(path)) return "\"" + path + "\" is not a regular file";
    return {};
}

// Hands every match of one pattern to the handler until one fails, printing
// the problems each reports. Returns false when the pattern matched nothing;
// `allOk` turns false with the first outcome that is not Ok.
bool ExpandPattern(const char* pattern, const OptionList& options, const Program& program,
                   const std::string& programName, bool* allOk) {
    const std::vector<platform::FoundFile> matches = platform::FindMatchingFiles(pattern);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (program.fileHandler == nullptr) break;
        const platform::FoundFile& match = matches[i];
        if (platform::IsDeviceOrPipe(match.fullPath)) {
            PrintProblem(programName, "\"" + match.fullPath + "\" is not a regular file");
            *allOk = false;
            continue;
        }
        const FileOutcome outcome = program.fileHandler(options, match.fullPath.c_str(), match.name.c_str());
        for (const std::string& note : outcome.notes) PrintProblem(programName, note);
        for (const std::string& problem : outcome.problems) PrintProblem(programName, problem);
        if (outcome.status != FileStatus::Ok) *allOk = false;
        if (outcome.status == FileStatus::Failed) {
            PrintSkippedMatches(programName, matches, i + 1);
            break;
        }
    }
    return !matches.empty();
}

// Hands a folder (or device) the program reads to its handler, printing the
// problems it reports.
void HandleFolder(const char* path, const OptionList& options, const Program& program,
                  const std::string& programName, bool* allOk) {
    if (program.fileHandler == nullptr) return;
    const std::string fullPath = platform::AbsolutePath(path);
    const FileOutcome outcome = program.fileHandler(options, fullPath.c_str(), FileNamePart(fullPath).c_str());
    for (const std::string& problem : outcome.problems) PrintProblem(programName, problem);
    if (outcome.status != FileStatus::Ok) *allOk = false;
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
    for (int i = 1; i < argc; ++i) {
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
    if (!OptionsAreKnown(argc, argv, program, programName)) return FailureStatus;
    const OptionList options = BuildOptionList(argc, argv);
    PrintHelpAndVersion(options, program);
    if (!HasFilePattern(argc, argv)) {
        // A lone "-" alone is no request for work.
        if (AsksForScreen(options) || options.entries.empty()) return SuccessStatus;
        PrintProblem(programName, "no input file given");
        return FailureStatus;
    }
    const std::size_t inputs = NamesOutput(options) ? InputCount(argc, argv) : 0;
    if (inputs > 1) {
        PrintProblem(programName, "-o: names the output of one input, and the file patterns match " +
                                      std::to_string(inputs) + " (say -d:FOLDER instead)");
        return FailureStatus;
    }
    bool allOk = true;
    for (int i = 1; i < argc; ++i) {
        if (!IsFilePattern(argv[i])) continue;
        const std::string kindProblem = PathKindProblem(argv[i]);
        if (!kindProblem.empty() && program.readsFolder != nullptr && program.readsFolder(argv[i])) {
            HandleFolder(argv[i], options, program, programName, &allOk);
            continue;
        }
        if (!kindProblem.empty()) {
            PrintProblem(programName, kindProblem);
            allOk = false;
            continue;
        }
        if (!ExpandPattern(argv[i], options, program, programName, &allOk)) {
            PrintProblem(programName, std::string("no file matches \"") + argv[i] + "\"");
            allOk = false;
        }
    }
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
