// SPDX-License-Identifier: GPL-3.0-or-later
// Slant of a line from the concentration of its sheared column profile.
#include "ocr/slant.h"

#include <cmath>
#include <numbers>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ostrel::ocr {
namespace {

constexpr int LeastAngle = -10;   // degrees tried, in steps of one
constexpr int GreatestAngle = 25;
constexpr std::size_t MinPiecePixels = 6;
constexpr int MildestItalicTried = 12;  // upright words are tried against the italic angles up to this one

// The ink pixels of a line, each as its x from the line's left and its row
// above the line's bottom.
std::vector<std::pair<int, int>> LineInk(const InkMask& mask, const PixelBox& line) {
    std::vector<std::pair<int, int>> ink;
    for (int y = line.top; y < line.bottom; ++y) {
        for (int x = line.left; x < line.right; ++x) {
            if (mask.At(x, y)) ink.emplace_back(x - line.left, line.bottom - 1 - y);
        }
    }
    return ink;
}

// Sum of squared column counts of the line's ink (LineInk) sheared by
// `angle` degrees: a pixel h rows above the line's bottom moves
// h * tan(angle) to the left.
double ProfileConcentration(const std::vector<std::pair<int, int>>& ink, const PixelBox& line, int angle) {
    const double shift = std::tan(angle * std::numbers::pi / 180.0);
    const double reach = std::abs(shift) * line.Height();
    const int bins = static_cast<int>(line.Width() + reach + 2);
    std::vector<int> profile(static_cast<std::size_t>(bins), 0);
    const double origin = shift > 0 ? reach : 0;
    for (const auto& [x, rise] : ink) {
        const double moved = origin - rise * shift;
        const int bin = static_cast<int>(std::lround(x + moved));
        if (bin >= 0 && bin < bins) ++profile[static_cast<std::size_t>(bin)];
    }
    double sum = 0;
    for (int count : profile) sum += static_cast<double>(count) * count;
    return sum;
}

// The ink of `box` as its pieces of 8-connected pixels, each as its pixels'
// x and height above the box's bottom; pieces smaller than MinPiecePixels
// (dots, specks) are left out.
std::vector<std::vector<std::pair<int, int>>> InkPieces(const InkMask& mask, const PixelBox& box) {
    std::vector<std::vector<std::pair<int, int>>> pieces;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(box.Width()) * box.Height(), 0);
    const auto index = [&box](int x, int y) { return static_cast<std::size_t>(y - box.top) * box.Width() + (x - box.left); };
    std::vector<std::pair<int, int>> stack;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (!mask.At(x, y) || seen[index(x, y)]) continue;
            std::vector<std::pair<int, int>> piece;
            seen[index(x, y)] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                piece.emplace_back(px, box.bottom - 1 - py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < box.left || nx >= box.right || ny < box.top || ny >= box.bottom) continue;
                        if (!mask.At(nx, ny) || seen[index(nx, ny)]) continue;
                        seen[index(nx, ny)] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            if (piece.size() >= MinPiecePixels) pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// The widths of the pieces added up, once each is sheared back by `angle`.
double ShearedWidths(const std::vector<std::vector<std::pair<int, int>>>& pieces, int angle) {
    const double shift = std::tan(angle * std::numbers::pi / 180.0);
    double sum = 0;
    for (const auto& piece : pieces) {
        double least = 1e9;
        double most = -1e9;
        for (const auto& [x, h] : piece) {
            const double moved = x - h * shift;
            least = std::min(least, moved);
            most = std::max(most, moved);
        }
        sum += most - least + 1;
    }
    return sum;
}

}  // namespace

WordSlant MeasureWordSlant(const InkMask& mask, const PixelBox& box) {
    WordSlant slant;
    if (box.Empty()) return slant;
    const auto pieces = InkPieces(mask, box);
    if (pieces.empty()) return slant;
    const double upright = ShearedWidths(pieces, 0);
    double narrowest = upright;
    for (int angle = static_cast<int>(ItalicSlant); angle <= GreatestAngle; ++angle) {
        const double width = ShearedWidths(pieces, angle);
        if (width < narrowest) narrowest = width, slant.degrees = angle;
    }
    // Sheared by every italic angle, upright strokes widen; italic ones
    // narrow at theirs.
    double widest = upright;
    for (int angle = static_cast<int>(ItalicSlant); angle <= MildestItalicTried; ++angle)
        widest = std::max(widest, ShearedWidths(pieces, angle));
    slant.evidence = narrowest < upright ? (upright - narrowest) / upright : -(widest - upright) / widest;
    return slant;
}

double MeasureSlant(const InkMask& mask, const PixelBox& line) {
    if (line.Empty()) return 0;
    const std::vector<std::pair<int, int>> ink = LineInk(mask, line);
    int best = 0;
    double bestScore = ProfileConcentration(ink, line, 0);
    for (int angle = LeastAngle; angle <= GreatestAngle; ++angle) {
        if (angle == 0) continue;
        const double score = ProfileConcentration(ink, line, angle);
        if (score > bestScore) bestScore = score, best = angle;
    }
    return best;
}

}  // namespace ostrel::ocr
