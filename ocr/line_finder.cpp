// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of text as bands of inked rows.
#include "ocr/line_finder.h"

#include <algorithm>

namespace ostrel::ocr {
namespace {

// A band lower than this share of the tallest band is not a line of its own.
constexpr double MinLineShare = 0.4;

struct RowBand {
    int top = 0;
    int bottom = 0;  // exclusive
    int Height() const { return bottom - top; }
};

std::vector<RowBand> InkedRowBands(const InkMask& mask, const PixelBox& area) {
    std::vector<RowBand> bands;
    bool inBand = false;
    for (int y = area.top; y < area.bottom; ++y) {
        bool inked = false;
        for (int x = area.left; x < area.right && !inked; ++x) inked = mask.At(x, y);
        if (inked && !inBand) bands.push_back({y, y + 1});
        if (inked) bands.back().bottom = y + 1;
        inBand = inked;
    }
    return bands;
}

// Joins the lowest band that is too low to be a line with the nearer of its
// neighbours, until every band is tall enough.
void JoinLowBands(std::vector<RowBand>* bands) {
    while (bands->size() > 1) {
        const int tallest =
            std::max_element(bands->begin(), bands->end(), [](const RowBand& a, const RowBand& b) {
                return a.Height() < b.Height();
            })->Height();
        const auto lowest = std::min_element(bands->begin(), bands->end(), [](const RowBand& a, const RowBand& b) {
            return a.Height() < b.Height();
        });
        if (lowest->Height() >= MinLineShare * tallest) return;
        const std::size_t i = static_cast<std::size_t>(lowest - bands->begin());
        const int gapAbove = i > 0 ? (*bands)[i].top - (*bands)[i - 1].bottom : -1;
        const int gapBelow = i + 1 < bands->size() ? (*bands)[i + 1].top - (*bands)[i].bottom : -1;
        const bool joinAbove = gapBelow < 0 || (gapAbove >= 0 && gapAbove <= gapBelow);
        const std::size_t keep = joinAbove ? i - 1 : i + 1;
        (*bands)[keep].top = std::min((*bands)[keep].top, (*bands)[i].top);
        (*bands)[keep].bottom = std::max((*bands)[keep].bottom, (*bands)[i].bottom);
        bands->erase(bands->begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

std::vector<PixelBox> FindTextLines(const InkMask& mask, PixelBox area) {
    if (area.Empty()) area = {0, 0, mask.width, mask.height};
    std::vector<RowBand> bands = InkedRowBands(mask, area);
    JoinLowBands(&bands);
    std::vector<PixelBox> lines;
    for (const RowBand& band : bands) {
        const PixelBox box = InkBounds(mask, {area.left, band.top, area.right, band.bottom});
        if (!box.Empty()) lines.push_back(box);
    }
    return lines;
}

}  // namespace ostrel::ocr
