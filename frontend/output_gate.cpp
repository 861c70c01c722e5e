// SPDX-License-Identifier: GPL-3.0-or-later
// The output gate: naming by one table of rules, staged writing, and
// placing each input's outputs together.
#include "frontend/output_gate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "frontend/run_progress.h"
#include "platform/file_search.h"
#include "platform/file_system.h"

namespace ostrel {
namespace {

// Bounds the numbered names that are tried. NextFreeName tries 1 to 99, PlaceOne tries 0 to 99,
// and ChooseName's message cites the same limit.
constexpr int MostNumberedNames = 99;
// StartRun compares an input's extension with this one, ignoring case.
constexpr const char* IndexExtension = ".idx";
// AlreadyMade treats an input with this extension like a disc folder and returns empty for it.
constexpr const char* DiscImageExtension = ".iso";
// Each spelling that exists beside an index is added to the run's inputs, so a ".sub" read through
// its ".idx" is never written over.
constexpr const char* IndexDataExtensions[] = {".sub", ".SUB", ".Sub"};

// Wraps the path in double quotes and does not escape it.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Compares whole strings, ignoring case, so ".SUP" matches ".sup". It does not match a suffix;
// callers cut the suffix out first.
bool SameExtension(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// What the table says of one name.
enum class Verdict { Free, Replace, Refuse, Move };

// The default is Free with an empty reason, so `return {}` in Decide means free.
struct Decision {
    Verdict verdict = Verdict::Free;
    std::string why;  // for Move and Refuse: what keeps the name from being used
};

// Treated as open while a handle is valid or a temporary name is still recorded. PlaceOutputs
// skips companions never opened through CompanionOf, and PlaceOne reads a failed placement that
// leaves the file open as a name taken meanwhile.
bool IsOpen(const OutputFile* output) {
    return output != nullptr && (output->staged.handle != platform::InvalidFile || !output->staged.temporary.empty());
}

// Compares file identities, not spellings, so a link or another path to an input is also caught. A
// path that does not exist is never an input.
bool IsInputOfRun(const OutputGate& gate, const std::string& path) {
    const platform::FileIdentity identity = platform::IdentityOf(path);
    if (!identity.exists) return false;
    for (const platform::FileIdentity& input : gate.inputFiles) {
        if (input == identity) return true;
    }
    return false;
}

// Claims are keyed by absolute path, so a relative and an absolute spelling of the same name
// match.
bool IsClaimed(const OutputGate& gate, const std::string& path) {
    return gate.claimed.count(platform::AbsolutePath(path)) != 0;
}

// Decide checks in a fixed order, and the first match wins: an input of the run is refused, a name
// this run already claimed moves, a name nothing holds is free, a folder or device moves, an -o:
// name is replaced, and a Regenerated file that `foreign` does not flag is replaced. Everything
// else moves. For example, an existing HandEdited movie.srt moves with the note "is kept". An
// existing movie.sup for which `foreign` returns "a PGS stream" moves with "(it holds a PGS
// stream)".
Decision Decide(const OutputGate& gate, const std::string& path, OutputUse use, ForeignKind foreign, bool named) {
    if (IsInputOfRun(gate, path)) return {Verdict::Refuse, Quoted(path) + " is an input of this run"};
    if (IsClaimed(gate, path)) return {Verdict::Move, Quoted(path) + " is another output of this run"};
    if (!platform::PathIsTaken(path)) return {};
    if (platform::IsFolder(path) || platform::IsDeviceOrPipe(path))
        return {Verdict::Move, Quoted(path) + " is not a regular file"};
    if (named) return {Verdict::Replace, {}};
    const std::string kind = foreign != nullptr ? foreign(path) : std::string();
    if (use == OutputUse::Regenerated && kind.empty()) return {Verdict::Replace, {}};
    return {Verdict::Move, Quoted(path) + " is kept" + (kind.empty() ? "" : " (it holds " + kind + ")")};
}

// Returns the main name with its extension swapped, e.g. movie.idx becomes movie.sub.
std::string CompanionName(const std::string& main, const char* extension) {
    std::string path = main;
    ChangeExtension(&path, extension);
    return path;
}

// One name and its rule.
struct Naming {
    std::string path;
    OutputUse use;
    ForeignKind foreign;
    bool named;
};

// The files named together: an output and the companions that move with it.
struct NameSet {
    Naming main;
    std::vector<const OutputCompanion*> moving;
};

// The table's verdict on a whole set: refused when any name is an input,
// moved when any must move, else free or replaced name by name.
Decision DecideSet(const OutputGate& gate, const NameSet& set) {
    // The main name sets the verdict first. A companion overrides it only by refusing or moving,
    // so a Replace from a companion never changes a Free main. The loop stops at the first Refuse
    // or Move.
    Decision decision = Decide(gate, set.main.path, set.main.use, set.main.foreign, set.main.named);
    for (const OutputCompanion* companion : set.moving) {
        if (decision.verdict == Verdict::Refuse || decision.verdict == Verdict::Move) break;
        const Decision own =
            Decide(gate, CompanionName(set.main.path, companion->extension), companion->use, companion->foreign, false);
        if (own.verdict == Verdict::Refuse || own.verdict == Verdict::Move) decision = own;
    }
    return decision;
}

// Free only when nothing exists at the path and no output of this run claimed it.
bool IsFreeName(const OutputGate& gate, const std::string& path) {
    return !platform::PathIsTaken(path) && !IsClaimed(gate, path);
}

// The first numbered name of the set that no file, input or claim holds.
std::string NextFreeName(const OutputGate& gate, const NameSet& set) {
    // The same number must be free for the main name and every moving companion, so movie.1.idx
    // and movie.1.sub stay a pair.
    for (int n = 1; n <= MostNumberedNames; ++n) {
        const std::string candidate = NumberedName(set.main.path, n);
        bool free = IsFreeName(gate, candidate);
        for (const OutputCompanion* companion : set.moving)
            free = free && IsFreeName(gate, CompanionName(candidate, companion->extension));
        if (free) return candidate;
    }
    return {};
}

// The name the set takes, or empty when refused (the problem noted).
std::string ChooseName(const OutputGate& gate, const NameSet& set, FileOutcome* outcome) {
    // Free and Replace keep the planned name. Refuse fails the input. Move looks for a numbered
    // name.
    const Decision decision = DecideSet(gate, set);
    switch (decision.verdict) {
    case Verdict::Free:
    case Verdict::Replace:
        return set.main.path;
    case Verdict::Refuse:
        NoteProblem(outcome, decision.why + ": it is not written over");
        if (outcome != nullptr) outcome->status = FileStatus::Failed;
        return {};
    case Verdict::Move:
        break;
    }
    const std::string free = NextFreeName(gate, set);
    // When all numbered names are taken, the problem is noted but the status is left as it was,
    // unlike Refuse.
    if (free.empty()) {
        NoteProblem(outcome, decision.why + ", and so are its numbered names up to ." +
                                 std::to_string(MostNumberedNames) + ": nothing written");
        return {};
    }
    if (outcome != nullptr) outcome->notes.push_back(decision.why + ": the output is " + Quoted(free));
    return free;
}

// Claims are cleared only by StartRun and ReleaseCompanion, so each later input of the run avoids
// these names.
void Claim(OutputGate* gate, const std::string& path) { gate->claimed.insert(platform::AbsolutePath(path)); }

// Returns an output only when its staged file was created. `replaces` chooses the placement mode
// later, in PlaceOne.
std::unique_ptr<OutputFile> OpenStaged(const std::string& path, bool replaces, FileOutcome* outcome) {
    auto output = std::make_unique<OutputFile>();
    output->path = path;
    output->replaces = replaces;
    const platform::IoStatus made = platform::CreateStagedFile(path, &output->staged);
    if (made.ok) return output;
    NoteProblem(outcome, "cannot create " + Quoted(path) + ": " + made.reason);
    return nullptr;
}

// "-o:" with the extension of another output of the program: refused.
bool NameHasOthersExtension(const OutputGate& gate, const OutputRequest& request, FileOutcome* outcome) {
    // Refuses -o: only when its extension is one the program writes and is not the tail of this
    // request's own extension. For example, -o:out.idx for a ".srt" request is refused, -o:out.srt
    // is allowed, and -o:out.txt is allowed unless ".txt" is an output extension. No extension
    // means no check.
    const std::string given = ExtensionOf(NamedOutput(*gate.options));
    const std::string& own = request.extension;
    if (given.empty() || (own.size() >= given.size() && SameExtension(given, own.substr(own.size() - given.size()))))
        return false;
    for (const std::string& extension : gate.outputExtensions) {
        if (!SameExtension(given, extension)) continue;
        NoteProblem(outcome, "-o:" + NamedOutput(*gate.options) + " has the extension of another output (" + given +
                                 "): name the " + own + " output instead");
        if (outcome != nullptr) outcome->status = FileStatus::Failed;
        return true;
    }
    return false;
}

// Every output of the current input, companions included, in order.
std::vector<OutputFile*> AllPending(OutputGate* gate) {
    // Lists each main output followed by its companions. PlaceOutputs places and reports them in
    // this order.
    std::vector<OutputFile*> all;
    for (const auto& output : gate->pending) {
        all.push_back(output.get());
        for (const auto& companion : output->companions) all.push_back(companion.get());
    }
    return all;
}

// True when the table replaces the file that now holds `path`, which was
// free when the output was named: what the program makes again, or -o:'s name.
bool ReplacesFileMadeMeanwhile(const OutputFile& output, const std::string& path) {
    // Repeats Decide's last rows for a planned name that was found taken at placement. An -o: name
    // is replaced. A Regenerated regular file that `foreign` does not flag is replaced. Anything
    // else is not.
    if (output.named) return true;
    if (output.use != OutputUse::Regenerated || platform::IsFolder(path) || platform::IsDeviceOrPipe(path)) return false;
    return output.foreign == nullptr || output.foreign(path).empty();
}

// Places one output under its name. A free name that another process took
// meanwhile is decided again by the table with that file there: replaced,
// or the next free name (noted); with -skip a main output's name taken
// meanwhile sets `madeMeanwhile` and places nothing.
platform::IoStatus PlaceOne(const OutputGate& gate, OutputFile* output, FileOutcome* outcome, bool* madeMeanwhile) {
    // A name already judged Replace is written over directly, with no numbered retries.
    if (output->replaces)
        return platform::PlaceStagedFile(&output->staged, output->path, platform::Placement::Replace);
    const std::string wanted = output->path;
    platform::IoStatus placed;
    // n = 0 tries the planned name itself. Its free check is skipped because this run claimed that
    // name, which would make IsFreeName false.
    for (int n = 0; n <= MostNumberedNames; ++n) {
        const std::string candidate = NumberedName(wanted, n);
        // Numbered names that exist or are claimed are passed over without trying them.
        if (n > 0 && !IsFreeName(gate, candidate)) continue;
        placed = platform::PlaceStagedFile(&output->staged, candidate, platform::Placement::NewName);
        // A failure that leaves the staged file open is taken as the name being taken meanwhile.
        // Any other failure falls through and is returned.
        if (!placed.ok && IsOpen(output)) {  // taken meanwhile
            // A numbered name taken between the check and the placement: the next number is tried.
            if (n > 0) continue;
            // Under -skip, a main output's name made by another run discards the staged file and
            // returns the failure. PlaceOutputs then rolls back and marks the input skipped.
            if (gate.skipExisting && output->main) {
                *madeMeanwhile = true;
                platform::DiscardStagedFile(&output->staged);
                return placed;
            }
            if (ReplacesFileMadeMeanwhile(*output, wanted)) {
                output->replaces = true;
                return platform::PlaceStagedFile(&output->staged, wanted, platform::Placement::Replace);
            }
            // A file that the table keeps moves this output on to numbered names.
            continue;
        }
        if (placed.ok && n > 0) {
            // The path is updated so the report and RemovePlaced see the name that was actually
            // used.
            output->path = candidate;
            if (outcome != nullptr)
                outcome->notes.push_back(Quoted(wanted) + " was made by another program meanwhile: the output is " +
                                         Quoted(candidate));
        }
        return placed;
    }
    // All names up to the limit are taken: the staged file is dropped, and the last failure is
    // returned.
    platform::DiscardStagedFile(&output->staged);
    return placed;
}

// Removes what was placed of the current input under new names.
void RemovePlaced(const std::vector<OutputFile*>& placed) {
    // Only outputs placed under new names are removed. Outputs that replaced an older file stay.
    for (OutputFile* done : placed) {
        if (!done->replaces) platform::RemoveFile(done->path);
    }
}

// A regular file (or something else that is no folder) holds `path`.
bool FileHolds(const std::string& path) { return platform::PathIsTaken(path) && !platform::IsFolder(path); }

}  // namespace

// streamBase and extension come from `path` itself, and `derived` keeps -o: and -skip from
// applying to this output.
OutputRequest DerivedRequest(const std::string& inputPath, const std::string& path, OutputUse use, ForeignKind foreign) {
    OutputRequest request;
    request.inputPath = inputPath;
    request.streamBase = path;
    request.extension = ExtensionOf(path);
    request.use = use;
    request.foreign = foreign;
    request.derived = true;
    return request;
}

void StartRun(OutputGate* gate, const OptionList* options, std::vector<std::string> inputs,
              std::vector<std::string> outputExtensions) {
    // Falls back to a static empty option list, so `gate->options` is never null where it is
    // dereferenced.
    static const OptionList noOptions;
    gate->options = options != nullptr ? options : &noOptions;
    gate->outputExtensions = std::move(outputExtensions);
    gate->inputs.clear();
    // An index's existing ".sub" data files are added before the index itself.
    for (std::string& input : inputs) {
        // An index is read with the ".sub" of its name.
        if (SameExtension(ExtensionOf(input), IndexExtension)) {
            for (const char* extension : IndexDataExtensions) {
                const std::string data = CompanionName(input, extension);
                if (platform::PathIsTaken(data)) gate->inputs.push_back(data);
            }
        }
        gate->inputs.push_back(std::move(input));
    }
    // Identities are taken once, at the start of the run, for each input, including the added data
    // files.
    gate->inputFiles.clear();
    for (const std::string& input : gate->inputs) gate->inputFiles.push_back(platform::IdentityOf(input));
    gate->claimed.clear();
    gate->pending.clear();
}

// Drops any outputs of the previous input that were never placed, and clears the skip state.
void StartInput(OutputGate* gate, const std::string& input) {
    DiscardOutputs(gate);
    gate->input = input;
    gate->skipped = false;
    gate->skipNote.clear();
}

// Returns the first extension whose planned name holds a file that is neither the input itself nor
// another input. For example, input movie.sup with ".sup" names itself and is passed over.
std::string AlreadyMade(const OutputGate& gate, const std::string& inputPath,
                        const std::vector<std::string>& extensions) {
    // A disc's outputs are named after its label, known once it is read.
    if (platform::IsFolder(inputPath) || platform::IsDeviceOrPipe(inputPath) ||
        SameExtension(ExtensionOf(inputPath), DiscImageExtension))
        return {};
    for (const std::string& extension : extensions) {
        const std::string path = OutputName(*gate.options, inputPath, inputPath, extension.c_str(), true, nullptr);
        if (FileHolds(path) && !platform::IsSameFile(path, inputPath) && !IsInputOfRun(gate, path)) return path;
    }
    return {};
}

// For example, input a.mkv and existing a.srt give "\"a.mkv\" skipped: \"a.srt\" exists".
std::string SkipNote(const std::string& inputPath, const std::string& existing, bool meanwhile) {
    return Quoted(inputPath) + " skipped: " + Quoted(existing) +
           (meanwhile ? " was made by another run meanwhile" : " exists");
}

OutputFile* CreateOutput(OutputGate* gate, const OutputRequest& request, FileOutcome* outcome) {
    // Once an input is skipped, every later request for it returns null.
    if (gate->skipped) return nullptr;
    if (!request.derived && NameHasOthersExtension(*gate, request, outcome)) return nullptr;
    bool named = false;
    const std::string planned =
        OutputName(*gate->options, request.inputPath, request.streamBase, request.extension.c_str(), !request.derived,
                   &named);
    // The first -skip check is for main outputs only. A claimed name is an output of this run, not
    // an existing one, so it does not cause a skip.
    if (gate->skipExisting && !request.derived && FileHolds(planned) && !IsClaimed(*gate, planned) &&
        !IsInputOfRun(*gate, planned)) {
        gate->skipped = true;
        gate->skipNote = SkipNote(gate->input, planned, false);
        DiscardOutputs(gate);
        return nullptr;
    }
    // Companions move with the main name when they share it, or when -o: did not name the output.
    NameSet set{{planned, request.use, request.foreign, named}, {}};
    for (const OutputCompanion& companion : request.companions) {
        if (companion.sharesName || !named) set.moving.push_back(&companion);
    }
    // Remembers the note count, so a "the output is" note from ChooseName can be taken back if
    // -skip applies after all.
    const std::size_t notesBefore = outcome != nullptr ? outcome->notes.size() : 0;
    const std::string path = ChooseName(*gate, set, outcome);
    if (path.empty()) return nullptr;
    // Judged again for the chosen path. A numbered name found free gives Free, so `replaces` is
    // false.
    const bool replaces = Decide(*gate, path, request.use, request.foreign, named).verdict == Verdict::Replace;
    // Another run made the file since the look above: still an existing output.
    if (gate->skipExisting && !request.derived && (path != planned || replaces) && FileHolds(planned) &&
        !IsClaimed(*gate, planned)) {
        if (outcome != nullptr) outcome->notes.resize(notesBefore);
        gate->skipped = true;
        gate->skipNote = SkipNote(gate->input, planned, false);
        DiscardOutputs(gate);
        return nullptr;
    }
    // The main name is claimed only after its staged file exists. A failed creation claims
    // nothing.
    std::unique_ptr<OutputFile> output = OpenStaged(path, replaces, outcome);
    if (!output) return nullptr;
    output->named = named;
    output->main = !request.derived;
    output->use = request.use;
    output->foreign = request.foreign;
    Claim(gate, path);
    for (const OutputCompanion& companion : request.companions) {
        // A companion that moves with the output is free or replaced at the
        // output's name; another one is named by the table on its own.
        const Naming naming{CompanionName(path, companion.extension), companion.use, companion.foreign, false};
        const NameSet own{naming, {}};
        const bool moving = companion.sharesName || !named;
        const std::string companionPath = moving ? naming.path : ChooseName(*gate, own, outcome);
        // A refused companion is left out, but the output is still created without it.
        if (companionPath.empty()) continue;
        auto reserved = std::make_unique<OutputFile>();
        reserved->path = companionPath;
        reserved->extension = companion.extension;
        reserved->use = companion.use;
        reserved->foreign = companion.foreign;
        // Each companion decides separately whether it replaces an older file.
        reserved->replaces =
            Decide(*gate, companionPath, companion.use, companion.foreign, false).verdict == Verdict::Replace;
        // The companion's name is claimed before its staged file is created; CompanionOf creates
        // that file later.
        Claim(gate, companionPath);
        output->companions.push_back(std::move(reserved));
    }
    gate->pending.push_back(std::move(output));
    // The gate owns the output, and the pointer is valid until the output is placed or discarded.
    return gate->pending.back().get();
}

bool CanCreateOutput(const OutputGate& gate, const std::string& inputPath, const char* extension,
                     FileOutcome* outcome) {
    // Tries only the planned name, ignoring the table, and discards the trial file at once.
    const std::string path = OutputName(*gate.options, inputPath, inputPath, extension, true, nullptr);
    platform::StagedFile trial;
    const platform::IoStatus made = platform::CreateStagedFile(path, &trial);
    platform::DiscardStagedFile(&trial);
    // A folder or other non-regular file at the name still counts as creatable, because the table
    // moves the output to a numbered name. Failures like a missing folder or no permission do not
    // count.
    if (made.ok || made.reason == "not a regular file" || made.reason == std::strerror(EISDIR)) return true;
    NoteProblem(outcome, "cannot create " + Quoted(path) + ": " + made.reason);
    if (outcome != nullptr) outcome->status = FileStatus::Failed;
    return false;
}

// Creates the companion's staged file the first time it is asked for. A failure is recorded in
// `staged`, is not retried, and makes PlaceOutputs drop the whole input. The companion is returned
// even then.
OutputFile* CompanionOf(OutputFile* output, const char* extension) {
    if (output == nullptr) return nullptr;
    for (const auto& companion : output->companions) {
        if (std::strcmp(companion->extension, extension) != 0) continue;
        if (!IsOpen(companion.get()) && !companion->staged.failed) {
            const platform::IoStatus made = platform::CreateStagedFile(companion->path, &companion->staged);
            if (!made.ok) {
                companion->staged.failed = true;
                companion->staged.reason = made.reason;
            }
        }
        return companion.get();
    }
    return nullptr;
}

// Does nothing when the companion was opened or its creation failed. Otherwise it removes the
// claim and the companion, so its name is free for later outputs.
void ReleaseCompanion(OutputGate* gate, OutputFile* output, const char* extension) {
    if (output == nullptr) return;
    auto& companions = output->companions;
    for (auto it = companions.begin(); it != companions.end(); ++it) {
        OutputFile* companion = it->get();
        if (std::strcmp(companion->extension, extension) != 0) continue;
        if (IsOpen(companion) || companion->staged.failed) return;
        gate->claimed.erase(platform::AbsolutePath(companion->path));
        companions.erase(it);
        return;
    }
}

void AnnounceOutput(const OutputGate& gate, const std::string& inputPath, const std::string& outputPath) {
    // Hides the progress line first, so the announcement is not printed over it.
    if (gate.watch != nullptr) HideProgressLine(gate.watch);
    std::fprintf(gate.progress, "%s --> %s\n", inputPath.c_str(), outputPath.c_str());
    std::fflush(gate.progress);
}

void WriteOutput(OutputFile* output, std::span<const std::uint8_t> bytes) {
    // A null output is ignored, so a null result from CreateOutput or CompanionOf can be passed
    // straight in.
    if (output != nullptr) platform::AppendStaged(&output->staged, bytes.data(), bytes.size());
}

void WriteOutput(OutputFile* output, const std::string& text) {
    if (output != nullptr) platform::AppendStaged(&output->staged, text.data(), text.size());
}

void FinishOutput(OutputFile* output) {
    if (output != nullptr) platform::FinishStagedFile(&output->staged);
}

void WriteWholeOutput(OutputFile* output, const std::string& text) {
    WriteOutput(output, text);
    FinishOutput(output);
}

void DiscardOutput(OutputGate* gate, OutputFile* output) {
    // Searches only the main outputs, which own their companions. A companion pointer passed here
    // matches nothing.
    for (std::size_t i = 0; i < gate->pending.size(); ++i) {
        if (gate->pending[i].get() != output) continue;
        gate->pending.erase(gate->pending.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void PlaceOutputs(OutputGate* gate, FileOutcome* outcome) {
    std::vector<OutputFile*> all = AllPending(gate);
    bool whole = true;
    // One output that failed while writing drops every output of the input, after each failure is
    // noted.
    for (OutputFile* output : all) {
        if (!output->staged.failed) continue;
        NoteProblem(outcome, "cannot write " + Quoted(output->path) +
                                 (output->staged.reason.empty() ? "" : ": " + output->staged.reason));
        whole = false;
    }
    if (!whole) {
        DiscardOutputs(gate);
        return;
    }
    // Stays held across every placement pass until the function returns.
    platform::InterruptionsHeld held;
    std::vector<OutputFile*> placed;
    // New names first, main outputs before the others: they are the ones
    // another process may have taken, and a main output so taken leaves the
    // input alone under -skip.
    enum class Pass { MainNew, OtherNew, Replacing };
    for (Pass pass : {Pass::MainNew, Pass::OtherNew, Pass::Replacing}) {
        for (OutputFile* output : all) {
            if (!IsOpen(output)) continue;
            // An output that replaces is placed last. Among new names, main outputs go first.
            const Pass own = output->replaces ? Pass::Replacing : output->main ? Pass::MainNew : Pass::OtherNew;
            if (own != pass) continue;
            bool madeMeanwhile = false;
            const platform::IoStatus status = PlaceOne(*gate, output, outcome, &madeMeanwhile);
            if (status.ok) {
                placed.push_back(output);
                continue;
            }
            // A failure removes what was already placed under new names, so the input leaves no
            // partial set.
            RemovePlaced(placed);
            if (madeMeanwhile) {
                gate->skipped = true;
                gate->skipNote = SkipNote(gate->input, output->path, true);
            } else {
                NoteProblem(outcome, "cannot write " + Quoted(output->path) + ": " + status.reason);
            }
            DiscardOutputs(gate);
            return;
        }
    }
    if (outcome != nullptr) {
        for (OutputFile* output : all) {
            // The report lists only outputs that were placed, in AllPending order, under their
            // final names.
            if (std::find(placed.begin(), placed.end(), output) != placed.end())
                outcome->report.outputs.push_back(output->path);
        }
    }
    // Pending is cleared, but the claims remain for the rest of the run.
    gate->pending.clear();
}

void DiscardOutputs(OutputGate* gate) { gate->pending.clear(); }

FileOutcome RunFileHandler(FileHandler handler, const OptionList& options, const std::string& path) {
    OutputGate gate;
    // The only input is the file itself, so its outputs cannot write over it. There are no output
    // extensions, so -o: is never refused for its extension.
    StartRun(&gate, &options, {platform::AbsolutePath(path)}, {});
    StartInput(&gate, path);
    FileOutcome outcome = handler(options, path.c_str(), &gate);
    PlaceOutputs(&gate, &outcome);
    return outcome;
}

}  // namespace ostrel
