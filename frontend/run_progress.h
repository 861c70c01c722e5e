// SPDX-License-Identifier: GPL-3.0-or-later
// How far a run is: progress events for -json, and on a terminal one line
// for a whole library run (-r) that redraws itself: the inputs done of all,
// the input being read and its pictures. A program that reads pictures for
// long reports them through the gate (ReportPictures); when the run draws
// its line, the program draws none of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace ostrel {

struct OutputGate;

struct RunWatch {
    std::FILE* json = nullptr;   // where progress events go (-json); null: none
    bool line = false;           // the run's progress line is drawn on standard error
    std::size_t inputsTotal = 0;
    std::size_t inputsDone = 0;
    std::string input;           // the input being read
    std::size_t picturesDone = 0;
    std::size_t picturesTotal = 0;
    std::size_t shownLength = 0;  // characters of the line now on screen
};

void StartWatch(RunWatch* watch, std::size_t inputsTotal, bool line, std::FILE* json);

// The run turns to `input`.
void WatchInput(RunWatch* watch, const std::string& input);

// The input being read is done.
void FinishWatchedInput(RunWatch* watch);

// `done` of the `total` pictures of the current input are read.
void ReportPictures(OutputGate* gate, std::size_t done, std::size_t total);

// True when the run draws a progress line: the program draws none.
bool RunDrawsProgress(const OutputGate* gate);

// Clears the line before other text goes to standard error; the next report
// draws it again.
void HideProgressLine(RunWatch* watch);

// Clears the line for good.
void EndWatch(RunWatch* watch);

// The line: "3/10 inputs, Film (2001).mkv: 40/200 pictures".
std::string RunProgressText(std::size_t inputsDone, std::size_t inputsTotal, const std::string& input,
                            std::size_t picturesDone, std::size_t picturesTotal);

}  // namespace ostrel
