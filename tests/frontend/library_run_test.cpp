// SPDX-License-Identifier: GPL-3.0-or-later
// Library runs of the real programs: -r over a tree of folders, -skip, and
// -json (parsed with nlohmann-json). The order of the inputs, disc folders
// as one input, outputs of one input never taken as inputs of another, the
// skip lines, JSON alone on standard output, and two runs at once over one
// tree, each output written once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/dvd_fixture.h"
#include "support/json_lines.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;
using Json = nlohmann::json;

Bytes SmallSup(std::uint32_t start) {
    return BuildSup({ShowHideBlock(start, 0x3210, 0xFFF0, 0, 9, 0, 2, 176),
                     ShowHideBlock(start + 90000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176)});
}

void PutSup(const fs::path& path, std::uint32_t start = 90000) {
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, SmallSup(start));
}

// The files under `root`, relative, sorted.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(LibraryRun, WalksInByteOrderWritesOnceAndSkipsTheSecondTime) {
    TempFolder folder;
    const fs::path lib = folder.path / "lib";
    PutSup(lib / "b" / "z.sup");
    PutSup(lib / "a" / "y.sup");
    PutSup(lib / "a" / "Y2.sup");
    PutSup(lib / "c" / "d" / "deep.SUP");
    WriteFileBytes(lib / "a" / "notes.md", {'x'});
    WriteFileBytes(lib / "a" / "cover.png", {0x89, 'P', 'N', 'G'});

    const ProgramRun first = RunProgram(DecodeProgram, {"-r", "-skip", "-json", "lib"}, folder.path);
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    const std::vector<Json> events = JsonLines(first.standardOutput);
    std::vector<std::string> order;
    for (const Json& summary : EventsOf(events, "summary")) {
        order.push_back(fs::relative(summary["input"].get<std::string>(), lib).string());
        EXPECT_EQ(summary["status"], "written");
        EXPECT_EQ(summary["kind"], "dvd-sup");
        ASSERT_EQ(summary["tracks"].size(), 1u);
        EXPECT_EQ(summary["outputs"].size(), 1u);
        EXPECT_TRUE(summary["entries"].is_null());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a/Y2.sup", "a/y.sup", "b/z.sup", "c/d/deep.SUP"}));
    EXPECT_EQ(EventsOf(events, "output").size(), 4u);
    const std::vector<Json> run = EventsOf(events, "run");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0]["written"], 4);
    EXPECT_EQ(run[0]["exit_status"], 0);
    // Standard output holds JSON alone: the banner and "x --> y" lines went to standard error.
    EXPECT_EQ(first.standardOutput.find("-->"), std::string::npos);
    EXPECT_EQ(Count(first.standardError, " --> "), 4u);
    EXPECT_NE(first.standardError.find("OstrelDecode version"), std::string::npos);
    const std::vector<std::string> written = FilesUnder(lib);

    // The second run writes nothing, names every input with its output, and exits 0.
    const ProgramRun second = RunProgram(DecodeProgram, {"-r", "-skip", "lib"}, folder.path);
    EXPECT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_EQ(FilesUnder(lib), written);
    EXPECT_EQ(second.standardOutput.find("-->"), std::string::npos);
    EXPECT_NE(second.standardError.find("\"" + (lib / "a" / "y.sup").string() + "\" skipped: \"" +
                                        (lib / "a" / "y.txt").string() + "\" exists"),
              std::string::npos)
        << second.standardError;
    EXPECT_EQ(Count(second.standardError, " skipped: "), 4u);
}

// For OstrelVobSub a ".sup" becomes an index and a ".sub": the index it
// wrote is no input of the next run, and with -skip the stream is left alone.
TEST(LibraryRun, OutputsOfAnInputAreNotTakenAsInputs) {
    TempFolder folder;
    const fs::path lib = folder.path / "lib";
    PutSup(lib / "movie.sup");
    const ProgramRun first = RunProgram(VobSubProgram, {"-r", "lib"}, folder.path);
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    ASSERT_TRUE(fs::exists(lib / "movie.idx"));
    const auto supTime = fs::last_write_time(lib / "movie.sup");

    const ProgramRun again = RunProgram(VobSubProgram, {"-r", "-skip", "-json", "lib"}, folder.path);
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    const std::vector<Json> summaries = EventsOf(JsonLines(again.standardOutput), "summary");
    ASSERT_EQ(summaries.size(), 1u) << again.standardOutput;
    EXPECT_EQ(summaries[0]["input"], (lib / "movie.sup").string());
    EXPECT_EQ(summaries[0]["status"], "skipped");
    EXPECT_EQ(fs::last_write_time(lib / "movie.sup"), supTime);
    EXPECT_EQ(FilesUnder(lib), (std::vector<std::string>{"movie.idx", "movie.sub", "movie.sup"}));
}

// A DVD folder is one input, read as a disc and not walked into; the
// outputs of a disc go into the current folder.
TEST(LibraryRun, ADiscFolderIsOneInput) {
    const TestDisc& disc = SharedTestDisc();
    OSTREL_REQUIRE(disc.made ? std::string() : "the test disc (" + disc.log + ")");
    TempFolder folder;
    const fs::path lib = folder.path / "lib";
    fs::create_directories(lib);
    CopyTestDisc(lib / "Movie");
    PutSup(lib / "Movie" / "VIDEO_TS" / "stray.sup");  // inside the disc: not an input
    PutSup(lib / "extra.sup");
    WriteFileBytes(lib / "Movie.txt", {'x'});  // beside the disc: no output of it
    fs::create_directories(folder.path / "out");
    const ProgramRun run = RunProgram(DecodeProgram, {"-r", "-skip", "-json", "../lib"}, folder.path / "out");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    std::vector<std::string> inputs;
    for (const Json& summary : EventsOf(JsonLines(run.standardOutput), "summary"))
        inputs.push_back(fs::relative(summary["input"].get<std::string>(), lib).string());
    EXPECT_EQ(inputs, (std::vector<std::string>{"Movie", "extra.sup"}));
    const std::vector<Json> summaries = EventsOf(JsonLines(run.standardOutput), "summary");
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0]["kind"], "dvd-disc");
    EXPECT_GE(summaries[0]["tracks"].size(), 1u);
    EXPECT_FALSE(summaries[0]["tracks"][0]["language"].is_null());
    EXPECT_FALSE(fs::exists(lib / "Movie" / "VIDEO_TS" / "stray.txt"));
    EXPECT_EQ(summaries[0]["status"], "written");
    // The disc's outputs lie beside its VIDEO_TS, named after the folder
    // that holds it, as media servers look for them.
    EXPECT_TRUE(fs::exists(lib / "Movie" / "Movie.en.txt"));
    EXPECT_TRUE(fs::is_empty(folder.path / "out"));

    // Known, and skipped, once the disc is read.
    const ProgramRun again = RunProgram(DecodeProgram, {"-r", "-skip", "-json", "../lib"}, folder.path / "out");
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    for (const Json& summary : EventsOf(JsonLines(again.standardOutput), "summary"))
        EXPECT_EQ(summary["status"], "skipped") << summary.dump();
    EXPECT_EQ(EventsOf(JsonLines(again.standardOutput), "output").size(), 0u);
}

// Failing files are named and the run goes on; a folder that cannot be
// read is named; links back up the tree do not loop.
TEST(LibraryRun, FailuresAreNamedAndTheRunGoesOn) {
    TempFolder folder;
    const fs::path lib = folder.path / "lib";
    PutSup(lib / "a" / "good.sup");
    WriteFileBytes(lib / "a" / "bad.sup", {'n', 'o', 't'});
    PutSup(lib / "b" / "later.sup");
    fs::create_directory_symlink("..", lib / "a" / "loop");
    const bool root = geteuid() == 0;
    if (!root) {
        PutSup(lib / "locked" / "hidden.sup");
        fs::permissions(lib / "locked", fs::perms::none);
    }
    const ProgramRun run = RunProgram(DecodeProgram, {"-r", "-json", "lib"}, folder.path);
    if (!root) fs::permissions(lib / "locked", fs::perms::owner_all);
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<Json> events = JsonLines(run.standardOutput);
    std::map<std::string, std::string> status;
    for (const Json& summary : EventsOf(events, "summary"))
        status[fs::relative(summary["input"].get<std::string>(), lib).string()] = summary["status"];
    EXPECT_EQ(status, (std::map<std::string, std::string>{
                          {"a/bad.sup", "problem"}, {"a/good.sup", "written"}, {"b/later.sup", "written"}}));
    EXPECT_NE(run.standardError.find("bad.sup"), std::string::npos);
    if (!root) {
        EXPECT_NE(run.standardError.find("cannot read the folder \"" + (lib / "locked").string() + "\""),
                  std::string::npos)
            << run.standardError;
        bool named = false;
        for (const Json& problem : EventsOf(events, "problem"))
            named = named || (problem["input"].is_null() && problem["message"].get<std::string>().find("locked") !=
                                                                 std::string::npos);
        EXPECT_TRUE(named);
    }
}

// A folder with nothing to read (an empty one, or one of other files) is
// said, not passed over in silence, and is no failure.
TEST(LibraryRun, AFolderWithNothingToReadIsSaid) {
    TempFolder folder;
    fs::create_directories(folder.path / "empty");
    WriteFileBytes(folder.path / "empty" / "notes.txt", {'h', 'i'});
    const ProgramRun run = RunProgram(DecodeProgram, {"-r", "-json", "empty"}, folder.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("nothing to read in \"empty\""), std::string::npos) << run.standardError;
    const std::vector<Json> notes = EventsOf(JsonLines(run.standardOutput), "note");
    ASSERT_EQ(notes.size(), 1u) << run.standardOutput;
    EXPECT_TRUE(notes[0]["input"].is_null());
}

// Two runs at once over one tree: every input is written by one of them and
// left alone by the other, and no output is written twice (no numbered
// name). Run several times, so that the runs overlap in different ways
// (the gate's test makes the file appear between naming and placing).
TEST(LibraryRun, TwoRunsAtOnceWriteEachOutputOnce) {
    for (int round = 0; round < 3; ++round) {
        TempFolder folder;
        const fs::path lib = folder.path / "lib";
        constexpr int Films = 40;
        for (int i = 0; i < Films; ++i) PutSup(lib / ("f" + std::to_string(i / 4)) / ("s" + std::to_string(i) + ".sup"));
        const std::string command = std::string("\"$0\" -r -skip -json lib >one.jsonl 2>one.err & a=$!; ") +
                                    "\"$0\" -r -skip -json lib >two.jsonl 2>two.err & " +
                                    "wait $!; b=$?; wait $a; exit $(($? + b))";
        const ProgramRun both = RunProgram("bash", {"-c", command, DecodeProgram}, folder.path);
        ASSERT_EQ(both.exitStatus, 0) << ReadFileText(folder.path / "one.err") << ReadFileText(folder.path / "two.err");
        std::map<std::string, std::vector<std::string>> statuses;
        for (const char* log : {"one.jsonl", "two.jsonl"}) {
            for (const Json& summary : EventsOf(JsonLines(ReadFileText(folder.path / log)), "summary"))
                statuses[summary["input"]].push_back(summary["status"]);
        }
        ASSERT_EQ(statuses.size(), static_cast<std::size_t>(Films));
        for (auto& [input, seen] : statuses) {
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, (std::vector<std::string>{"skipped", "written"})) << input;
        }
        std::size_t texts = 0;
        for (const std::string& file : FilesUnder(lib)) {
            EXPECT_EQ(file.find(".01."), std::string::npos) << file;
            texts += file.ends_with(".txt");
        }
        EXPECT_EQ(texts, static_cast<std::size_t>(Films));
    }
}

// On a terminal a library run draws one line for the whole run, redrawn in
// place; with standard error elsewhere there is no line at all.
TEST(LibraryRun, OneProgressLineOnATerminalAndNoneElsewhere) {
    OSTREL_REQUIRE_PROGRAM("script");
    TempFolder folder;
    PutSup(folder.path / "lib" / "a.sup");
    PutSup(folder.path / "lib" / "b.sup");
    const ProgramRun piped = RunProgram(DecodeProgram, {"-r", "lib"}, folder.path);
    ASSERT_EQ(piped.exitStatus, 0) << piped.standardError;
    EXPECT_EQ(piped.standardError.find('\r'), std::string::npos);
    const std::string command = std::string(DecodeProgram) + " -r lib";
    const ProgramRun terminal = RunProgram("script", {"-qec", command, "/dev/null"}, folder.path);
    ASSERT_EQ(terminal.exitStatus, 0) << terminal.standardOutput;
    EXPECT_NE(terminal.standardOutput.find("\r0/2 inputs, a.sup"), std::string::npos) << terminal.standardOutput;
    EXPECT_NE(terminal.standardOutput.find("\r1/2 inputs, b.sup"), std::string::npos) << terminal.standardOutput;
    const ProgramRun single = RunProgram("script", {"-qec", std::string(DecodeProgram) + " lib/a.sup", "/dev/null"},
                                         folder.path);
    EXPECT_EQ(single.standardOutput.find("inputs"), std::string::npos) << "only a library run (-r) draws the line";
}

// The README's recipe for several cores, as written, on this machine.
TEST(LibraryRun, TheRecipeForSeveralCoresRuns) {
    OSTREL_REQUIRE_PROGRAM("xargs");
    TempFolder folder;
    for (int i = 0; i < 6; ++i) PutSup(folder.path / "films" / ("d" + std::to_string(i % 2)) / ("m" + std::to_string(i) + ".sup"));
    const std::string recipe =
        "find films \\( -iname '*.mkv' -o -iname '*.sup' -o -iname '*.idx' \\) -print0 |"
        " xargs -0 -n 4 -P 2 \"$0\" -skip -json >> films.jsonl";
    for (int pass = 0; pass < 2; ++pass) {
        const ProgramRun run = RunProgram("bash", {"-c", recipe, DecodeProgram}, folder.path);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    }
    std::map<std::string, int> written;
    std::map<std::string, int> skipped;
    for (const Json& summary : EventsOf(JsonLines(ReadFileText(folder.path / "films.jsonl")), "summary"))
        ++(summary["status"] == "written" ? written : skipped)[summary["input"]];
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(skipped.size(), 6u);
    for (const auto& [input, count] : written) EXPECT_EQ(count, 1) << input;
}

}  // namespace
}  // namespace ostrel
