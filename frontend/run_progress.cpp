// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress line and progress events.
#include "frontend/run_progress.h"

#include "frontend/json_events.h"
#include "frontend/output_gate.h"
#include "frontend/path_text.h"

namespace ostrel {
namespace {

// Longer names are cut at the front, so that the line fits a terminal.
constexpr std::size_t MostNameLength = 40;
// Three bytes, matching the "- 3" in the cut, so a cut name is at most 40 bytes.
constexpr char Ellipsis[] = "...";

void DrawLine(RunWatch* watch) {
    if (!watch->line) return;
    const std::string text = RunProgressText(watch->inputsDone, watch->inputsTotal, FileNamePart(watch->input),
                                             watch->picturesDone, watch->picturesTotal);
    // A shorter line is padded with spaces over what remains of the longer one: 30 characters
    // shown, then 25 drawn, gives 5 spaces.
    const int padding = watch->shownLength > text.size() ? static_cast<int>(watch->shownLength - text.size()) : 0;
    // "\r" returns to the start of the same terminal line, so each draw overwrites the last.
    std::fprintf(stderr, "\r%s%*s", text.c_str(), padding, "");
    std::fflush(stderr);
    // Remembered for the next draw's padding and for HideProgressLine.
    watch->shownLength = text.size();
}

}  // namespace

void StartWatch(RunWatch* watch, std::size_t inputsTotal, bool line, std::FILE* json) {
    *watch = RunWatch{};
    watch->json = json;
    watch->line = line;
    watch->inputsTotal = inputsTotal;
}

void WatchInput(RunWatch* watch, const std::string& input) {
    watch->input = input;
    // The previous input's pictures are cleared, so the line and event for the new input show none
    // until ReportPictures.
    watch->picturesDone = 0;
    watch->picturesTotal = 0;
    PrintProgressEvent(watch->json, input, watch->inputsDone, watch->inputsTotal, 0, 0);
    DrawLine(watch);
}

// Only counts; the line changes at the next WatchInput or ReportPictures.
void FinishWatchedInput(RunWatch* watch) { ++watch->inputsDone; }

void ReportPictures(OutputGate* gate, std::size_t done, std::size_t total) {
    // Without a watch this does nothing, so programs may call it unconditionally.
    if (gate == nullptr || gate->watch == nullptr) return;
    RunWatch* watch = gate->watch;
    watch->picturesDone = done;
    watch->picturesTotal = total;
    PrintProgressEvent(watch->json, watch->input, watch->inputsDone, watch->inputsTotal, done, total);
    DrawLine(watch);
}

bool RunDrawsProgress(const OutputGate* gate) {
    return gate != nullptr && gate->watch != nullptr && gate->watch->line;
}

void HideProgressLine(RunWatch* watch) {
    if (!watch->line || watch->shownLength == 0) return;
    // Spaces over the shown characters, then "\r", leave the cursor at column 0 on a blank line.
    // Setting `shownLength` to 0 makes the next draw pad nothing.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(watch->shownLength), "");
    std::fflush(stderr);
    watch->shownLength = 0;
}

void EndWatch(RunWatch* watch) { HideProgressLine(watch); }

std::string RunProgressText(std::size_t inputsDone, std::size_t inputsTotal, const std::string& input,
                            std::size_t picturesDone, std::size_t picturesTotal) {
    std::string name = input;
    if (name.size() > MostNameLength) {
        // Cut between characters: never inside a UTF-8 sequence.
        std::size_t start = name.size() - (MostNameLength - 3);
        while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) ++start;
        // A 50-byte name starts at byte 13, keeping 37 bytes after "...". If byte 13 is a
        // continuation byte (10xxxxxx), the start moves forward and the result is shorter.
        name = Ellipsis + name.substr(start);
    }
    std::string text = std::to_string(inputsDone) + "/" + std::to_string(inputsTotal) + " inputs";
    if (!name.empty()) text += ", " + name;
    // With no picture total, for example before a program reports any, the picture part is left
    // off: "3/10 inputs, movie.mkv".
    if (picturesTotal > 0) text += ": " + std::to_string(picturesDone) + "/" + std::to_string(picturesTotal) + " pictures";
    return text;
}

}  // namespace ostrel
