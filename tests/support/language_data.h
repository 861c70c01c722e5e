// SPDX-License-Identifier: GPL-3.0-or-later
// A language data folder of the test's own for the text engine: it links
// just the packaged data of the languages a test names, so that what else
// the machine has installed never takes part.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

namespace ostrel::fixture {

// While it lives, TESSDATA_PREFIX names the folder, for the engine in the
// test's process and the programs it runs; then the variable is as before.
class LanguageDataScope {
public:
    // `codes`: "eng", "fra", "osd" ...
    explicit LanguageDataScope(const std::vector<std::string>& codes);
    LanguageDataScope(const LanguageDataScope&) = delete;
    LanguageDataScope& operator=(const LanguageDataScope&) = delete;
    ~LanguageDataScope();

    const std::filesystem::path& Folder() const { return folder_.path; }
    // The package of the first language whose data is not installed; empty
    // when all are (for OSTREL_REQUIRE).
    const std::string& MissingPackage() const { return missing_; }

private:
    TempFolder folder_;
    std::string missing_;
    std::string saved_;
    bool hadValue_ = false;
};

}  // namespace ostrel::fixture
