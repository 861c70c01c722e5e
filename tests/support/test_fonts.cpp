// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own font folder and engine.
#include "support/test_fonts.h"

#include <cstdlib>
#include <random>
#include <string>

#include "support/packages.h"

namespace ostrel::fixture {
namespace {

namespace fs = std::filesystem;

// Each test program gets its own folder under the temporary directory, named with a random number
// so that two programs running at once do not share one. Each packaged font is linked into it
// under its own file name. A failed link is ignored, so a missing package simply leaves its fonts
// out.
struct FontFolder {
    fs::path path;
    FontFolder() {
        path = fs::temp_directory_path() / ("ostrel_fonts_" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
        for (const PackagedFile& file : PackagedFonts()) {
            std::error_code ignored;  // a missing package is told by MissingFontPackage
            fs::create_symlink(file.path, path / fs::path(file.path).filename(), ignored);
        }
    }
    // remove_all deletes the links, not the files they point to. The error code keeps the
    // destructor from throwing at program exit.
    ~FontFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& TestFontFolder() {
    // A function-local static is made on the first call and destroyed when the program ends, which
    // removes the folder.
    static const FontFolder folder;
    return folder.path;
}

platform::FontEngine* TestFonts() {
    // The folder is finished before the engine, because the engine's initialiser calls
    // TestFontFolder. Statics are destroyed in reverse order, so the engine goes before its
    // folder.
    static const platform::FontEnginePtr engine = platform::CreateFontEngine(TestFontFolder().string());
    return engine.get();
}

}  // namespace ostrel::fixture
