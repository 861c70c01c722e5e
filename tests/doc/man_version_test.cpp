// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages' title lines name the version the programs print, which
// comes from the project's version in CMakeLists.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ostrel_version.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

TEST(ManualPages, TitleLinesNameTheProjectsVersion) {
    const fs::path pages = fs::path(fixture::TestSources).parent_path() / "doc" / "man";
    for (const char* program : {"OstrelEncode", "OstrelDecode", "OstrelHTML", "OstrelVobSub", "OstrelOCR"}) {
        const std::string page = fixture::ReadFileText(pages / (std::string(program) + ".1"));
        const std::string title = std::string(".TH ") + program + " 1 \"\" \"Ostrel " OSTREL_VERSION "\" ";
        EXPECT_NE(page.find("\n" + title), std::string::npos) << program << ".1 has no line " << title;
    }
}

}  // namespace
}  // namespace ostrel
