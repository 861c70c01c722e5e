// SPDX-License-Identifier: GPL-3.0-or-later
// Every output of the suite passes the output gate: no program, input kind
// or library below the driver creates, renames or truncates a file itself.
// The calls that do are named here with the one place each may stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

TEST(OneGate, OnlyThePlatformsFileLayerCreatesFiles) {
    // The calls, and the sources that may make them (relative to the tree).
    const std::map<std::string, std::set<std::string>> allowed = {
        {"O_TMPFILE", {"platform/staged_file.cpp"}},
        {"mkostemp", {"platform/staged_file.cpp"}},
        {"mkstemp", {"platform/staged_file.cpp"}},
        {"rename(", {"platform/staged_file.cpp"}},
        {"linkat(", {"platform/staged_file.cpp"}},
        {"O_CREAT", {"platform/file_io.cpp"}},
        {"fopen(", {}},
        {"ofstream", {}},
        // The tools' and tests' fixtures write ".sup" files through these.
        {"CreateTruncatedFile(", {"platform/file_io.h", "platform/file_io.cpp", "supkit/data_file.cpp"}},
        {"OfWrite", {"supkit/data_file.h", "supkit/data_file.cpp"}},
        {"OfReadWrite", {"supkit/data_file.h", "supkit/data_file.cpp"}},
    };
    const fs::path tree = fs::path(fixture::TestSources).parent_path();
    std::size_t sources = 0;
    for (const char* folder : {"platform", "supkit", "frontend", "reader", "encoder", "decoder", "htmlview", "vobsub",
                               "ocr", "subrip"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(tree / folder)) {
            const std::string name = fs::relative(entry.path(), tree).string();
            const std::string text = fixture::ReadFileText(entry.path());
            ++sources;
            for (const auto& [call, places] : allowed) {
                if (text.find(call) != std::string::npos && places.count(name) == 0)
                    ADD_FAILURE() << name << " calls " << call << ": outputs go through frontend/output_gate.h";
            }
        }
    }
    EXPECT_GT(sources, 100u) << "the tree was found";
}

}  // namespace
}  // namespace ostrel
