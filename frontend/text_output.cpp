// Text output files: text gathered in memory with every line feed expanded
// to carriage return and line feed, written through the platform's file
// calls at each flush.
#include "frontend/text_output.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "frontend/path_text.h"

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
    file->handle = platform::CreateTruncatedFile(path);
    return IsOpen(file);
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
    const std::int64_t written = platform::WriteFileAt(file->handle, file->size, file->pending.data(),
                                                       file->pending.size());
    if (written != static_cast<std::int64_t>(file->pending.size())) file->failed = true;
    if (written > 0) file->size += written;
    file->pending.clear();
}

bool CloseTextOutput(TextOutputFile* file) {
    if (file == nullptr) return false;
    if (!IsOpen(file)) return !file->failed;
    FlushTextOutput(file);
    platform::CloseFile(file->handle);
    file->handle = platform::InvalidFile;
    return !file->failed;
}

}  // namespace ostrel
