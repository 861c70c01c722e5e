// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own language data folders.
#include "support/language_data.h"

#include <cstdlib>
#include <filesystem>

#include "support/packages.h"

namespace ostrel::fixture {

namespace fs = std::filesystem;

// missing_ is worked out before any link is made; a link whose target is missing fails silently
// and is reported through MissingPackage instead.
LanguageDataScope::LanguageDataScope(const std::vector<std::string>& codes) : missing_(MissingLanguagePackage(codes)) {
    for (const std::string& code : codes) {
        const std::string file = code + ".traineddata";
        std::error_code ignored;  // a missing package is told by MissingPackage
        fs::create_symlink(fs::path(PackagedLanguageData) / file, folder_.path / file, ignored);
    }
    // hadValue_ separates a variable that was unset from one set to empty text.
    if (const char* value = std::getenv("TESSDATA_PREFIX")) saved_ = value, hadValue_ = true;
    setenv("TESSDATA_PREFIX", folder_.path.c_str(), 1);
}

// The members are destroyed after this body, so the variable stops naming the folder before the
// folder is removed.
LanguageDataScope::~LanguageDataScope() {
    if (hadValue_) setenv("TESSDATA_PREFIX", saved_.c_str(), 1);
    else unsetenv("TESSDATA_PREFIX");
}

}  // namespace ostrel::fixture
