// SPDX-License-Identifier: GPL-3.0-or-later
// Text output files: text gathered in memory with every line feed expanded
// to carriage return and line feed, appended to the gate's staged file at
// each flush.
#include "frontend/text_output.h"

#include <cstdarg>

#include "frontend/path_text.h"

namespace ostrel {
namespace {

constexpr char LineEnd[] = "\r\n";

}  // namespace

// Destruction closes the text, flushing any pending text. An explicit close before it leaves
// `output` null, so this second call returns at once.
TextOutputFile::~TextOutputFile() { CloseTextOutput(this); }

void StartTextOutput(TextOutputFile* file, OutputFile* output) {
    file->output = output;
    // Clearing prevents text left from an earlier output reaching this one.
    file->pending.clear();
}

bool CreateTextOutput(TextOutputFile* file, OutputGate* gate, const OutputRequest& request, FileOutcome* outcome) {
    StartTextOutput(file, CreateOutput(gate, request, outcome));
    // When the gate returns null, the file stays inert: every write and flush returns early.
    return file->output != nullptr;
}

const std::string& TextOutputPath(const TextOutputFile& file) {
    // A static empty string keeps the returned reference valid when there is no output.
    static const std::string none;
    return file.output != nullptr ? file.output->path : none;
}

void TextPrintf(TextOutputFile* file, const char* format, ...) {
    if (file == nullptr || file->output == nullptr || format == nullptr) return;
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    const bool applied = AppendFormattedV(&text, format, arguments);
    va_end(arguments);
    if (!applied) {
        // Marking the staged output failed makes CloseTextOutput return false, and the text is not
        // placed.
        file->output->staged.failed = true;
        return;
    }
    TextWrite(file, text);
}

void TextWrite(TextOutputFile* file, const std::string& text) {
    if (file == nullptr || file->output == nullptr) return;
    std::size_t start = 0;
    // Each "\n" becomes "\r\n": "a\nb" gives "a\r\nb", and an existing "\r\n" becomes "\r\r\n".
    for (std::size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', start)) {
        file->pending.append(text, start, feed - start);
        file->pending += LineEnd;
        start = feed + 1;
    }
    // Text after the last feed is kept as it is, so a line split over two calls gets one line end.
    file->pending.append(text, start, std::string::npos);
}

void FlushTextOutput(TextOutputFile* file) {
    // With nothing pending, no write is made.
    if (file == nullptr || file->output == nullptr || file->pending.empty()) return;
    WriteOutput(file->output, file->pending);
    file->pending.clear();
}

bool CloseTextOutput(TextOutputFile* file) {
    if (file == nullptr || file->output == nullptr) return false;
    FlushTextOutput(file);
    FinishOutput(file->output);
    // Read after FinishOutput so that failures during the last flush count.
    const bool whole = !file->output->staged.failed;
    // Nulling `output` makes a later close or the destructor return false without finishing the
    // output twice.
    file->output = nullptr;
    return whole;
}

}  // namespace ostrel
