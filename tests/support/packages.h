// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests take from the machine's packages: the font files and the
// text engine's language data (always through a folder of the tests' own
// that links just the files a test names), and the programs some tests run
// beside the suite's own. A test whose package is missing is skipped with
// the package's name; on CI, whose setup installs every package the tests
// use, it fails instead.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::fixture {

// A file a package installs.
struct PackagedFile {
    const char* path;
    const char* package;
};

// The font files the tests draw with: DejaVu, Liberation and Noto CJK.
const std::vector<PackagedFile>& PackagedFonts();

// The folder of the engine's language data that the packages install.
extern const char* const PackagedLanguageData;

// The package of the first font file that is missing; empty when all are there.
std::string MissingFontPackage();

// The package of the first of the engine's `codes` ("eng", "osd" ...) whose
// language data is missing; empty when all are there.
std::string MissingLanguagePackage(const std::vector<std::string>& codes);

// True when `program` is on the PATH.
bool Installed(const char* program);

// True when the tests run on CI (the environment names CI).
bool OnCi();

}  // namespace ostrel::fixture

// Skips the test when `missing` (what is missing, empty when nothing is)
// says so: "needs fonts-dejavu-core". Fails instead on CI.
#define OSTREL_REQUIRE(missing)                                                          \
    do {                                                                                 \
        const std::string missingPart_ = (missing);                                      \
        if (missingPart_.empty()) break;                                                 \
        if (::ostrel::fixture::OnCi()) FAIL() << "needs " << missingPart_;               \
        GTEST_SKIP() << "needs " << missingPart_;                                        \
    } while (false)

// Skips (on CI: fails) the test when `program` is not on the PATH.
#define OSTREL_REQUIRE_PROGRAM(program) \
    OSTREL_REQUIRE(::ostrel::fixture::Installed(program) ? std::string() : std::string(program))
