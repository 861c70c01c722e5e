// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line driver: banner, usage, the option list, help and version,
// then every file argument expanded as a wildcard pattern and handed match by
// match to the program's FileHandler.
#include "frontend/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/json_events.h"
#include "frontend/library_walk.h"
#include "frontend/output_gate.h"
#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "frontend/run_progress.h"
#include "platform/file_search.h"
#include "platform/file_system.h"
#include "platform/folder_list.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"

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

// How the run reports: its name on standard error, JSON events (-json),
// the progress of a library run (-r).
struct RunContext {
    std::string programName;
    std::FILE* json = nullptr;
    bool library = false;  // -r
    bool skip = false;     // -skip
    RunWatch watch;
};

// A problem of the run that no input's handling met (a pattern, a folder).
void PrintRunProblem(RunContext* run, const std::string& problem) {
    HideProgressLine(&run->watch);
    PrintProblem(run->programName, problem);
    PrintProblemEvent(run->json, {}, 0, problem);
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

// A library run's inputs in byte order of their paths, each once, without
// the files that are outputs of other inputs.
void SettleLibraryInputs(const Program& program, const OptionList& options, std::vector<RunInput>* inputs) {
    const WalkRules rules{&options, program.readsFolder, program.outputExtensions};
    std::vector<FoundInput> found;
    for (const RunInput& input : *inputs) {
        const platform::FolderEntry entry = platform::DescribePath(input.fullPath);
        found.push_back({input.fullPath, entry.folder, entry.modified});
    }
    SettleInputs(rules, &found);
    std::vector<RunInput> settled;
    for (const FoundInput& kept : found) {
        const auto original = std::find_if(inputs->begin(), inputs->end(),
                                           [&kept](const RunInput& input) { return input.fullPath == kept.path; });
        settled.push_back(*original);
    }
    *inputs = std::move(settled);
}

// A library run's inputs under the folders a pattern names (walked, or a
// disc folder taken whole); false when it names no folder.
bool WalkPatternFolders(const char* pattern, std::size_t p, const Program& program, const OptionList& options,
                        RunContext* run, std::vector<RunInput>* inputs, bool* allOk) {
    const std::vector<platform::FoundFile> folders = platform::FindMatchingFolders(pattern);
    const WalkRules rules{&options, program.readsFolder, program.outputExtensions};
    WalkResult walked;
    for (const platform::FoundFile& folder : folders) {
        if (program.readsFolder != nullptr && program.readsFolder(folder.fullPath))
            walked.inputs.push_back({folder.fullPath, true, 0});
        else
            WalkFolder(folder.fullPath, rules, &walked);
    }
    for (const std::string& problem : walked.problems) PrintRunProblem(run, problem);
    if (!walked.problems.empty()) *allOk = false;
    // A folder with nothing to read is no fault, but a mistyped folder must
    // not pass in silence.
    if (!folders.empty() && walked.inputs.empty() && walked.problems.empty()) {
        const std::string note = "nothing to read in \"" + std::string(pattern) + "\"";
        HideProgressLine(&run->watch);
        PrintProblem(run->programName, note);
        if (run->json != nullptr) PrintNoteEvent(run->json, {}, note);
    }
    for (const FoundInput& found : walked.inputs) inputs->push_back({found.path, FileNamePart(found.path), p});
    return !folders.empty();
}

// Every input the patterns name, in order, each pattern expanded once; what
// names none is reported. A library run walks the folders they name, and
// its inputs are sorted by path, each once, without the outputs of others.
std::vector<RunInput> ExpandPatterns(const Arguments& arguments, const Program& program, const OptionList& options,
                                     RunContext* run, bool* allOk) {
    std::vector<RunInput> inputs;
    for (std::size_t p = 0; p < arguments.patterns.size(); ++p) {
        const char* pattern = arguments.patterns[p];
        const std::string kindProblem = PathKindProblem(pattern);
        if (!kindProblem.empty() && program.readsFolder != nullptr && program.readsFolder(pattern)) {
            const std::string fullPath = platform::AbsolutePath(pattern);
            inputs.push_back({fullPath, FileNamePart(fullPath), p});
            continue;
        }
        bool walked = false;
        if (run->library && (platform::IsFolder(pattern) || HasWildcard(pattern)))
            walked = WalkPatternFolders(pattern, p, program, options, run, &inputs, allOk);
        if (walked && platform::IsFolder(pattern)) continue;
        if (!kindProblem.empty()) {
            PrintRunProblem(run, kindProblem);
            *allOk = false;
            continue;
        }
        const std::vector<platform::FoundFile> matches = platform::FindMatchingFiles(pattern);
        if (matches.empty() && !walked) {
            PrintRunProblem(run, HasWildcard(pattern) ? std::string("no file matches \"") + pattern + "\""
                                                      : std::string("\"") + pattern + "\" not found");
            *allOk = false;
        }
        for (const platform::FoundFile& match : matches) {
            if (platform::IsDeviceOrPipe(match.fullPath)) {
                PrintRunProblem(run, "\"" + match.fullPath + "\" is not a regular file");
                *allOk = false;
                continue;
            }
            inputs.push_back({match.fullPath, match.name, p});
        }
    }
    if (run->library) SettleLibraryInputs(program, options, &inputs);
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

// Handles one input: left alone under -skip when a main output exists,
// else handed to the handler and its outputs put in place.
FileOutcome HandleOneInput(const RunInput& input, const OptionList& options, const Program& program, RunContext* run,
                           OutputGate* gate) {
    FileOutcome outcome;
    if (run->skip) {
        const std::string existing = AlreadyMade(*gate, input.fullPath, program.mainExtensions);
        if (!existing.empty()) {
            outcome.report.skipped = true;
            outcome.notes.push_back(SkipNote(input.fullPath, existing, false));
            return outcome;
        }
    }
    outcome = program.fileHandler(options, input.fullPath.c_str(), gate);
    if (!gate->skipped) PlaceOutputs(gate, &outcome);
    if (gate->skipped) {
        DiscardOutputs(gate);
        outcome = FileOutcome{};
        outcome.report.skipped = true;
        outcome.notes.push_back(gate->skipNote);
    }
    return outcome;
}

// Prints what one input's handling reports: its notes and problems on
// standard error, and with -json its outputs, notes, problems and summary.
void ReportInput(RunContext* run, const RunInput& input, const FileOutcome& outcome) {
    HideProgressLine(&run->watch);
    for (const std::string& note : outcome.notes) PrintProblem(run->programName, note);
    for (const std::string& problem : outcome.problems) PrintProblem(run->programName, problem);
    if (run->json == nullptr) return;
    for (const std::string& output : outcome.report.outputs) PrintOutputEvent(run->json, input.fullPath, output);
    for (const std::string& note : outcome.notes) PrintNoteEvent(run->json, input.fullPath, note);
    for (std::size_t i = 0; i < outcome.problems.size(); ++i) {
        const int track = i < outcome.report.problemTracks.size() ? outcome.report.problemTracks[i] : 0;
        PrintProblemEvent(run->json, input.fullPath, track, outcome.problems[i]);
    }
    PrintSummaryEvent(run->json, input.fullPath, outcome);
}

// Hands every input to the handler, each with its outputs put in place
// when it is done, and prints what each reports.
bool HandleInputs(const std::vector<RunInput>& inputs, const OptionList& options, const Program& program,
                  RunContext* run, RunTotals* totals) {
    bool allOk = true;
    OutputGate gate;
    std::vector<std::string> paths;
    for (const RunInput& input : inputs) paths.push_back(input.fullPath);
    StartRun(&gate, &options, std::move(paths), program.outputExtensions);
    gate.skipExisting = run->skip;
    gate.watch = &run->watch;
    if (run->json != nullptr) gate.progress = stderr;
    StartWatch(&run->watch, inputs.size(), run->library && platform::StandardErrorIsTerminal(), run->json);
    for (std::size_t i = 0; i < inputs.size() && program.fileHandler != nullptr;) {
        StartInput(&gate, inputs[i].fullPath);
        WatchInput(&run->watch, inputs[i].fullPath);
        const FileOutcome outcome = HandleOneInput(inputs[i], options, program, run, &gate);
        ReportInput(run, inputs[i], outcome);
        FinishWatchedInput(&run->watch);
        ++totals->inputs;
        ++totals->byStatus[static_cast<int>(StatusOfOutcome(outcome))];
        if (outcome.status != FileStatus::Ok) allOk = false;
        ++i;
        // A library run goes on after an input that fails.
        if (outcome.status == FileStatus::Failed && !run->library)
            i = SkipRestOfPattern(run->programName, inputs, i);
    }
    EndWatch(&run->watch);
    return allOk;
}

// True when the program's table has the option `name`.
bool TakesOption(const Program& program, const char* name) {
    return std::any_of(program.options.begin(), program.options.end(), [name](const OptionSpec& option) {
        return option.name != nullptr && std::strcmp(option.name, name) == 0;
    });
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
    RunContext run;
    const OptionList given = BuildOptionList(argc, argv);
    if (TakesOption(program, "json") && HasOption(&given, "json")) {
        // Standard output holds the JSON alone: all else goes to standard error.
        run.json = platform::SetStandardOutputAside();
        if (run.json == nullptr) {
            PrintProblem(ProgramName(argc, argv, program), "-json: standard output cannot be kept for the events");
            return FailureStatus;
        }
    }
    PrintScreen(program.banner);
    if (argc < 2 || argv == nullptr) {
        PrintScreen(program.usage);
        return SuccessStatus;
    }
    run.programName = ProgramName(argc, argv, program);
    const std::string& programName = run.programName;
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
    run.library = TakesOption(program, "r") && HasOption(&options, "r");
    run.skip = TakesOption(program, "skip") && HasOption(&options, "skip");
    bool allOk = true;
    const std::vector<RunInput> inputs = ExpandPatterns(arguments, program, options, &run, &allOk);
    if (NamesOutput(options) && inputs.size() > 1) {
        PrintRunProblem(&run, "-o: names the output of one input, and the file patterns match " +
                                  std::to_string(inputs.size()) + " (say -d:FOLDER instead)");
        return FailureStatus;
    }
    RunTotals totals;
    if (!HandleInputs(inputs, options, program, &run, &totals)) allOk = false;
    totals.exitStatus = allOk ? SuccessStatus : FailureStatus;
    PrintRunEvent(run.json, totals);
    return totals.exitStatus;
}

std::vector<OptionSpec> LibraryOptions() {
    return {{"r", false, nullptr}, {"skip", false, nullptr}, {"json", false, nullptr}};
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
    outcome->report.problemTracks.push_back(outcome->report.currentTrack);
    if (outcome->status == FileStatus::Ok) outcome->status = FileStatus::Problem;
}

void NoteNothingToRead(FileOutcome* outcome, std::string note) {
    if (outcome == nullptr) return;
    outcome->notes.push_back(std::move(note));
    outcome->report.nothingToRead = true;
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
