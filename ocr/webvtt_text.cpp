// SPDX-License-Identifier: GPL-3.0-or-later
// WebVTT times and cue text.
#include "ocr/webvtt_text.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::ocr {

// Negative times become 0, and hours have no modulo, so they widen past two digits; 3723456 ms
// gives "01:02:03.456" (1 h, 62 min % 60 = 2, 3723 s % 60 = 3, 456 ms).
std::string WebVttTime(std::int64_t milliseconds) {
    const long long ms = std::max<std::int64_t>(milliseconds, 0);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

namespace {

// Only these three characters become entities; every other byte, UTF-8 included, is copied
// unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string WebVttLine(const StyledLine& line) {
    std::string text;
    for (const StyledRun& run : line.runs) {
        // Escaping comes before wrapping, so only the added tags stay markup; an italic bold run
        // comes out as <b><i>text</i></b>, and runs are joined with nothing between them.
        std::string piece = Escaped(run.text);
        // Inner tags first, so that <b><i>..</i></b> nests.
        if (run.style.underline) piece = "<u>" + piece + "</u>";
        if (run.style.italic) piece = "<i>" + piece + "</i>";
        if (run.style.bold) piece = "<b>" + piece + "</b>";
        text += piece;
    }
    return text;
}

}  // namespace ostrel::ocr
