// SPDX-License-Identifier: GPL-3.0-or-later
// The output gate's table of rules, one row a case: where an output goes
// (beside its input, -d:, -o:, a device's into the current folder), which
// older files it replaces and which it keeps, what it refuses, and that an
// input's outputs are placed together or not at all.
#include "frontend/output_gate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/output_names.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFileText;
using fixture::TempFolder;
using fixture::WriteFileBytes;

// Turns text into the byte vector that WriteFileBytes takes.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A file that is not what goes there, for the foreign row.
std::string ForeignUnlessText(const std::string& path) {
    // A foreign-file check for the table. It returns empty when the existing file starts with
    // "text" (rfind at position 0 tests the start), and otherwise "no text". For "PG old" the note
    // then reads "(it holds no text)".
    return ReadFileText(path).rfind("text", 0) == 0 ? std::string() : "no text";
}

OutputRequest Request(const std::string& input, const std::string& base, const char* extension, OutputUse use,
                      std::span<const OutputCompanion> companions = {}, ForeignKind foreign = nullptr) {
    // The last field is always false in these tests.
    return OutputRequest{input, base, extension, use, companions, foreign, false};
}

// With this companion the ".sub" gets the same numbered name as its ".idx", as
// CompanionsFollowTheRows shows with movie.01.idx and movie.01.sub.
constexpr OutputCompanion SubBeside[] = {{".sub", OutputUse::Kept, nullptr, true}};
// Under -o:, which names only the main output, this companion took a number of its own
// (x.forced.01.srt) while the main output kept the given name.
constexpr OutputCompanion ForcedBeside[] = {{".forced.srt", OutputUse::HandEdited, nullptr, false}};

// One output of `input` through a gate of a run over `inputs`, written and
// placed; what the gate noted.
struct Written {
    std::string path;  // where it went; empty when refused
    FileOutcome outcome;
};

// Runs the gate's calls in the order these tests always keep: StartRun, StartInput, CreateOutput,
// the writes, and then PlaceOutputs. Nothing appears under its final name before PlaceOutputs. The
// gate lives only for this one call.
Written WriteOne(const std::vector<std::string>& options, const std::string& input, const OutputRequest& request,
                 std::vector<std::string> inputs = {}, std::vector<std::string> extensions = {}) {
    const OptionList list{options};
    OutputGate gate;
    // With no run inputs given, the input itself is the run's only input, so the gate still knows
    // which file it must not write over.
    if (inputs.empty()) inputs = {input};
    StartRun(&gate, &list, inputs, std::move(extensions));
    StartInput(&gate, input);
    Written written;
    // CreateOutput returns null when it refuses or skips. The path then stays empty, yet
    // PlaceOutputs is still called so that the outcome gets its status.
    if (OutputFile* output = CreateOutput(&gate, request, &written.outcome)) {
        written.path = output->path;
        WriteWholeOutput(output, "text new");
        // Each companion is reached through CompanionOf by its extension and gets the same text,
        // so the tests can tell companions from main outputs.
        for (const OutputCompanion& companion : request.companions)
            WriteWholeOutput(CompanionOf(output, companion.extension), "text companion");
    }
    PlaceOutputs(&gate, &written.outcome);
    return written;
}

TEST(OutputGate, NamesFollowTheOptions) {
    TempFolder folder;
    fs::create_directory(folder.path / "out");
    const std::string input = (folder.path / "movie.idx").string();
    const std::string enBase = (folder.path / "movie.en.idx").string();
    const std::string out = (folder.path / "out").string();
    const struct {
        std::vector<std::string> options;
        std::string base;
        const char* extension;
        std::string path;
    } cases[] = {
        {{}, input, ".srt", (folder.path / "movie.srt").string()},
        {{}, enBase, ".srt", (folder.path / "movie.en.srt").string()},
        {{"d:" + out}, input, ".srt", out + "/movie.srt"},
        {{"d:" + out + "/"}, enBase, ".sup", out + "/movie.en.sup"},
        {{"o:" + out + "/subs.srt"}, input, ".srt", out + "/subs.srt"},
        {{"o:" + out + "/subs.srt"}, enBase, ".srt", out + "/subs.en.srt"},
    };
    for (const auto& c : cases) {
        const Written written = WriteOne(c.options, input, Request(input, c.base, c.extension, OutputUse::HandEdited));
        EXPECT_EQ(written.path, c.path);
        EXPECT_EQ(ReadFileText(c.path), "text new") << c.path;
        EXPECT_EQ(written.outcome.status, FileStatus::Ok);
    }
    const OptionList none;
    // A device input has no folder to write beside, so the output goes into the current folder,
    // named after the device's last part.
    EXPECT_EQ(OutputName(none, "/dev/null", "/dev/null", ".html", true, nullptr), "./null.html");
}

// The rows of the table against an existing file of the output's name.
TEST(OutputGate, TheTableDecidesWhatAnExistingFileGets) {
    const struct {
        const char* row;
        OutputUse use;
        std::string existing;         // the older file's text
        std::vector<std::string> options;
        bool replaced;
        std::string note;             // the start of the note; empty for none
    } cases[] = {
        {"hand-edited", OutputUse::HandEdited, "text old", {}, false, "\"movie.srt\" is kept: the output is"},
        {"regenerated", OutputUse::Regenerated, "text old", {}, true, ""},
        {"foreign", OutputUse::Regenerated, "PG old", {}, false, "\"movie.srt\" is kept (it holds no text): the output is"},
        {"new kind", OutputUse::Kept, "text old", {}, false, "\"movie.srt\" is kept: the output is"},
        {"named hand-edited", OutputUse::HandEdited, "text old", {"o:NAMED"}, true, ""},
        {"named foreign", OutputUse::Regenerated, "PG old", {"o:NAMED"}, true, ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string input = (folder.path / "movie.sup").string();
        const std::string path = (folder.path / "movie.srt").string();
        WriteFileBytes(input, {'S', 'P'});
        WriteFileBytes(path, Bytes(c.existing));
        std::vector<std::string> options;
        // "o:NAMED" stands for the existing file's path, which is known only once this case's
        // folder exists.
        for (const std::string& option : c.options) options.push_back(option == "o:NAMED" ? "o:" + path : option);
        const OutputRequest request = Request(input, input, ".srt", c.use, {}, ForeignUnlessText);
        const Written written = WriteOne(options, input, request);
        EXPECT_EQ(ReadFileText(path), c.replaced ? "text new" : c.existing) << c.row;
        if (!c.replaced) {
            // A kept file pushes the new output to the first numbered name, movie.01.srt.
            EXPECT_EQ(written.path, (folder.path / "movie.01.srt").string()) << c.row;
            EXPECT_EQ(ReadFileText(written.path), "text new") << c.row;
        }
        ASSERT_EQ(written.outcome.notes.size(), c.note.empty() ? 0u : 1u) << c.row;
        if (!c.note.empty()) {
            // The note starts with the full quoted path. Dropping the case's leading quote matches
            // `movie.srt" is kept...` wherever the folder lies.
            EXPECT_NE(written.outcome.notes[0].find(c.note.substr(1)), std::string::npos) << written.outcome.notes[0];
        }
        // Keeping the older file is no failure: the status is Ok in every row.
        EXPECT_EQ(written.outcome.status, FileStatus::Ok) << c.row;
    }
}

// An output that is an input of the run is refused, even under -o:; a
// VobSub index's ".sub" counts as an input.
TEST(OutputGate, RefusesToWriteOverAnInputOfTheRun) {
    TempFolder folder;
    const std::string idx = (folder.path / "movie.idx").string();
    const std::string sup = (folder.path / "movie.sup").string();
    WriteFileBytes(idx, Bytes("# VobSub index file, v7"));
    WriteFileBytes(folder.path / "movie.sub", {0, 0, 1, 0xBA});
    WriteFileBytes(sup, Bytes("PG"));
    // Both without options and with -o: naming movie.sup itself, the write is refused. Naming an
    // input does not unlock it.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"o:" + sup}}) {
        const Written written =
            WriteOne(options, idx, Request(idx, idx, ".sup", OutputUse::Regenerated), {idx, sup});
        EXPECT_TRUE(written.path.empty());
        EXPECT_EQ(written.outcome.status, FileStatus::Failed);
        ASSERT_EQ(written.outcome.problems.size(), 1u);
        EXPECT_EQ(written.outcome.problems[0], "\"" + sup + "\" is an input of this run: it is not written over");
        EXPECT_EQ(ReadFileText(sup), "PG");
    }
    // The run's inputs are only the index and the ".sup", yet movie.sub is refused as well,
    // because it is read with the index.
    const Written sub = WriteOne({}, sup, Request(sup, sup, ".sub", OutputUse::Regenerated), {idx, sup});
    EXPECT_EQ(sub.outcome.status, FileStatus::Failed);
}

// Two inputs of one run that map to one name: the second takes the next.
TEST(OutputGate, TwoInputsOfARunNeverShareAnOutput) {
    TempFolder folder;
    const std::string a = (folder.path / "a.sup").string();
    const std::string b = (folder.path / "a.idx").string();
    WriteFileBytes(a, {'S', 'P'});
    WriteFileBytes(b, Bytes("# VobSub index file, v7"));
    const OptionList none;
    OutputGate gate;
    // One gate serves both inputs, so it remembers a.html from the first when the second asks for
    // it. The outcome is shared, and so gathers the notes of both.
    StartRun(&gate, &none, {a, b}, {});
    FileOutcome outcome;
    for (const std::string& input : {a, b}) {
        StartInput(&gate, input);
        OutputFile* page = CreateOutput(&gate, Request(input, input, ".html", OutputUse::Regenerated), &outcome);
        ASSERT_NE(page, nullptr);
        WriteWholeOutput(page, "text " + input);
        PlaceOutputs(&gate, &outcome);
    }
    EXPECT_EQ(ReadFileText(folder.path / "a.html"), "text " + a);
    EXPECT_EQ(ReadFileText(folder.path / "a.01.html"), "text " + b);
    // Only the second input gets a note: the first found a.html free.
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0], "\"" + (folder.path / "a.html").string() +
                                    "\" is another output of this run: the output is \"" +
                                    (folder.path / "a.01.html").string() + "\"");
}

// Companions that share the output's name move with it, and the note names
// the file that was kept; other companions take a name of their own under
// -o:, which names only the main output.
TEST(OutputGate, CompanionsFollowTheRows) {
    TempFolder folder;
    const std::string input = (folder.path / "movie.sup").string();
    WriteFileBytes(input, {'S', 'P'});
    WriteFileBytes(folder.path / "movie.sub", Bytes("{1}{2}hand-made"));
    // movie.idx does not exist, but its companion name movie.sub holds a hand-made file. So the
    // pair moves together to the next number and the note names movie.sub, the file that was kept.
    const Written pair = WriteOne({}, input, Request(input, input, ".idx", OutputUse::HandEdited, SubBeside));
    EXPECT_EQ(pair.path, (folder.path / "movie.01.idx").string());
    EXPECT_EQ(ReadFileText(folder.path / "movie.01.sub"), "text companion");
    EXPECT_EQ(ReadFileText(folder.path / "movie.sub"), "{1}{2}hand-made");
    ASSERT_EQ(pair.outcome.notes.size(), 1u);
    EXPECT_EQ(pair.outcome.notes[0].rfind("\"" + (folder.path / "movie.sub").string() + "\" is kept", 0), 0u)
        << pair.outcome.notes[0];

    const std::string named = (folder.path / "x.srt").string();
    WriteFileBytes(named, Bytes("text old"));
    WriteFileBytes(folder.path / "x.forced.srt", Bytes("hand-made forced"));
    // -o: replaces x.srt even though the use is HandEdited. The existing hand-made x.forced.srt is
    // kept and the companion goes to x.forced.01.srt.
    const Written forced = WriteOne({"o:" + named}, input, Request(input, input, ".srt", OutputUse::HandEdited, ForcedBeside));
    EXPECT_EQ(forced.path, named);
    EXPECT_EQ(ReadFileText(named), "text new");
    EXPECT_EQ(ReadFileText(folder.path / "x.forced.srt"), "hand-made forced");
    EXPECT_EQ(ReadFileText(folder.path / "x.forced.01.srt"), "text companion");
}

TEST(OutputGate, TheExtensionOfAnotherOutputIsRefusedToDashO) {
    TempFolder folder;
    const std::string input = (folder.path / "movie.sup").string();
    WriteFileBytes(input, {'S', 'P'});
    const std::string sub = (folder.path / "a.sub").string();
    const Written written =
        WriteOne({"o:" + sub}, input, Request(input, input, ".idx", OutputUse::HandEdited, SubBeside), {}, {".idx", ".sub"});
    EXPECT_TRUE(written.path.empty());
    EXPECT_EQ(written.outcome.status, FileStatus::Failed);
    EXPECT_FALSE(fs::exists(sub));
    // This one is placed at b.sup even though ".sup" is in the run's list of extensions.
    const Written dvd = WriteOne({"o:" + (folder.path / "b.sup").string()}, input,
                                 Request(input, input, ".dvd.sup", OutputUse::Regenerated), {}, {".idx", ".sub", ".sup"});
    EXPECT_EQ(dvd.path, (folder.path / "b.sup").string());
}

// A lost write places nothing of the input, not even its whole outputs; a
// discarded output is not placed.
// Another process makes a file of the name between the naming and the
// placing: the table holds against it as against a file that was there.
// With -skip the input is left alone and nothing of it is placed.
TEST(OutputGate, AFileMadeMeanwhileByAnotherRunIsDecidedByTheTable) {
    const struct {
        const char* extension;
        OutputUse use;
        bool skip;
        const char* placedAt;  // empty: nothing placed
        bool skipped;
    } cases[] = {
        {".txt", OutputUse::HandEdited, false, "movie.01.txt", false},
        {".html", OutputUse::Regenerated, false, "movie.html", false},
        {".txt", OutputUse::HandEdited, true, "", true},
        {".html", OutputUse::Regenerated, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.skip ? " -skip" : ""));
        TempFolder folder;
        const std::string input = (folder.path / "movie.sup").string();
        WriteFileBytes(input, {'S', 'P'});
        const OptionList none;
        OutputGate gate;
        StartRun(&gate, &none, {input}, {});
        // Set directly after StartRun and before StartInput, for the gate to read while it places.
        gate.skipExisting = c.skip;
        StartInput(&gate, input);
        FileOutcome outcome;
        OutputFile* output = CreateOutput(&gate, Request(input, input, c.extension, c.use), &outcome);
        ASSERT_NE(output, nullptr);
        // A second output of the same input, which lets the -skip rows show that nothing of the
        // input is placed.
        OutputFile* picture =
            CreateOutput(&gate, DerivedRequest(input, (folder.path / "movie_1.bmp").string(), OutputUse::Regenerated, nullptr),
                         &outcome);
        WriteWholeOutput(output, "text ours");
        WriteWholeOutput(picture, "picture");
        const fs::path theirs = folder.path / (std::string("movie") + c.extension);
        // The other run's file appears after the naming and before the placing.
        WriteFileBytes(theirs, Bytes("text theirs"));
        PlaceOutputs(&gate, &outcome);
        EXPECT_TRUE(outcome.problems.empty());
        EXPECT_EQ(gate.skipped, c.skipped);
        if (c.skipped) {
            EXPECT_EQ(gate.skipNote, "\"" + input + "\" skipped: \"" + theirs.string() +
                                         "\" was made by another run meanwhile");
            EXPECT_EQ(ReadFileText(theirs), "text theirs");
            EXPECT_FALSE(fs::exists(folder.path / "movie_1.bmp"));
            // Only the input and the other run's file remain, so neither the picture nor any
            // staged file was left behind.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
        } else {
            EXPECT_EQ(ReadFileText(folder.path / c.placedAt), "text ours");
            EXPECT_TRUE(fs::exists(folder.path / "movie_1.bmp"));
        }
    }
}

// With -skip an output whose name exists when it is asked for leaves the
// input alone: nothing is created, nothing noted as a problem.
TEST(OutputGate, SkipLeavesAnInputAloneWhenItsOutputExists) {
    TempFolder folder;
    const std::string input = (folder.path / "movie.idx").string();
    WriteFileBytes(input, Bytes("# VobSub index file"));
    WriteFileBytes(folder.path / "movie.en.srt", Bytes("text older"));
    const OptionList none;
    OutputGate gate;
    StartRun(&gate, &none, {input}, {".srt"});
    gate.skipExisting = true;
    // Returns empty although movie.en.srt exists: before the stream is read only movie.srt is
    // looked for.
    EXPECT_EQ(AlreadyMade(gate, input, {".srt"}), "");  // the stream's tag is known only when read
    StartInput(&gate, input);
    FileOutcome outcome;
    const std::string stream = (folder.path / "movie.en.idx").string();
    // The stream's base gives movie.en.srt, which exists. The gate returns null and marks the
    // input skipped, without a problem.
    EXPECT_EQ(CreateOutput(&gate, Request(input, stream, ".srt", OutputUse::HandEdited), &outcome), nullptr);
    EXPECT_TRUE(gate.skipped);
    EXPECT_TRUE(outcome.problems.empty());
    // movie.de.srt does not exist, yet it is refused too: once the input is skipped, no further
    // output of it is created.
    EXPECT_EQ(CreateOutput(&gate, Request(input, (folder.path / "movie.de.idx").string(), ".srt", OutputUse::HandEdited),
                           &outcome),
              nullptr);
    WriteFileBytes(folder.path / "movie.srt", Bytes("text"));
    // Although ".idx" is listed, movie.idx is the input itself and is never reported. Only
    // movie.srt is.
    EXPECT_EQ(AlreadyMade(gate, input, {".idx", ".srt"}), (folder.path / "movie.srt").string());  // never the input
}

TEST(OutputGate, AnInputsOutputsArePlacedTogetherOrNotAtAll) {
    TempFolder folder;
    const std::string input = (folder.path / "movie.sup").string();
    WriteFileBytes(input, {'S', 'P'});
    const OptionList none;
    OutputGate gate;
    StartRun(&gate, &none, {input}, {});
    StartInput(&gate, input);
    FileOutcome outcome;
    OutputFile* text = CreateOutput(&gate, Request(input, input, ".txt", OutputUse::HandEdited), &outcome);
    OutputFile* page = CreateOutput(&gate, Request(input, input, ".html", OutputUse::Regenerated), &outcome);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(page, nullptr);
    WriteWholeOutput(text, "text whole");
    // This marks the page's staged write as failed, standing for a full disk.
    page->staged.failed = true;
    page->staged.reason = "No space left on device";
    // Taken before placing, because the expected problem names this path.
    const std::string pagePath = page->path;
    PlaceOutputs(&gate, &outcome);
    EXPECT_EQ(outcome.problems,
              std::vector<std::string>{"cannot write \"" + pagePath + "\": No space left on device"});
    // Only the input remains. The text output was written whole, but it is not placed because the
    // page failed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);

    // The same gate and outcome serve a second pass over the input, so the earlier problem stays
    // in the outcome.
    StartInput(&gate, input);
    text = CreateOutput(&gate, Request(input, input, ".log", OutputUse::Regenerated), &outcome);
    page = CreateOutput(&gate, Request(input, input, ".sup2", OutputUse::Regenerated), &outcome);
    WriteWholeOutput(text, "text log");
    // A discarded output is left out of the placing without counting as a failure, while the other
    // output of the input is still placed.
    DiscardOutput(&gate, page);
    PlaceOutputs(&gate, &outcome);
    EXPECT_EQ(ReadFileText(folder.path / "movie.log"), "text log");
    EXPECT_FALSE(fs::exists(folder.path / "movie.sup2"));
}

TEST(OutputOptions, TheFolderMustExist) {
    TempFolder folder;
    EXPECT_EQ(OutputFolderProblem(folder.path.string()), "");
    EXPECT_EQ(OutputFolderProblem((folder.path / "none").string()), "-d: takes a folder that exists");
    WriteFileBytes(folder.path / "file", {'f'});
    // A regular file gets the same answer as a missing path: -d: needs a folder that exists.
    EXPECT_EQ(OutputFolderProblem((folder.path / "file").string()), "-d: takes a folder that exists");
    // "d:" does not name an output, while "O:" does.
    EXPECT_FALSE(NamesOutput(OptionList{{"d:x"}}));
    EXPECT_TRUE(NamesOutput(OptionList{{"O:x.srt"}}));
}

}  // namespace
}  // namespace ostrel
