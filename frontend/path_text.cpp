// SPDX-License-Identifier: GPL-3.0-or-later
// Path and text helpers: extension replacement, the name part of a path,
// blank trimming and rounded integer division.
#include "frontend/path_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace ostrel {
namespace {

// Bytes 1 to 32 are all the control bytes and the space. Byte 0 is not blank, which stops the
// leading scan of the char* trim at the terminator.
constexpr unsigned char LastBlank = 32;
constexpr char ExtensionDot = '.';
constexpr const char* PathSeparators = "\\/";

}  // namespace

void ChangeExtension(std::string* path, const char* extension) {
    if (path == nullptr) return;
    const std::size_t dot = path->rfind(ExtensionDot);
    // A dot followed by a separator lies in a folder name. For "dir.v2/file" nothing is cut, and
    // ".srt" gives "dir.v2/file.srt".
    const bool dotInDirectory =
        dot != std::string::npos && path->find_first_of(PathSeparators, dot) != std::string::npos;
    // "movie." loses its lone dot.
    if (dot != std::string::npos && !dotInDirectory) path->resize(dot);
    // A null extension only cuts.
    if (extension != nullptr) path->append(extension);
}

std::string FileNamePart(const std::string& path) {
    // Both separator kinds count, so Windows and POSIX paths split alike.
    const std::size_t separator = path.find_last_of(PathSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

char* TrimBlanks(char* text) {
    if (text == nullptr) return nullptr;
    std::size_t end = std::strlen(text);
    while (end > 0 && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    // Trailing blanks go first by writing the terminator. The leading scan then cannot pass `end`,
    // since IsBlank(0) is 0. An all-blank text ends up as "" with begin 0.
    text[end] = '\0';
    std::size_t begin = 0;
    while (IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
    // The count includes the terminator written at `end`.
    if (begin > 0) std::memmove(text, text + begin, end - begin + 1);
    return text;
}

void TrimBlanks(std::string* text) {
    if (text == nullptr) return;
    std::size_t end = text->size();
    while (end > 0 && IsBlank(static_cast<unsigned char>((*text)[end - 1]))) --end;
    std::size_t begin = 0;
    while (begin < end && IsBlank(static_cast<unsigned char>((*text)[begin]))) ++begin;
    *text = text->substr(begin, end - begin);
}

int IsBlank(unsigned char byte) {
    return (byte >= 1 && byte <= LastBlank) ? 1 : 0;
}

std::int32_t RoundDiv(std::int32_t a, std::int32_t b) {
    // A zero divisor has no quotient; 0 keeps callers from faulting.
    if (b == 0) return 0;
    // Computed in 64 bits so that 2a + b cannot overflow 32 bits. Example: a=7, b=2 gives 16/4 =
    // 4, so 3.5 rounds up; a=5, b=3 gives 13/6 = 2.
    const std::int64_t numerator = 2 * static_cast<std::int64_t>(a) + b;
    const std::int64_t denominator = 2 * static_cast<std::int64_t>(b);
    return static_cast<std::int32_t>(numerator / denominator);
}

bool AppendFormattedV(std::string* text, const char* format, std::va_list arguments) {
    if (format == nullptr) return false;
    std::va_list measuring;
    // The measuring pass needs its own copy, because vsnprintf consumes the va_list it is given
    // and the original is used again below.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // A negative length means the format failed, and nothing has been appended yet.
    if (length < 0) return false;
    // The extra byte holds the terminator that vsnprintf writes; only `length` bytes are appended.
    std::vector<char> formatted(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(formatted.data(), formatted.size(), format, arguments);
    text->append(formatted.data(), static_cast<std::size_t>(length));
    return true;
}

bool AppendFormatted(std::string* text, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const bool applied = AppendFormattedV(text, format, arguments);
    va_end(arguments);
    return applied;
}

}  // namespace ostrel
