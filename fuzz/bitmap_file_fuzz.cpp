// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the encoder's bitmap loader on the bytes of a bitmap file.
#include <cstddef>
#include <cstdint>

#include "encoder/bitmap_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    IndexedBitmap picture;
    const BitmapFileResult result = LoadBitmapBytes(fuzz::Input(data, size), &picture);
    // Any non-Ok result counts as a refusal; the size checks below apply only to loaded pictures.
    if (result != BitmapFileResult::Ok) {
        fuzz::Require(picture.pixels.empty(), "a failed load hands back no pixels");
        return 0;
    }
    // The loader must itself refuse zero or oversized dimensions; an Ok result with either fails
    // the run.
    fuzz::Require(picture.width > 0 && picture.height > 0 && picture.width <= MaxPictureDimension &&
                      picture.height <= MaxPictureDimension,
                  "a loaded picture has a size the loader takes");
    // The pixel buffer holds one byte per pixel, exactly PixelCount of the loaded size.
    fuzz::Require(picture.pixels.size() == PixelCount(picture.width, picture.height),
                  "a loaded picture is width x height grey bytes");
    return 0;
}
