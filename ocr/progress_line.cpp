// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of a recognition run.
#include "ocr/progress_line.h"

#include <cstdio>

namespace ostrel::ocr {
namespace {

constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;

// Rounds to whole seconds, then writes h:mm:ss from one hour up and m:ss below that, with minutes
// unpadded in the short form. For example, 3725.4 s rounds to 3725 and gives "1:02:05", and 75.6 s
// rounds to 76 and gives "1:16".
std::string Duration(double seconds) {
    const long total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= SecondsPerHour) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / SecondsPerHour,
                      (total % SecondsPerHour) / SecondsPerMinute, total % SecondsPerMinute);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", total / SecondsPerMinute, total % SecondsPerMinute);
    }
    return text;
}

}  // namespace

std::string ProgressText(std::size_t done, std::size_t total, double seconds) {
    // The rate is subtitles per second so far. With no time elapsed it is 0, which also keeps the
    // time-left part off the line. For example, 12 of 100 done in 2.9 s gives 4.1/s, and 88 left /
    // 4.14 ≈ 21 s gives "0:21 left".
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    std::string text = "  " + std::to_string(done) + "/" + std::to_string(total) + " subtitles";
    char figures[64];
    std::snprintf(figures, sizeof figures, ", %.1f/s", rate);
    text += figures;
    if (rate > 0 && done < total) text += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
    return text;
}

void StartProgress(ProgressLine* line, std::size_t total, bool enabled) {
    line->enabled = enabled;
    line->total = total;
    // A steady clock, so changes to the wall clock cannot make the elapsed time jump or go
    // negative.
    line->start = std::chrono::steady_clock::now();
    line->shownLength = 0;
}

void ShowProgress(ProgressLine* line, std::size_t done) {
    if (!line->enabled) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - line->start).count();
    const std::string text = ProgressText(done, line->total, seconds);
    // "\r" returns to the start of the line. The padding writes spaces up to the previous line's
    // length, so a shorter redraw leaves no tail of the older text behind.
    const int padding = line->shownLength > text.size() ? static_cast<int>(line->shownLength - text.size()) : 0;
    std::fprintf(stderr, "\r%s%*s", text.c_str(), padding, "");
    std::fflush(stderr);
    line->shownLength = text.size();
}

void EndProgress(ProgressLine* line) {
    // Nothing drawn means nothing to clear. Otherwise the drawn characters are overwritten with
    // spaces and the cursor goes back to the line start.
    if (!line->enabled || line->shownLength == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(line->shownLength), "");
    std::fflush(stderr);
    // Reset so that a second EndProgress call writes nothing.
    line->shownLength = 0;
}

}  // namespace ostrel::ocr
