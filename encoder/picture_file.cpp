// SPDX-License-Identifier: GPL-3.0-or-later
// The one picture loader: the first bytes of the file pick the PNG reader,
// anything else goes to the bitmap loader (which refuses what is not a
// bitmap).
#include "encoder/picture_file.h"

#include <algorithm>
#include <vector>

#include "encoder/bitmap_file.h"
#include "platform/file_io.h"
#include "platform/png_image.h"
#include "supkit/video_colour.h"

namespace ostrel {
namespace {

// Alpha 128..255 counts as drawn and 0..127 as background.
constexpr std::uint8_t OpaqueFrom = 128;  // alpha at or above one half of 255
constexpr std::size_t RgbaBytes = 4;

std::uint8_t GreyOfRgba(const std::uint8_t* rgba) {
    // Below half opacity the grey is 0 whatever the colour; above it, the pixel keeps its grey
    // level.
    if (rgba[3] < OpaqueFrom) return 0;
    return GreyLevel(rgba[0], rgba[1], rgba[2]);
}

BitmapFileResult BitmapCodeOf(platform::PngResult result) {
    switch (result) {
        case platform::PngResult::Ok: return BitmapFileResult::Ok;
        case platform::PngResult::CannotOpen: return BitmapFileResult::CannotOpen;
        // A truncated PNG is reported as a short read, the same code a bitmap gives.
        case platform::PngResult::Truncated: return BitmapFileResult::ShortRead;
        case platform::PngResult::NoMemory: return BitmapFileResult::NoMemory;
        case platform::PngResult::NotSupported: return BitmapFileResult::NotSupported;
    }
    // Reached only for a value outside the enumeration.
    return BitmapFileResult::NotSupported;
}

// True when the file opens and begins with the PNG signature; `opened` tells
// whether it could be opened at all.
bool StartsAsPng(const char* path, bool* opened) {
    const platform::FileHandle file = platform::OpenExistingFile(path, false);
    *opened = file != platform::InvalidFile;
    if (!*opened) return false;
    // Only as many bytes as the signature holds are read, so a shorter file fails the check.
    std::uint8_t head[platform::PngSignature.size()] = {};
    const std::int64_t got = platform::ReadFileAt(file, 0, head, sizeof head);
    // The file is closed before the check, so the handle never outlives the call.
    platform::CloseFile(file);
    return got > 0 && platform::HasPngSignature(head, static_cast<std::size_t>(got));
}

BitmapFileResult LoadPngPicture(const char* path, IndexedBitmap* picture) {
    IndexedBitmap grey;
    platform::PngRowSink sink;
    // The size callback comes before the rows and sizes the buffer they are written into.
    sink.size = [&](std::int32_t w, std::int32_t h) {
        grey.width = w;
        grey.height = h;
        grey.pixels.assign(PixelCount(w, h), 0);  // h, w <= MaxPictureDimension
        return platform::PngResult::Ok;
    };
    sink.row = [&](std::int32_t y, const std::uint8_t* rgba) {
        // Each RGBA row becomes one grey row, pixel by pixel.
        std::uint8_t* out = grey.Row(y);
        for (std::int32_t x = 0; x < grey.width; ++x)
            out[x] = GreyOfRgba(rgba + RgbaBytes * static_cast<std::size_t>(x));
    };
    const BitmapFileResult code = BitmapCodeOf(platform::ReadPngImage(path, MaxPictureDimension, sink));
    // On failure `picture` is not assigned.
    if (code != BitmapFileResult::Ok) return code;
    *picture = std::move(grey);
    return BitmapFileResult::Ok;
}

}  // namespace

bool IsPngFile(const char* path) {
    bool opened = false;
    // A null path, or a file that cannot be opened, is no PNG.
    return path != nullptr && StartsAsPng(path, &opened);
}

BitmapFileResult LoadPngColours(const char* path, RgbaPicture* picture) {
    RgbaPicture colours;
    platform::PngRowSink sink;
    sink.size = [&](std::int32_t w, std::int32_t h) {
        colours.width = w;
        colours.height = h;
        colours.rgba.assign(PixelCount(w, h) * RgbaBytes, 0);  // h, w <= MaxPictureDimension
        return platform::PngResult::Ok;
    };
    sink.row = [&](std::int32_t y, const std::uint8_t* rgba) {
        // Row y starts y * width pixels in, at four bytes each.
        std::copy(rgba, rgba + RgbaBytes * static_cast<std::size_t>(colours.width),
                  colours.rgba.begin() + static_cast<std::ptrdiff_t>(RgbaBytes * PixelCount(colours.width, y)));
    };
    const BitmapFileResult code = BitmapCodeOf(platform::ReadPngImage(path, MaxPictureDimension, sink));
    // On failure the target is left as it was.
    if (code == BitmapFileResult::Ok) *picture = std::move(colours);
    return code;
}

BitmapFileResult LoadPictureFile(const char* path, IndexedBitmap* picture) {
    // Without a target there is nothing to fill.
    if (picture == nullptr) return BitmapFileResult::CannotOpen;
    bool opened = false;
    // A null path and any file that is not a PNG, one that cannot be opened included, go to the
    // bitmap loader, which gives its own failure.
    if (path == nullptr || !StartsAsPng(path, &opened)) return LoadBitmapFile(path, picture);
    *picture = IndexedBitmap{};
    return LoadPngPicture(path, picture);
}

}  // namespace ostrel
