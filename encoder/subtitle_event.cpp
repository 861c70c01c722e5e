// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitle events: the plain text of a source text subtitle.
#include "encoder/subtitle_event.h"

namespace ostrel {

SubtitleText PlainSubtitleText(const TextLines& lines) {
    SubtitleText text;
    text.codePage = lines.codePage;
    text.lines.resize(lines.lines.size());
    for (std::size_t i = 0; i < lines.lines.size(); ++i) AppendRun(&text.lines[i], lines.lines[i], TextStyle{});
    return text;
}

}  // namespace ostrel
