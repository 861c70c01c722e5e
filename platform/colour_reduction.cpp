// SPDX-License-Identifier: GPL-3.0-or-later
// libimagequant's quantizer, its records held by owners that free them.
#include "platform/colour_reduction.h"

#include <libimagequant.h>

#include <memory>

namespace ostrel::platform {
namespace {

// These deleters destroy each libimagequant record on every return path, the early failures
// included.
struct AttrFree {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFree {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFree {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

}  // namespace

bool ReduceColours(const std::vector<std::uint8_t>& rgba, int width, int height, int maxColours,
                   ReducedColours* out) {
    // Needs at least four RGBA bytes per pixel, so a 2×3 image needs 24 bytes; extra bytes are
    // ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
    // A colour count that liq_set_max_colors rejects fails the whole call.
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK) return false;
    const std::unique_ptr<liq_image, ImageFree> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image) return false;
    liq_result* made = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &made) != LIQ_OK || made == nullptr) return false;
    const std::unique_ptr<liq_result, ResultFree> result(made);
    // With dithering off, each pixel maps straight to its palette entry.
    liq_set_dithering_level(result.get(), 0.0f);
    ReducedColours reduced;
    reduced.indices.resize(static_cast<std::size_t>(width) * height);
    // One index byte per pixel, row after row, into the palette read below.
    if (liq_write_remapped_image(result.get(), image.get(), reduced.indices.data(), reduced.indices.size()) != LIQ_OK)
        return false;
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& colour = palette->entries[i];
        reduced.palette.push_back({colour.r, colour.g, colour.b, colour.a});
    }
    *out = std::move(reduced);
    return true;
}

}  // namespace ostrel::platform
