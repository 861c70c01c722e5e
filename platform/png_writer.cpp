// PNG coding through libpng.
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace ostrel::platform {
namespace {

// Also the size of the stack palette handed to libpng.
constexpr int MaxPaletteColours = 256;
constexpr int BitDepth = 8;

// The write callback appends each coded block to the caller's vector.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The libpng calls; a coding error jumps back here. Only plain values live in
// this frame, so that the jump skips no destructor.
bool WritePng(png_structp png, png_infop info, int width, int height, const std::uint8_t* rows,
              const png_color* colours, int colourCount, std::vector<std::uint8_t>* out) {
    // A libpng error lands here as a nonzero return and reports failure.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), BitDepth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    png_write_info(png, info);
    // Each row is width index bytes at 8 bits, taken straight from the caller's buffer.
    for (int y = 0; y < height; ++y) png_write_row(png, rows + static_cast<std::size_t>(y) * width);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodePalettePng(int width, int height, const std::vector<std::uint8_t>& indices,
                      const std::vector<PaletteColour>& palette, std::vector<std::uint8_t>* png) {
    png->clear();
    // Every check runs before libpng is involved.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > MaxPaletteColours ||
        indices.size() != static_cast<std::size_t>(width) * height) {
        return false;
    }
    // Each index must name a palette entry; with 4 colours, index 4 is refused.
    for (std::uint8_t index : indices) {
        if (index >= palette.size()) return false;
    }
    png_color colours[MaxPaletteColours];
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    // Null error and warning functions leave libpng's default handling in place.
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    const bool written = info != nullptr && WritePng(writer, info, width, height, indices.data(), colours,
                                                     static_cast<int>(palette.size()), png);
    // Both records are released whether or not coding succeeded.
    png_destroy_write_struct(&writer, &info);
    // Drops any partial output left by a failed write.
    if (!written) png->clear();
    return written;
}

}  // namespace ostrel::platform
