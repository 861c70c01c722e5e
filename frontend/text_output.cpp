// SPDX-License-Identifier: GPL-3.0-or-later
// Text output files: text gathered in memory with every line feed expanded
// to carriage return and line feed, written through the platform's file
// calls at each flush.
#include "frontend/text_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/path_text.h"
#include "platform/file_system.h"

namespace ostrel {
namespace {

constexpr char LineEnd[] = "\r\n";

bool IsOpen(const TextOutputFile* file) {
    return file != nullptr && file->handle != platform::InvalidFile;
}

}  // namespace

TextOutputFile::~TextOutputFile() {
    CloseTextOutput(this);
}

bool CreateTextOutput(TextOutputFile* file, const char* path) {
    if (file == nullptr || path == nullptr) return false;
    if (IsOpen(file)) CloseTextOutput(file);
    file->failed = false;
    file->size = 0;
    file->pending.clear();
    file->path = path;
    const platform::IoStatus made = platform::CreateTemporaryBeside(file->path, &file->temporary);
    file->reason = made.reason;
    if (!made.ok) return false;
    file->handle = platform::CreateTruncatedFile(file->temporary.c_str());
    if (IsOpen(file)) return true;
    file->reason = std::strerror(errno != 0 ? errno : EACCES);
    platform::RemoveFile(file->temporary);
    return false;
}

void TextPrintf(TextOutputFile* file, const char* format, ...) {
    if (!IsOpen(file) || format == nullptr) return;
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    const bool applied = AppendFormattedV(&text, format, arguments);
    va_end(arguments);
    if (!applied) {
        file->failed = true;
        return;
    }
    TextWrite(file, text);
}

void TextWrite(TextOutputFile* file, const std::string& text) {
    if (!IsOpen(file)) return;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', start)) {
        file->pending.append(text, start, feed - start);
        file->pending += LineEnd;
        start = feed + 1;
    }
    file->pending.append(text, start, std::string::npos);
}

void FlushTextOutput(TextOutputFile* file) {
    if (!IsOpen(file) || file->pending.empty()) return;
    errno = 0;
    const std::int64_t written = platform::WriteFileAt(file->handle, file->size, file->pending.data(),
                                                       file->pending.size());
    if (written != static_cast<std::int64_t>(file->pending.size())) {
        if (!file->failed) file->reason = std::strerror(errno != 0 ? errno : ENOSPC);
        file->failed = true;
    }
    if (written > 0) file->size += written;
    file->pending.clear();
}

bool CloseTextOutput(TextOutputFile* file) {
    if (file == nullptr) return false;
    if (!IsOpen(file)) return !file->failed;
    FlushTextOutput(file);
    if (file->failed) {
        DiscardTextOutput(file);
        return false;
    }
    platform::CloseFile(file->handle);
    file->handle = platform::InvalidFile;
    const platform::IoStatus placed = platform::PutFileInPlace(file->temporary, file->path);
    if (placed.ok) return true;
    file->failed = true;
    file->reason = placed.reason;
    return false;
}

void NoteWriteProblem(FileOutcome* outcome, const char* what, const TextOutputFile& file) {
    const std::string reason = file.reason.empty() ? "" : ": " + file.reason;
    NoteProblem(outcome, std::string(what) + " \"" + file.path + "\"" + reason);
}

void DiscardTextOutput(TextOutputFile* file) {
    if (!IsOpen(file)) return;
    platform::CloseFile(file->handle);
    file->handle = platform::InvalidFile;
    platform::RemoveFile(file->temporary);
}

}  // namespace ostrel
