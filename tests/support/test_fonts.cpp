// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own font folder and engine.
#include "support/test_fonts.h"

#include <cstdlib>
#include <random>
#include <string>

namespace ostrel::fixture {
namespace {

namespace fs = std::filesystem;

// Font files of fonts-dejavu-core, fonts-liberation2 and fonts-noto-cjk.
const char* const PackagedFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

struct FontFolder {
    fs::path path;
    FontFolder() {
        path = fs::temp_directory_path() / ("ostrel_fonts_" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
        for (const char* file : PackagedFonts) {
            std::error_code ignored;  // a missing package shows as a test that cannot find its glyphs
            fs::create_symlink(file, path / fs::path(file).filename(), ignored);
        }
    }
    ~FontFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& TestFontFolder() {
    static const FontFolder folder;
    return folder.path;
}

platform::FontEngine* TestFonts() {
    static const platform::FontEnginePtr engine = platform::CreateFontEngine(TestFontFolder().string());
    return engine.get();
}

}  // namespace ostrel::fixture
