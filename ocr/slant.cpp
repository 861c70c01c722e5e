// Slant of a line from the concentration of its sheared column profile.
#include "ocr/slant.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace ostrel::ocr {
namespace {

constexpr int LeastAngle = -10;   // degrees tried, in steps of one
constexpr int GreatestAngle = 25;

// Sum of squared column counts of the line's ink sheared by `angle` degrees:
// a pixel h rows above the line's bottom moves h * tan(angle) to the left.
double ProfileConcentration(const InkMask& mask, const PixelBox& line, int angle) {
    const double shift = std::tan(angle * std::numbers::pi / 180.0);
    const double reach = std::abs(shift) * line.Height();
    const int bins = static_cast<int>(line.Width() + reach + 2);
    std::vector<int> profile(static_cast<std::size_t>(bins), 0);
    const double origin = shift > 0 ? reach : 0;
    for (int y = line.top; y < line.bottom; ++y) {
        const double moved = origin - (line.bottom - 1 - y) * shift;
        for (int x = line.left; x < line.right; ++x) {
            if (!mask.At(x, y)) continue;
            const int bin = static_cast<int>(std::lround(x - line.left + moved));
            if (bin >= 0 && bin < bins) ++profile[static_cast<std::size_t>(bin)];
        }
    }
    double sum = 0;
    for (int count : profile) sum += static_cast<double>(count) * count;
    return sum;
}

}  // namespace

double MeasureSlant(const InkMask& mask, const PixelBox& line) {
    if (line.Empty()) return 0;
    int best = 0;
    double bestScore = ProfileConcentration(mask, line, 0);
    for (int angle = LeastAngle; angle <= GreatestAngle; ++angle) {
        if (angle == 0) continue;
        const double score = ProfileConcentration(mask, line, angle);
        if (score > bestScore) bestScore = score, best = angle;
    }
    return best;
}

}  // namespace ostrel::ocr
