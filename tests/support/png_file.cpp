// SPDX-License-Identifier: GPL-3.0-or-later
// Writing PNG fixtures.
#include "support/png_file.h"

#include <vector>

#include "support/program_run.h"

namespace ostrel::fixture {

platform::PngResult WritePngFile(const std::filesystem::path& path, const platform::PngPicture& picture) {
    std::vector<std::uint8_t> bytes;
    // Codes the picture in memory first, so no file appears unless coding succeeded; any other
    // result is passed back unchanged.
    const platform::PngResult coded = platform::EncodePngImage(picture, &bytes);
    if (coded == platform::PngResult::Ok) WriteFileBytes(path, bytes);
    return coded;
}

}  // namespace ostrel::fixture
