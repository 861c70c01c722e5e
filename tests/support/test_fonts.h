// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts rendering tests draw with: a folder the tests own, holding
// links to the packaged font files (support/packages.h: DejaVu, Liberation,
// Noto CJK), and one font engine over it alone, so that no other font on
// the machine takes part. Tests that draw derive their fixture from
// FontTest, which skips them when a font package is missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text_surface.h"
#include "support/packages.h"

namespace ostrel::fixture {

// The folder, made on first use and removed when the test program ends.
const std::filesystem::path& TestFontFolder();

// The engine over TestFontFolder, made on first use.
platform::FontEngine* TestFonts();

// The fixture of tests that draw with the test fonts.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { OSTREL_REQUIRE(MissingFontPackage()); }
};

}  // namespace ostrel::fixture
