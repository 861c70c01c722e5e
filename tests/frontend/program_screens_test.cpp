// SPDX-License-Identifier: GPL-3.0-or-later
// Every program's usage, help and version screens, byte for byte against
// the screens kept in screens/ (as the programs printed them when their
// texts moved into the driver's program table). The engine line of
// OstrelOCR's version screen names whatever engine is installed and is
// compared as "Text engine: <engine>".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr char EngineLine[] = "Text engine: ";

struct ProgramUnderTest {
    const char* name;
    const char* path;
};

const ProgramUnderTest Programs[] = {
    {"OstrelEncode", fixture::EncodeProgram}, {"OstrelDecode", fixture::DecodeProgram},
    {"OstrelHTML", fixture::HtmlProgram},     {"OstrelVobSub", fixture::VobSubProgram},
    {"OstrelOCR", fixture::OcrProgram},
};

struct Screen {
    const char* kept;  // screens/<program>.<kept>.txt
    std::vector<std::string> arguments;
};

const Screen Screens[] = {
    {"usage", {}},
    {"help", {"-help"}},
    {"help", {"/H"}},
    {"version", {"-version"}},
    {"help_version", {"-help", "-version"}},
    {"help_version", {"--version", "-h"}},
};

// The engine line's version replaced by "<engine>".
std::string WithoutEngineVersion(std::string text) {
    const std::size_t line = text.find(EngineLine);
    if (line == std::string::npos) return text;
    const std::size_t start = line + sizeof EngineLine - 1;
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end == std::string::npos ? std::string::npos : end - start, "<engine>");
}

TEST(ProgramScreens, EveryScreenIsTheKeptOne) {
    TempFolder folder;
    for (const ProgramUnderTest& program : Programs) {
        for (const Screen& screen : Screens) {
            const fs::path kept =
                fs::path(fixture::TestSources) / "frontend" / "screens" / (std::string(program.name) + "." + screen.kept + ".txt");
            const std::string expected = ReadFileText(kept);
            ASSERT_FALSE(expected.empty()) << kept;
            const ProgramRun run = RunProgram(program.path, screen.arguments, folder.path);
            const std::string where = std::string(program.name) + " " + screen.kept;
            EXPECT_EQ(run.exitStatus, 0) << where;
            EXPECT_EQ(run.standardError, "") << where;
            EXPECT_EQ(WithoutEngineVersion(run.standardOutput), expected) << where;
        }
    }
}

TEST(ProgramScreens, HelpBeforeFilesIsPrintedOnceAndTheFilesAreStillLookedFor) {
    TempFolder folder;
    for (const ProgramUnderTest& program : Programs) {
        const ProgramRun run = RunProgram(program.path, {"-help", "none*.sup"}, folder.path);
        const fs::path kept = fs::path(fixture::TestSources) / "frontend" / "screens" / (std::string(program.name) + ".help.txt");
        EXPECT_EQ(run.standardOutput, ReadFileText(kept)) << program.name;
        EXPECT_EQ(run.standardError, std::string(program.name) + ": no file matches \"none*.sup\"\n") << program.name;
        EXPECT_EQ(run.exitStatus, 1) << program.name;
    }
}

}  // namespace
}  // namespace ostrel
