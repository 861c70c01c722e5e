// Finding the text's colour indices from the layers of a sub-picture.
#include "ocr/text_colours.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ostrel::ocr {
namespace {

constexpr int Unassigned = -1;
constexpr int BitsPerAlpha = 4;
constexpr std::uint32_t AlphaMask = 0xF;
// Two indices whose luminances differ by more than this are light and dark.
constexpr int LuminanceGap = 96;
// A layer counts as around an index when it takes at least this part of the
// index's edges (one in four).
constexpr std::int64_t ContactShareDivisor = 4;
// A layer whose pixels lie beside the text at least this often is its rim.
constexpr double RimShare = 0.8;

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

// Mean distance of each index's pixels from the background (steps between
// side-by-side pixels): layers further in lie further from it. Every pixel
// can be stepped through, so a pixel's distance is its city-block distance
// to the nearest background pixel: one pass down the picture takes the
// nearest above and to the left, one pass back up the rest.
std::array<double, ColourCount> MeanDepthInPixels(const IndexPicture& picture, const TextColours& colours) {
    const std::size_t count = picture.indices.size();
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const int unreached = static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max() / 2));
    std::vector<int> distance(count);
    bool anyBackground = false;
    for (std::size_t i = 0; i < count; ++i) {
        const bool background = colours.depth[picture.indices[i] & 3] == 0;
        distance[i] = background ? 0 : unreached;
        anyBackground = anyBackground || background;
    }
    std::array<double, ColourCount> mean{};
    if (!anyBackground) return mean;
    const std::size_t height = static_cast<std::size_t>(picture.height);
    for (std::size_t y = 0; y < height; ++y) {
        int* row = distance.data() + y * width;
        const int* above = y > 0 ? row - width : nullptr;
        for (std::size_t x = 0; x < width; ++x) {
            if (x > 0) row[x] = std::min(row[x], row[x - 1] + 1);
            if (above != nullptr) row[x] = std::min(row[x], above[x] + 1);
        }
    }
    std::array<std::int64_t, ColourCount> sum{};
    std::array<std::int64_t, ColourCount> pixels{};
    for (std::size_t y = height; y-- > 0;) {
        int* row = distance.data() + y * width;
        const int* below = y + 1 < height ? row + width : nullptr;
        const std::uint8_t* indices = picture.indices.data() + y * width;
        for (std::size_t x = width; x-- > 0;) {
            if (x + 1 < width) row[x] = std::min(row[x], row[x + 1] + 1);
            if (below != nullptr) row[x] = std::min(row[x], below[x] + 1);
            sum[indices[x] & 3] += row[x];
            ++pixels[indices[x] & 3];
        }
    }
    for (int c = 0; c < ColourCount; ++c)
        mean[c] = pixels[c] > 0 ? static_cast<double>(sum[c]) / static_cast<double>(pixels[c]) : 0.0;
    return mean;
}

// Gives every present index its depth, taking them from the outermost in:
// one more than the deepest layer already known that it touches with a good
// share of its edges.
void AssignDepths(const IndexPicture& picture, const ColourCensus& census, TextColours* colours) {
    const std::array<double, ColourCount> inward = MeanDepthInPixels(picture, *colours);
    std::array<int, ColourCount> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&inward](int a, int b) { return inward[a] < inward[b]; });
    for (int c : order) {
        if (colours->depth[c] != Unassigned || census.pixels[c] == 0) continue;
        const std::int64_t all = ContactWithAll(census, c);
        int depth = 1;
        for (int other = 0; other < ColourCount; ++other) {
            const bool known = colours->depth[other] != Unassigned;
            if (known && census.contact[c][other] * ContactShareDivisor >= all)
                depth = std::max(depth, colours->depth[other] + 1);
        }
        colours->depth[c] = depth;
    }
}

// Share of the pixels of `c` that have a text pixel beside them.
double ShareBesideText(const IndexPicture& picture, const ColourSet& text, int c) {
    std::int64_t pixels = 0;
    std::int64_t beside = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if ((picture.At(x, y) & 3) != c) continue;
            ++pixels;
            const bool touches = (x > 0 && text[picture.At(x - 1, y) & 3]) ||
                                 (x + 1 < picture.width && text[picture.At(x + 1, y) & 3]) ||
                                 (y > 0 && text[picture.At(x, y - 1) & 3]) ||
                                 (y + 1 < picture.height && text[picture.At(x, y + 1) & 3]);
            beside += touches ? 1 : 0;
        }
    }
    return pixels > 0 ? static_cast<double>(beside) / static_cast<double>(pixels) : 0.0;
}

// The antialiased rim of the letters: a layer just outside the text, itself
// inside an outline, whose pixels nearly all lie beside the text, belongs to
// the letters. (An outline drawn inside a box lies mostly apart from them.)
void AddTextEdges(const IndexPicture& picture, TextColours* colours) {
    const int deepest = *std::max_element(colours->depth.begin(), colours->depth.end());
    const ColourSet text = colours->text;
    for (int c = 0; c < ColourCount; ++c) {
        if (colours->depth[c] != deepest - 1 || colours->depth[c] < 2) continue;
        if (ShareBesideText(picture, text, c) >= RimShare) colours->text[c] = true;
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
    AssignDepths(picture, census, &colours);
    const int deepest = *std::max_element(colours.depth.begin(), colours.depth.end());
    if (deepest < 1) return colours;
    for (int c = 0; c < ColourCount; ++c) colours.text[c] = colours.depth[c] == deepest;
    if (hints.rgb) KeepContrastingColours(census, *hints.rgb, &colours);
    AddTextEdges(picture, &colours);
    return colours;
}

}  // namespace ostrel::ocr
