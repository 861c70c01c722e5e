// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of styled runs.
#include "subrip/styled_text.h"

namespace ostrel {

// Joins every run's text in order, so the result is the line's characters with all styles dropped.
std::string PlainText(const StyledLine& line) {
    std::string text;
    for (const StyledRun& run : line.runs) text += run.text;
    return text;
}

// A null line or empty text adds nothing, so no empty run is ever stored. Two appends of "a" and
// "b" in the same style give one run "ab".
void AppendRun(StyledLine* line, const std::string& text, const TextStyle& style) {
    if (line == nullptr || text.empty()) return;
    if (!line->runs.empty() && line->runs.back().style == style) {
        line->runs.back().text += text;
        return;
    }
    line->runs.push_back({text, style});
}

}  // namespace ostrel
