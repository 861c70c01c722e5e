// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the text's colour indices from the layers of a sub-picture.
#include "ocr/text_colours.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "supkit/video_colour.h"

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
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    // Side-by-side pairs by the index on the left or above (first) and the
    // one on the right or below (second), same indices included. Most rows
    // of a picture are like the row above (the empty rows around the text):
    // such a row repeats that row's counts, and its pairs with the row above
    // are all of like indices.
    std::array<std::array<std::int64_t, ColourCount>, ColourCount> pairs{};
    std::array<std::int64_t, ColourCount> rowPixels{};
    std::array<std::array<std::int64_t, ColourCount>, ColourCount> rowPairs{};
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.indices.data() + y * width;
        const std::uint8_t* above = y > 0 ? row - width : nullptr;
        if (above == nullptr || !std::equal(row, row + width, above)) {
            rowPixels = {};
            rowPairs = {};
            for (std::size_t x = 0; x < width; ++x) {
                const int c = row[x] & 3;
                ++rowPixels[c];
                if (x + 1 < width) ++rowPairs[c][row[x + 1] & 3];
                if (above != nullptr) ++pairs[above[x] & 3][c];
            }
        }
        for (int a = 0; a < ColourCount; ++a) {
            census.pixels[a] += rowPixels[a];
            for (int b = 0; b < ColourCount; ++b) pairs[a][b] += rowPairs[a][b];
        }
    }
    for (int a = 0; a < ColourCount; ++a) {
        for (int b = 0; b < ColourCount; ++b) {
            if (a != b) census.contact[a][b] = pairs[a][b] + pairs[b][a];
        }
    }
    // The border: the top and bottom rows, and the rows between at their
    // first and last columns.
    const auto countBorder = [&census, &picture](std::size_t x, std::size_t y) {
        ++census.border[picture.indices[y * static_cast<std::size_t>(picture.width) + x] & 3];
    };
    for (std::size_t x = 0; x < width; ++x) {
        countBorder(x, 0);
        if (height > 1) countBorder(x, height - 1);
    }
    for (std::size_t y = 1; y + 1 < height; ++y) {
        countBorder(0, y);
        if (width > 1) countBorder(width - 1, y);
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

// The smallest box that holds every pixel whose index is not `background`;
// empty when there is none.
PixelBox ForegroundBounds(const IndexPicture& picture, const ColourSet& background) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    PixelBox found{picture.width, picture.height, 0, 0};
    const auto inFront = [&background](std::uint8_t index) { return !background[index & 3]; };
    int first = 0;
    int end = 0;  // of the row above, when like this one
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.indices.data() + static_cast<std::size_t>(y) * width;
        if (y == 0 || !std::equal(row, row + width, row - width)) {
            first = static_cast<int>(std::find_if(row, row + width, inFront) - row);
            end = first == picture.width
                      ? first
                      : static_cast<int>(width - (std::find_if(std::make_reverse_iterator(row + width),
                                                               std::make_reverse_iterator(row), inFront) -
                                                  std::make_reverse_iterator(row + width)));
        }
        if (first == picture.width) continue;
        found = {std::min(found.left, first), std::min(found.top, y), std::max(found.right, end), y + 1};
    }
    return found.Empty() ? PixelBox{} : found;
}

// Mean distance of each index's pixels from the background (steps between
// side-by-side pixels): layers further in lie further from it. Every pixel
// can be stepped through, so a pixel's distance is its city-block distance
// to the nearest background pixel: one pass down the picture takes the
// nearest above and to the left, one pass back up the rest. Only the box of
// the pixels in front of the background, and the background around it, is
// measured: a shortest step from inside the box to the background beyond
// passes through that rim.
std::array<double, ColourCount> MeanDepthInPixels(const IndexPicture& picture, const TextColours& colours) {
    ColourSet background{};
    for (int c = 0; c < ColourCount; ++c) background[c] = colours.depth[c] == 0;
    std::array<double, ColourCount> mean{};
    const PixelBox front = ForegroundBounds(picture, background);
    if (front.Empty()) return mean;  // every pixel is background, at distance 0
    const PixelBox area{std::max(front.left - 1, 0), std::max(front.top - 1, 0),
                        std::min(front.right + 1, picture.width), std::min(front.bottom + 1, picture.height)};
    const std::size_t width = static_cast<std::size_t>(area.Width());
    const std::size_t height = static_cast<std::size_t>(area.Height());
    const std::size_t count = width * height;
    const int unreached = static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max() / 2));
    const auto indicesOf = [&picture, &area](std::size_t y) {
        return picture.indices.data() + (static_cast<std::size_t>(area.top) + y) * picture.width + area.left;
    };
    std::vector<int> distance(count);
    bool anyBackground = false;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* indices = indicesOf(y);
        for (std::size_t x = 0; x < width; ++x) {
            const bool isBackground = background[indices[x] & 3];
            distance[y * width + x] = isBackground ? 0 : unreached;
            anyBackground = anyBackground || isBackground;
        }
    }
    if (!anyBackground) return mean;
    // Each pass takes the row beside first, then runs along its own row,
    // from where the nearer pixel of that row lies.
    for (std::size_t y = 0; y < height; ++y) {
        int* row = distance.data() + y * width;
        if (y > 0) {
            const int* above = row - width;
            for (std::size_t x = 0; x < width; ++x) row[x] = std::min(row[x], above[x] + 1);
        }
        for (std::size_t x = 1; x < width; ++x) row[x] = std::min(row[x], row[x - 1] + 1);
    }
    // The pixels of the background's indices outside the area count too;
    // they lie at distance 0.
    std::array<std::int64_t, ColourCount> sum{};
    std::array<std::int64_t, ColourCount> pixels{};
    for (std::size_t y = height; y-- > 0;) {
        int* row = distance.data() + y * width;
        if (y + 1 < height) {
            const int* below = row + width;
            for (std::size_t x = 0; x < width; ++x) row[x] = std::min(row[x], below[x] + 1);
        }
        for (std::size_t x = width - 1; x-- > 0;) row[x] = std::min(row[x], row[x + 1] + 1);
        const std::uint8_t* indices = indicesOf(y);
        for (std::size_t x = 0; x < width; ++x) {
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

// Share of the pixels of `c` that have a text pixel beside them; they all
// lie within `front`.
double ShareBesideText(const IndexPicture& picture, const PixelBox& front, const ColourSet& text, int c) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const auto isText = [&text](std::uint8_t index) { return text[index & 3]; };
    std::int64_t pixels = 0;
    std::int64_t beside = 0;
    for (int y = front.top; y < front.bottom; ++y) {
        const std::uint8_t* row = picture.indices.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* above = y > 0 ? row - width : nullptr;
        const std::uint8_t* below = y + 1 < picture.height ? row + width : nullptr;
        for (std::size_t x = static_cast<std::size_t>(front.left); x < static_cast<std::size_t>(front.right); ++x) {
            if ((row[x] & 3) != c) continue;
            ++pixels;
            const bool touches = (x > 0 && isText(row[x - 1])) || (x + 1 < width && isText(row[x + 1])) ||
                                 (above != nullptr && isText(above[x])) || (below != nullptr && isText(below[x]));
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
    ColourSet background{};
    for (int c = 0; c < ColourCount; ++c) background[c] = colours->depth[c] == 0;
    std::optional<PixelBox> front;  // measured when a layer asks for it
    for (int c = 0; c < ColourCount; ++c) {
        if (colours->depth[c] != deepest - 1 || colours->depth[c] < 2) continue;
        if (!front) front = ForegroundBounds(picture, background);
        if (ShareBesideText(picture, *front, text, c) >= RimShare) colours->text[c] = true;
    }
}

int Luminance(std::uint32_t rgb) {
    const int red = static_cast<int>((rgb >> 16) & 0xFF);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    return LuminanceLevel(red, green, blue);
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

std::optional<std::uint32_t> MainTextColour(const IndexPicture& picture, const ColourSet& text,
                                            const ColourHints& hints) {
    if (!hints.rgb) return std::nullopt;
    std::array<std::int64_t, ColourCount> pixels{};
    for (const std::uint8_t index : picture.indices) ++pixels[index & (ColourCount - 1)];
    int main = -1;
    for (int c = 0; c < ColourCount; ++c) {
        if (text[c] && pixels[c] > 0 && (main < 0 || pixels[c] > pixels[main])) main = c;
    }
    if (main < 0) return std::nullopt;
    return (*hints.rgb)[main];
}

}  // namespace ostrel::ocr
