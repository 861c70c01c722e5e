// SPDX-License-Identifier: GPL-3.0-or-later
// What the encoder encodes, whichever kind of file it came from: one
// subtitle's times in 90 kHz ticks, its text as lines of styled runs or the
// picture file it names, how it asks to be placed and read, and the
// problems its reader found in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "encoder/text_lines.h"
#include "subrip/styled_text.h"

namespace ostrel {

// One subtitle's text: display lines of styled runs, their bytes in
// `codePage` (a Windows code page number, or CodePageUtf8).
struct SubtitleText {
    std::vector<StyledLine> lines;
    int codePage = CodePageUtf8;
};

enum class EventKind {
    Nothing,  // counted as a subtitle, but nothing to encode
    Text,
    Picture,
};

struct SubtitleEvent {
    EventKind kind = EventKind::Nothing;
    std::string label;                  // how the log names it: "{125}", "{00:01:02,500}"
    std::int64_t startTicks = 0;        // Delay included
    std::int64_t durationTicks = 0;
    std::int64_t ticksPerReportUnit = 1;  // the log gives times in frames or milliseconds
    SubtitleText text;
    std::string picture;                // the picture file as the subtitle names it
    bool onTop = false;                 // asks for the top of the frame whatever OnTop says
    bool directionFromText = false;     // without RightToLeft, each line reads in the order of its own characters
    std::vector<std::string> problems;  // the reader's, each as the log writes it after "error:"
};

// The text of a source text subtitle: each line one run in the font's own style.
SubtitleText PlainSubtitleText(const TextLines& lines);

}  // namespace ostrel
