// SPDX-License-Identifier: GPL-3.0-or-later
// One progress line on standard error for long runs: subtitles done out of
// the total, subtitles per second and the time left, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ostrel::ocr {

struct ProgressLine {
    bool enabled = false;
    std::size_t total = 0;
    std::chrono::steady_clock::time_point start;
    std::size_t shownLength = 0;  // characters of the line now on screen
};

// Starts timing; the line is drawn only when `enabled`.
void StartProgress(ProgressLine* line, std::size_t total, bool enabled);

// Redraws the line for `done` subtitles.
void ShowProgress(ProgressLine* line, std::size_t done);

// Clears the line, leaving the cursor at the start of an empty line.
void EndProgress(ProgressLine* line);

// The line's text: "  12/100 subtitles, 4.1/s, 0:21 left".
std::string ProgressText(std::size_t done, std::size_t total, double seconds);

}  // namespace ostrel::ocr
