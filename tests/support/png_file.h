// SPDX-License-Identifier: GPL-3.0-or-later
// PNG pictures written as test fixtures (the programs write theirs through
// the output gate).
#pragma once

#include <filesystem>

#include "platform/png_image.h"

namespace ostrel::fixture {

// Codes `picture` and writes it as the file `path`: Ok, or NotSupported
// (nothing written) for a picture PNG cannot hold.
platform::PngResult WritePngFile(const std::filesystem::path& path, const platform::PngPicture& picture);

}  // namespace ostrel::fixture
