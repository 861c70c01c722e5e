// SPDX-License-Identifier: GPL-3.0-or-later
// Capture of the drawn text surface as an 8-bit grey picture.
#include "encoder/grey_capture.h"

#include "supkit/video_colour.h"

namespace ostrel {

namespace {

// Grey level of a 0x00BBGGRR colour.
std::uint8_t GreyOfColour(std::uint32_t colour) {
    return GreyLevel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void PerPixelRead(const platform::TextSurface& surface, IndexedBitmap* picture) {
    for (std::int32_t y = 0; y < picture->height; ++y) {
        std::uint8_t* row = picture->Row(y);
        for (std::int32_t x = 0; x < picture->width; ++x)
            row[x] = GreyOfColour(platform::TextSurfacePixel(surface, x, y));
    }
}

}  // namespace

void CaptureGreyPicture(const platform::TextSurface& surface, bool perPixel, FrameSize size,
                        IndexedBitmap* picture) {
    if (!picture) return;
    picture->width = size.width > 0 ? size.width : 0;
    picture->height = size.height > 0 ? size.height : 0;
    picture->pixels.clear();
    const std::int32_t width = picture->width;
    const std::int32_t height = picture->height;
    if (width == 0 || height == 0 || width > platform::MaxSurfaceDimension ||
        height > platform::MaxSurfaceDimension)
        return;
    // The surface's grey buffer has the picture's rows when the sizes agree:
    // it is taken whole.
    const std::uint8_t* grey = platform::TextSurfaceGrey(surface);
    const bool blockReadable = !perPixel && grey && surface.width == width && surface.height == height;
    if (blockReadable) {
        picture->pixels.assign(grey, grey + PixelCount(width, height));
    } else {
        picture->pixels.assign(PixelCount(width, height), 0);
        PerPixelRead(surface, picture);
    }
}

}  // namespace ostrel
