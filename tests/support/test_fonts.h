// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts rendering tests draw with: a folder the tests own, holding
// links to the font files of the Debian packages the setup installs
// (DejaVu, Liberation, Noto CJK), and one font engine over it alone, so
// that no other font on the machine takes part.
#pragma once

#include <filesystem>

#include "platform/text_surface.h"

namespace ostrel::fixture {

// The folder, made on first use and removed when the test program ends.
const std::filesystem::path& TestFontFolder();

// The engine over TestFontFolder, made on first use.
platform::FontEngine* TestFonts();

}  // namespace ostrel::fixture
