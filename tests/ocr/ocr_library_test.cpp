// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR over a library: -r -json -skip over a tree twice (the first run
// writes the SubRip files and reports them in JSON Lines, the second writes
// nothing and exits 0), and the README's recipe that spreads -json runs
// over machines with GNU parallel, run with the real parallel on this
// machine alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ocr/ocr_runs.h"
#include "support/encoder_fixture.h"
#include "support/json_lines.h"

namespace ostrel::ocrtest {
namespace {

using fixture::ProgramRun;
using fixture::ReadFileText;
using fixture::TempFolder;
using Json = nlohmann::json;
using fixture::EventsOf;
using fixture::JsonLines;

// Every file under `root` with its bytes.
std::map<std::string, std::string> TreeContents(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFileText(entry.path());
    }
    return files;
}

// Two tiny streams in two folders, one with a forced show, and a file
// that is no subtitle.
struct Library {
    TempFolder folder;
    fixture::ProfileScope profile{folder.path};
    fs::path root = folder.path / "films";

    Library() {
        std::vector<tools::OtherSubtitle> three = OtherProse();
        three.resize(3);
        three[1].forced = true;
        std::vector<tools::OtherSubtitle> two = OtherProse();
        two.erase(two.begin(), two.begin() + 3);
        two.resize(2);
        fs::create_directories(root / "One");
        fs::create_directories(root / "Two");
        EXPECT_TRUE(tools::WriteOtherSup((root / "One" / "first.sup").string(), three, {}));
        EXPECT_TRUE(tools::WriteOtherSup((root / "Two" / "second.sup").string(), two, {}));
        WriteText(root / "Two" / "notes.txt", "not a film\n");
    }
};

TEST(OcrLibrary, ARunOverATreeWritesOnceAndTheSecondWritesNothing) {
    Library library;
    const ProgramRun first = RunOcr(library.folder.path, {"-r", "-json", "-skip", "films"});
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    const std::vector<Json> events = JsonLines(first.standardOutput);
    const std::vector<Json> summaries = EventsOf(events, "summary");
    ASSERT_EQ(summaries.size(), 2u) << first.standardOutput;
    const fs::path firstSrt = library.root / "One" / "first.srt";
    EXPECT_EQ(summaries[0]["input"], (library.root / "One" / "first.sup").string());
    EXPECT_EQ(summaries[1]["input"], (library.root / "Two" / "second.sup").string());
    for (std::size_t i = 0; i < 2; ++i) {
        const Json& summary = summaries[i];
        EXPECT_EQ(summary["status"], "written");
        EXPECT_EQ(summary["kind"], "dvd-sup");
        EXPECT_EQ(summary["ocr_language"], "eng");
        EXPECT_EQ(summary["ocr_evidence"], "the only language installed");
        EXPECT_EQ(summary["entries"], i == 0 ? 3 : 2);
        EXPECT_TRUE(summary["doubtful_entries"].is_number());
        ASSERT_EQ(summary["tracks"].size(), 1u);
        EXPECT_EQ(summary["tracks"][0]["entries"], summary["entries"]);
    }
    EXPECT_EQ(summaries[0]["outputs"],
              Json::array({firstSrt.string(), (library.root / "One" / "first.forced.srt").string()}));
    EXPECT_EQ(summaries[0]["tracks"][0]["flags"], Json::array({"forced entries"}));
    // Progress: the pictures of each input, counted up to all of them.
    std::size_t lastDone = 0;
    for (const Json& progress : EventsOf(events, "progress")) {
        if (progress["input"] == summaries[0]["input"] && progress["pictures_total"] == 3)
            lastDone = progress["pictures_done"];
    }
    EXPECT_EQ(lastDone, 3u);
    EXPECT_EQ(EventsOf(events, "run").at(0)["written"], 2);
    EXPECT_EQ(first.standardOutput.find("-->"), std::string::npos);
    EXPECT_NE(first.standardError.find("first.sup --> "), std::string::npos);
    EXPECT_TRUE(fs::exists(firstSrt));

    const std::map<std::string, std::string> written = TreeContents(library.root);
    const auto firstTime = fs::last_write_time(firstSrt);
    const ProgramRun second = RunOcr(library.folder.path, {"-r", "-json", "-skip", "films"});
    EXPECT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_EQ(TreeContents(library.root), written);
    EXPECT_EQ(fs::last_write_time(firstSrt), firstTime);
    const std::vector<Json> again = JsonLines(second.standardOutput);
    for (const Json& summary : EventsOf(again, "summary")) EXPECT_EQ(summary["status"], "skipped");
    EXPECT_EQ(EventsOf(again, "run").at(0)["skipped"], 2);
    EXPECT_EQ(EventsOf(again, "output").size(), 0u);
    EXPECT_NE(second.standardError.find("\"" + (library.root / "One" / "first.sup").string() + "\" skipped: \"" +
                                        firstSrt.string() + "\" exists"),
              std::string::npos)
        << second.standardError;
}

// The README's command for several machines, with a login file that names
// this machine alone (":"): every film's text beside it on the shared
// folder, the JSON Lines of every job in one file.
TEST(OcrLibrary, TheRecipeForSeveralMachinesRunsWithGnuParallel) {
    OSTREL_REQUIRE_PROGRAM("parallel");
    Library library;
    WriteText(library.folder.path / "machines.txt", ":\n");
    const std::string recipe =
        "cd films && "
        "find . \\( -iname '*.mkv' -o -iname '*.sup' -o -iname '*.idx' \\) -print0 |"
        " parallel -0 --will-cite --sshloginfile ../machines.txt --workdir \"$PWD\" -n 1"
        " \"$0\" -skip -json -j:2 {} > ../films.jsonl";
    const ProgramRun run = fixture::RunProgram("bash", {"-c", recipe, fixture::OcrProgram}, library.folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::vector<Json> summaries = EventsOf(JsonLines(ReadFileText(library.folder.path / "films.jsonl")), "summary");
    ASSERT_EQ(summaries.size(), 2u);
    for (const Json& summary : summaries) EXPECT_EQ(summary["status"], "written");
    EXPECT_TRUE(fs::exists(library.root / "One" / "first.srt"));
    EXPECT_TRUE(fs::exists(library.root / "Two" / "second.srt"));
}

}  // namespace
}  // namespace ostrel::ocrtest
