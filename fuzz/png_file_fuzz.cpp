// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the encoder's picture loader on a PNG file. The bytes are
// written as a file that begins with the PNG signature (added when the
// input lacks it), so that every input reaches the PNG reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoder/bitmap_file.h"
#include "encoder/picture_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    std::vector<std::uint8_t> bytes;
    if (!platform::HasPngSignature(data, size)) bytes.assign(platform::PngSignature.begin(), platform::PngSignature.end());
    bytes.insert(bytes.end(), data, data + size);
    const auto path = fuzz::WriteScratchFile("in.png", bytes);
    IndexedBitmap picture;
    const BitmapFileResult result = LoadPictureFile(path.c_str(), &picture);
    if (result == BitmapFileResult::Ok) {
        fuzz::Require(picture.width > 0 && picture.height > 0 &&
                          picture.pixels.size() == PixelCount(picture.width, picture.height),
                      "a loaded picture holds width x height pixels");
    } else {
        fuzz::Require(picture.pixels.empty(), "a failed load hands back no pixels");
    }
    return 0;
}
