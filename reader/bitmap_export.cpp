// Export of decoded sub-pictures as 8-bit bitmap files under a fixed grey
// palette.
#include "reader/bitmap_export.h"

#include <algorithm>
#include <cstdio>

#include "supkit/bitmap_writer.h"

namespace ostrel {

// Index 2 is 170 rather than a lighter grey so that a grey level's top two
// bits (170 >> 6 = 2) give back the colour index when the encoder reads the
// exported file: decode-then-encode keeps every index.
const std::array<RgbQuad, 4> ExportPalette = {{
    {0, 0, 0, 0},
    {100, 100, 100, 0},
    {170, 170, 170, 0},
    {255, 255, 255, 0},
}};

namespace {

constexpr std::uint16_t MaxIndexedBitCount = 8;

}  // namespace

std::string BlockBitmapPath(const std::string& stem, int number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%06d.bmp", number);
    return stem + suffix;
}

IndexedBitmap MakeExportPicture() {
    IndexedBitmap picture;
    picture.colours.assign(ExportColourCount, RgbQuad{});
    std::copy(ExportPalette.begin(), ExportPalette.end(), picture.colours.begin());
    return picture;
}

int SaveIndexedBitmap(const IndexedBitmap& picture, const char* path) {
    const BitmapInfoHeader& info = picture.header;
    // Only indexed pictures whose pixel buffer holds all the rows the header
    // announces can be written without reading past the buffer.
    if (path == nullptr || info.biBitCount == 0 || info.biBitCount > MaxIndexedBitCount ||
        picture.pixels.size() < info.biSizeImage)
        return SaveBitmapFailed;
    const std::size_t tableEntries = std::size_t{1} << info.biBitCount;
    return WriteBitmapFile(path, picture, picture.colours, tableEntries) == BitmapWriteResult::Ok ? 0
                                                                                                  : SaveBitmapFailed;
}

}  // namespace ostrel
