// Fuzz target: the encoder's bitmap loader on the bytes of a bitmap file.
#include <cstddef>
#include <cstdint>

#include "encoder/bitmap_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    IndexedBitmap picture;
    const int result = LoadBitmapBytes(fuzz::Input(data, size), &picture);
    if (result != BitmapOk) {
        fuzz::Require(picture.pixels.empty(), "a failed load hands back no pixels");
        return 0;
    }
    const BitmapInfoHeader& header = picture.header;
    fuzz::Require(header.biWidth > 0 && header.biHeight > 0 && header.biWidth <= MaxPictureDimension &&
                      header.biHeight <= MaxPictureDimension,
                  "a loaded picture has a size the loader takes");
    const auto stride = static_cast<std::size_t>(BitmapStride(header.biWidth));
    fuzz::Require(picture.pixels.size() == stride * static_cast<std::size_t>(header.biHeight) &&
                      header.biSizeImage == picture.pixels.size() && header.biBitCount == 8,
                  "a loaded picture is 8-bit grey, stride x height bytes");
    return 0;
}
