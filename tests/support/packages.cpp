// SPDX-License-Identifier: GPL-3.0-or-later
// The packaged files and programs the tests use, and whether they are there.
#include "support/packages.h"

#include <cstdlib>
#include <filesystem>

namespace ostrel::fixture {

// Both MissingLanguagePackage and LanguageDataScope build their file paths from this fixed folder.
const char* const PackagedLanguageData = "/usr/share/tesseract-ocr/5/tessdata";

const std::vector<PackagedFile>& PackagedFonts() {
    // Built once on the first call and returned by reference afterwards; its order decides which
    // missing package gets reported first.
    static const std::vector<PackagedFile> files = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", "fonts-dejavu-extra"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "fonts-liberation2"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", "fonts-liberation2"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf", "fonts-liberation2"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "fonts-noto-cjk"},
    };
    return files;
}

std::string MissingFontPackage() {
    std::error_code ignored;
    // With the error_code overload, a path that cannot be checked counts as missing instead of
    // throwing; if only the Noto file is absent, the result is "fonts-noto-cjk".
    for (const PackagedFile& file : PackagedFonts())
        if (!std::filesystem::exists(file.path, ignored)) return file.package;
    return {};
}

std::string MissingLanguagePackage(const std::vector<std::string>& codes) {
    std::error_code ignored;
    // Builds the package name from the code ("fra" gives "tesseract-ocr-fra"); an empty `codes`
    // list gives an empty result.
    for (const std::string& code : codes)
        if (!std::filesystem::exists(std::filesystem::path(PackagedLanguageData) / (code + ".traineddata"), ignored))
            return "tesseract-ocr-" + code;
    return {};
}

bool Installed(const char* program) {
    // Runs the shell's `command -v` with its output discarded; exit status 0 means found. The name
    // is inserted into the command text as given.
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Any value of CI counts, even an empty one.
bool OnCi() { return std::getenv("CI") != nullptr; }

}  // namespace ostrel::fixture
