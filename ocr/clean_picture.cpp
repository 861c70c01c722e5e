// SPDX-License-Identifier: GPL-3.0-or-later
// Clean pictures for the recognition engine.
#include "ocr/clean_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace ostrel::ocr {
namespace {

constexpr int Paper = 255;
// A line with fewer gaps between its letters is left as it is: its usual
// gap could be a space.
constexpr std::size_t MinGapsToTighten = 4;
constexpr double LetterGapQuantile = 0.2;
constexpr double SpaceGapQuantile = 0.9;
constexpr int SpaceLead = 2;  // spaces are at least twice as wide as the gaps between letters

// The mask's row `y` when it lies within `box`, else null (paper).
const std::uint8_t* RowInBox(const InkMask& mask, const PixelBox& box, int y) {
    return y >= box.top && y < box.bottom ? mask.ink.data() + static_cast<std::size_t>(y) * mask.width : nullptr;
}

// How much of the point (x, y) is ink, from 0 to 1: the mask's pixels are
// points at their centres, and between them the ink is interpolated along
// both axes. Pixels outside `box` count as paper. `upper` and `lower` are
// the rows (RowInBox) of the pixel centres above and below y, and `wy` the
// share of the way from the upper to the lower.
double InkAt(const std::uint8_t* upper, const std::uint8_t* lower, const PixelBox& box, double x, double wy) {
    const double fx = x - 0.5;
    const int x0 = static_cast<int>(std::floor(fx));
    const double wx = fx - x0;
    const auto at = [&box](const std::uint8_t* row, int px) -> int {
        return row != nullptr && px >= box.left && px < box.right && row[px] != 0 ? 1 : 0;
    };
    const int upperLeft = at(upper, x0);
    const int upperRight = at(upper, x0 + 1);
    const int lowerLeft = at(lower, x0);
    const int lowerRight = at(lower, x0 + 1);
    const int inked = upperLeft + upperRight + lowerLeft + lowerRight;
    if (inked == 0) return 0.0;  // what the sums below give, without them
    if (inked == 4) return 1.0;  // they give 1 within a rounding step, which paper rounds away
    const double upperInk = upperLeft * (1 - wx) + upperRight * wx;
    const double lowerInk = lowerLeft * (1 - wx) + lowerRight * wx;
    return upperInk * (1 - wy) + lowerInk * wy;
}

// The runs of paper columns between inked columns of `picture`, as
// [first, end) pairs.
std::vector<std::pair<int, int>> ColumnGaps(const platform::GreyPicture& picture) {
    std::vector<bool> inked(static_cast<std::size_t>(picture.width), false);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            if (row[x] < Paper) inked[static_cast<std::size_t>(x)] = true;
        }
    }
    std::vector<std::pair<int, int>> gaps;
    int lastInk = -1;
    for (int x = 0; x < picture.width; ++x) {
        if (!inked[static_cast<std::size_t>(x)]) continue;
        if (lastInk >= 0 && x > lastInk + 1) gaps.emplace_back(lastInk + 1, x);
        lastInk = x;
    }
    return gaps;
}

}  // namespace

std::vector<int> TightenSpacing(platform::GreyPicture* picture, int textHeight) {
    // The gap between letters is a narrow one (LetterGapQuantile of the
    // gaps), where spaces are much wider (SpaceGapQuantile): each gap loses
    // what the one between letters has too much, down to the wanted width,
    // so that spaces keep their lead. Where the gaps are all alike (letters
    // that touch, so that the gaps are spaces) nothing is narrowed.
    std::vector<int> kept(static_cast<std::size_t>(picture->width));
    for (int x = 0; x < picture->width; ++x) kept[static_cast<std::size_t>(x)] = x;
    const std::vector<std::pair<int, int>> gaps = ColumnGaps(*picture);
    if (gaps.size() < MinGapsToTighten) return kept;
    std::vector<int> widths;
    for (const auto& gap : gaps) widths.push_back(gap.second - gap.first);
    std::sort(widths.begin(), widths.end());
    const auto quantile = [&widths](double share) {
        return widths[static_cast<std::size_t>(share * static_cast<double>(widths.size() - 1))];
    };
    const int usual = quantile(LetterGapQuantile);
    if (usual * SpaceLead > quantile(SpaceGapQuantile)) return kept;
    const int wanted = std::max(1, static_cast<int>(std::lround(LetterGapShare * textHeight)));
    const int excess = usual - wanted;
    if (excess <= 0) return kept;
    std::vector<bool> keep(static_cast<std::size_t>(picture->width), true);
    for (const auto& gap : gaps) {
        const int width = gap.second - gap.first;
        const int removed = std::min(excess, std::max(width - wanted, 0));
        const int from = gap.first + (width - removed) / 2;
        for (int x = from; x < from + removed; ++x) keep[static_cast<std::size_t>(x)] = false;
    }
    const int newWidth = static_cast<int>(std::count(keep.begin(), keep.end(), true));
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(newWidth) * picture->height);
    for (int y = 0; y < picture->height; ++y) {
        const std::uint8_t* row = picture->pixels.data() + static_cast<std::size_t>(y) * picture->width;
        for (int x = 0; x < picture->width; ++x) {
            if (keep[static_cast<std::size_t>(x)]) pixels.push_back(row[x]);
        }
    }
    picture->width = newWidth;
    picture->pixels = std::move(pixels);
    kept.clear();
    for (int x = 0; x < static_cast<int>(keep.size()); ++x) {
        if (keep[static_cast<std::size_t>(x)]) kept.push_back(x);
    }
    return kept;
}

platform::GreyPicture MakeCleanPicture(const InkMask& mask, const PixelBox& box, double slantDegrees) {
    platform::GreyPicture picture;
    if (box.Empty()) return picture;
    // A point h rows above the box's bottom row moves h * shear to the left;
    // the box widens by the largest move, on the side the moves go.
    const double shear = std::tan(slantDegrees * std::numbers::pi / 180.0);
    const double reach = shear * (box.Height() - 1);
    const int extra = static_cast<int>(std::ceil(std::abs(reach)));
    const double origin = reach > 0 ? -reach : 0;  // source x of output column 0 on the bottom row
    picture.width = (box.Width() + extra) * CleanScale + 2 * CleanMargin;
    picture.height = box.Height() * CleanScale + 2 * CleanMargin;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, Paper);
    for (int outY = 0; outY < box.Height() * CleanScale; ++outY) {
        const double sourceY = box.top + (outY + 0.5) / CleanScale;
        const double rise = box.bottom - 0.5 - sourceY;
        const double fy = sourceY - 0.5;
        const int y0 = static_cast<int>(std::floor(fy));
        const double wy = fy - y0;
        const std::uint8_t* upper = RowInBox(mask, box, y0);
        const std::uint8_t* lower = RowInBox(mask, box, y0 + 1);
        std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(outY + CleanMargin) * picture.width;
        for (int outX = 0; outX < (box.Width() + extra) * CleanScale; ++outX) {
            const double sourceX = box.left + origin + (outX + 0.5) / CleanScale + rise * shear;
            const double ink = InkAt(upper, lower, box, sourceX, wy);
            row[outX + CleanMargin] = static_cast<std::uint8_t>(std::lround(Paper * (1.0 - ink)));
        }
    }
    return picture;
}
StackedPicture StackCleanBands(const InkMask& mask, const std::vector<TextBand>& bands) {
    std::vector<platform::GreyPicture> parts;
    StackedPicture stacked;
    platform::GreyPicture& whole = stacked.picture;
    for (const TextBand& band : bands) {
        const double slant = band.slant * UprightShare;
        parts.push_back(MakeCleanPicture(mask, band.box, slant));
        const std::vector<int> kept = TightenSpacing(&parts.back(), band.box.Height() * CleanScale);
        // Where each column kept lies in the picture, on the band's middle row.
        const double shear = std::tan(slant * std::numbers::pi / 180.0);
        const double reach = shear * (band.box.Height() - 1);
        const double origin = reach > 0 ? -reach : 0;
        std::vector<double> sourceX;
        for (int column : kept)
            sourceX.push_back(band.box.left + origin + (column - CleanMargin + 0.5) / CleanScale + reach / 2);
        stacked.bands.push_back({whole.height, std::move(sourceX)});
        whole.width = std::max(whole.width, parts.back().width);
        whole.height += parts.back().height;
    }
    whole.pixels.assign(static_cast<std::size_t>(whole.width) * whole.height, Paper);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (int y = 0; y < parts[i].height; ++y) {
            const auto row = parts[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * parts[i].width;
            std::copy(row, row + parts[i].width,
                      whole.pixels.begin() + static_cast<std::ptrdiff_t>(stacked.bands[i].top + y) * whole.width);
        }
    }
    return stacked;
}

PixelBox StackedPicture::SourceBox(std::size_t band, int left, int right, const PixelBox& bandBox,
                                   double slantDegrees) const {
    const std::vector<double>& sourceX = bands[band].sourceX;
    if (sourceX.empty()) return {};
    const auto at = [&sourceX](int x) {
        return sourceX[static_cast<std::size_t>(std::clamp(x, 0, static_cast<int>(sourceX.size()) - 1))];
    };
    // The rows above and below the middle were moved by up to half the
    // band's height times the shear.
    const double spread = std::abs(std::tan(slantDegrees * std::numbers::pi / 180.0)) * bandBox.Height() / 2;
    const int from = static_cast<int>(std::floor(at(left) - spread));
    const int to = static_cast<int>(std::ceil(at(right - 1) + spread)) + 1;
    return {std::max(from, bandBox.left), bandBox.top, std::min(to, bandBox.right), bandBox.bottom};
}

}  // namespace ostrel::ocr
