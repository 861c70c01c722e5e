// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of styled text: each display line a sequence of runs, each run with
// its own italic, bold, underline and strike-out. SubRip entries carry their
// in-line tags this way, and the encoder draws lines of this form.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

struct TextStyle {
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const TextStyle&) const = default;
};

// A stretch of one line in one style; `text` is UTF-8 in SubRip entries.
struct StyledRun {
    std::string text;
    TextStyle style;

    bool operator==(const StyledRun&) const = default;
};

// One display line; no runs at all is an empty line.
struct StyledLine {
    std::vector<StyledRun> runs;

    bool operator==(const StyledLine&) const = default;
};

// The line's text without its styles.
std::string PlainText(const StyledLine& line);

// Appends `text` in `style`, joining it to the last run when that has the
// same style; empty text adds nothing.
void AppendRun(StyledLine* line, const std::string& text, const TextStyle& style);

}  // namespace ostrel
