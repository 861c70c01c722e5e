// Finding the text's colour indices from the layers of a sub-picture.
#include "ocr/text_colours.h"

#include <algorithm>

namespace ostrel::ocr {
namespace {

constexpr int Unassigned = -1;
constexpr int BitsPerAlpha = 4;
constexpr std::uint32_t AlphaMask = 0xF;
// Two indices whose luminances differ by more than this are light and dark.
constexpr int LuminanceGap = 96;

// Pixel counts per index, and counts of side-by-side pairs of two different
// indices (horizontal and vertical neighbours).
struct ColourCensus {
    std::array<std::int64_t, ColourCount> pixels{};
    std::array<std::int64_t, ColourCount> border{};
    std::array<std::array<std::int64_t, ColourCount>, ColourCount> contact{};
};

ColourCensus TakeCensus(const IndexPicture& picture) {
    ColourCensus census;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int c = picture.At(x, y) & 3;
            ++census.pixels[c];
            if (x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1) ++census.border[c];
            if (x + 1 < picture.width) {
                const int right = picture.At(x + 1, y) & 3;
                if (right != c) ++census.contact[c][right], ++census.contact[right][c];
            }
            if (y + 1 < picture.height) {
                const int below = picture.At(x, y + 1) & 3;
                if (below != c) ++census.contact[c][below], ++census.contact[below][c];
            }
        }
    }
    return census;
}

int AlphaOf(std::uint16_t alphaWord, int index) {
    return static_cast<int>((alphaWord >> (BitsPerAlpha * index)) & AlphaMask);
}

// An index shown with alpha 0 cannot carry text; a word of all zeros says
// nothing (nothing would be visible at all).
bool IsInvisible(std::uint16_t alphaWord, int index) {
    return alphaWord != 0 && AlphaOf(alphaWord, index) == 0;
}

int BorderIndex(const ColourCensus& census, const ColourHints& hints) {
    int best = 0;
    for (int c = 1; c < ColourCount; ++c) {
        const bool more = census.border[c] > census.border[best];
        const bool tieToTransparent = census.border[c] == census.border[best] && IsInvisible(hints.alpha, c) &&
                                      !IsInvisible(hints.alpha, best);
        if (more || tieToTransparent) best = c;
    }
    return best;
}

std::int64_t ContactWithAll(const ColourCensus& census, int c) {
    std::int64_t total = 0;
    for (int other = 0; other < ColourCount; ++other) total += census.contact[c][other];
    return total;
}

// Gives every present index its depth: the index with the largest share of
// its edges on layers already known goes next, one deeper than the layer it
// touches most.
void AssignDepths(const ColourCensus& census, TextColours* colours) {
    for (;;) {
        int next = Unassigned;
        double bestShare = -1;
        for (int c = 0; c < ColourCount; ++c) {
            if (colours->depth[c] != Unassigned || census.pixels[c] == 0) continue;
            std::int64_t known = 0;
            for (int other = 0; other < ColourCount; ++other) {
                if (colours->depth[other] != Unassigned) known += census.contact[c][other];
            }
            const std::int64_t all = ContactWithAll(census, c);
            const double share = all > 0 ? static_cast<double>(known) / static_cast<double>(all) : 0.0;
            if (share > bestShare) bestShare = share, next = c;
        }
        if (next == Unassigned) return;
        int outer = colours->background;
        for (int other = 0; other < ColourCount; ++other) {
            if (colours->depth[other] != Unassigned && census.contact[next][other] > census.contact[next][outer])
                outer = other;
        }
        colours->depth[next] = colours->depth[outer] + 1;
    }
}

int Luminance(std::uint32_t rgb) {
    const int red = static_cast<int>((rgb >> 16) & 0xFF);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    return (299 * red + 587 * green + 114 * blue) / 1000;
}

// Among text candidates of mixed lightness keeps those that differ most from
// the layer around them (for text touching the background: the lightest).
void KeepContrastingColours(const ColourCensus& census, const std::array<std::uint32_t, ColourCount>& rgb,
                            TextColours* colours) {
    int lightest = Unassigned;
    int darkest = Unassigned;
    int deepest = 0;
    for (int c = 0; c < ColourCount; ++c) {
        if (!colours->text[c]) continue;
        deepest = colours->depth[c];
        if (lightest == Unassigned || Luminance(rgb[c]) > Luminance(rgb[lightest])) lightest = c;
        if (darkest == Unassigned || Luminance(rgb[c]) < Luminance(rgb[darkest])) darkest = c;
    }
    if (lightest == Unassigned || Luminance(rgb[lightest]) - Luminance(rgb[darkest]) <= LuminanceGap) return;
    // The enclosing layer: the index one level up that the candidates touch most.
    int enclosing = Unassigned;
    std::int64_t enclosingContact = 0;
    for (int c = 0; c < ColourCount; ++c) {
        if (colours->depth[c] != deepest - 1 || deepest < 2) continue;
        std::int64_t contact = 0;
        for (int t = 0; t < ColourCount; ++t) contact += colours->text[t] ? census.contact[t][c] : 0;
        if (contact > enclosingContact) enclosingContact = contact, enclosing = c;
    }
    const int middle = (Luminance(rgb[lightest]) + Luminance(rgb[darkest])) / 2;
    const bool keepLight = enclosing == Unassigned || Luminance(rgb[enclosing]) < middle;
    for (int c = 0; c < ColourCount; ++c) {
        if (colours->text[c] && (Luminance(rgb[c]) > middle) != keepLight) colours->text[c] = false;
    }
}

}  // namespace

TextColours FindTextColours(const IndexPicture& picture, const ColourHints& hints) {
    TextColours colours;
    colours.depth.fill(Unassigned);
    if (picture.width <= 0 || picture.height <= 0) return colours;
    const ColourCensus census = TakeCensus(picture);
    colours.background = BorderIndex(census, hints);
    colours.depth[colours.background] = 0;
    for (int c = 0; c < ColourCount; ++c) {
        if (IsInvisible(hints.alpha, c) && census.pixels[c] > 0) colours.depth[c] = 0;
    }
    AssignDepths(census, &colours);
    const int deepest = *std::max_element(colours.depth.begin(), colours.depth.end());
    if (deepest < 1) return colours;
    for (int c = 0; c < ColourCount; ++c) colours.text[c] = colours.depth[c] == deepest;
    if (hints.rgb) KeepContrastingColours(census, *hints.rgb, &colours);
    return colours;
}

}  // namespace ostrel::ocr
