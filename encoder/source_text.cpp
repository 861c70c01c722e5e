// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's source text reader. All scanning steps by characters of the
// line's code page, so the second byte of a double-byte character is never
// taken for "{", "}", "|", ";" or a blank.
#include "encoder/source_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "encoder/settings.h"
#include "frontend/path_text.h"
#include "platform/code_page.h"

namespace ostrel {
namespace {

// Reads a source text file whole into memory, decides once whether it is UTF-8, and hands it out
// line by line. OpenSourceText or OpenSourceBytes sets the code page and rewinds; callers then
// loop ReadSourceLine, TrimSourceLine and ClassifySourceLine, and pass lines starting with "{" to
// ParseSubtitleLine. Between calls the only state is the reader's position, lineNumber and
// linesEnded, which RewindSourceText resets for another pass. The assert keeps the reader's UTF-8
// number equal to the one platform::NextCharacter steps by.
static_assert(CodePageUtf8 == platform::Utf8CodePage);

constexpr std::array<unsigned char, 3> Utf8ByteOrderMark = {0xEF, 0xBB, 0xBF};
constexpr char FieldOpen = '{';
constexpr char FieldClose = '}';
constexpr char LineSeparator = '|';
constexpr char CommentMark = ';';
constexpr char TimeSeparator = ':';
// Lies outside 0..255, so it can never be mistaken for a byte of the file.
constexpr int EndOfText = -1;  // ReadSourceByte after the last byte
// A "|" with only blanks before it gives this single blank, not an empty string.
const std::string EmptyTextLine = " ";

bool IsBlankCharacter(const std::string& text, std::size_t pos, int codePage) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // A lead byte is never blank, so only single-byte characters are tested; `pos` must be a
    // character boundary.
    return !platform::IsLeadByte(codePage, byte) && IsBlank(byte);
}

// Position of the first character `mark` at or after `start` (a character
// boundary), or npos.
std::size_t FindCharacter(const std::string& text, std::size_t start, char mark, int codePage) {
    // Stepping by characters skips trailing bytes, so a second byte equal to `mark` is never
    // returned.
    for (std::size_t pos = start; pos < text.size(); pos = platform::NextCharacter(text, pos, codePage)) {
        if (text[pos] == mark) return pos;
    }
    return std::string::npos;
}

// Scans the whole text once and sets `utf8`. Returns true when the text
// starts with a byte-order mark.
bool ScanForUtf8(const std::vector<std::uint8_t>& bytes, bool* utf8) {
    const bool byteOrderMark = bytes.size() >= Utf8ByteOrderMark.size() &&
                               std::equal(Utf8ByteOrderMark.begin(), Utf8ByteOrderMark.end(), bytes.begin());
    platform::Utf8Scan scan;
    platform::ScanUtf8(&scan, bytes.data(), bytes.size());
    *utf8 = byteOrderMark || platform::Utf8ScanResult(scan);
    return byteOrderMark;
}

// Appends the text lines of a subtitle's text part, starting at `pos`.
void SplitTextPart(const std::string& line, std::size_t pos, int codePage, TextLines* text) {
    // Each "|" ends a line, with blanks around each line dropped: "A||B" gives "A", " ", "B"; "A|"
    // gives only "A", since a separator at the end adds nothing.
    while (true) {
        while (pos < line.size() && IsBlankCharacter(line, pos, codePage)) {
            pos = platform::NextCharacter(line, pos, codePage);
        }
        if (pos >= line.size()) return;
        if (line[pos] == LineSeparator) {
            text->lines.push_back(EmptyTextLine);
            pos = platform::NextCharacter(line, pos, codePage);
            continue;
        }
        const std::size_t segmentStart = pos;
        std::size_t segmentEnd = pos;
        while (pos < line.size() && line[pos] != LineSeparator) {
            const std::size_t next = platform::NextCharacter(line, pos, codePage);
            // Only the end of the last non-blank character is kept, so blanks before "|" are cut
            // while blanks inside the line stay.
            if (!IsBlankCharacter(line, pos, codePage)) segmentEnd = next;
            pos = next;
        }
        text->lines.push_back(line.substr(segmentStart, segmentEnd - segmentStart));
        if (pos < line.size()) pos = platform::NextCharacter(line, pos, codePage);
    }
}

// Reads one byte, a carriage return before a line feed giving the line feed;
// EndOfText after the last byte.
int ReadSourceByte(SourceReader* reader) {
    const std::vector<std::uint8_t>& bytes = reader->bytes;
    if (reader->position >= bytes.size()) return EndOfText;
    const int byte = bytes[reader->position++];
    // Only a CR followed by LF is merged; a lone CR is returned as itself and stays in the line.
    if (byte == '\r' && reader->position < bytes.size() && bytes[reader->position] == '\n') {
        ++reader->position;
        return '\n';
    }
    return byte;
}

}  // namespace

platform::IoStatus OpenSourceText(const char* path, int fontCharSet, SourceReader* reader) {
    if (path == nullptr || reader == nullptr) return {false, "no file named"};
    // Closing before reading means a failed read leaves the reader closed and empty.
    CloseSourceText(reader);
    std::vector<std::uint8_t> bytes;
    platform::IoStatus status = platform::ReadWholeFile(path, MaxSourceFileBytes, &bytes);
    if (status.ok) OpenSourceBytes(std::move(bytes), fontCharSet, reader);
    return status;
}

void OpenSourceBytes(std::vector<std::uint8_t> bytes, int fontCharSet, SourceReader* reader) {
    if (reader == nullptr) return;
    reader->bytes = std::move(bytes);
    reader->open = true;
    // Order matters: SourceCodePage reads `utf8`, and the rewind copies `dataStart` into
    // `position`.
    const bool byteOrderMark = ScanForUtf8(reader->bytes, &reader->utf8);
    reader->dataStart = byteOrderMark ? Utf8ByteOrderMark.size() : 0;
    reader->codePage = SourceCodePage(*reader, fontCharSet);
    RewindSourceText(reader);
}

void CloseSourceText(SourceReader* reader) {
    // The default record frees the bytes, clears `open` and sets the code page back to 1252.
    if (reader != nullptr) *reader = SourceReader{};
}

void RewindSourceText(SourceReader* reader) {
    if (reader == nullptr) return;
    reader->position = reader->dataStart;
    reader->lineNumber = 0;
    reader->linesEnded = 0;
}

int SourceCodePage(const SourceReader& reader, int fontCharSet) {
    // `fontCharSet` counts only for a file that is not UTF-8, so callers must pass the character
    // set in force now for each line.
    return reader.utf8 ? CodePageUtf8 : platform::CodePageOfCharSet(fontCharSet);
}

bool ReadSourceLine(SourceReader* reader, std::string* line) {
    if (reader == nullptr || line == nullptr || !reader->open) return false;
    line->clear();
    int byte = ReadSourceByte(reader);
    // At the end of the text, returns false before lineNumber changes, so it still names the last
    // line read.
    if (byte == EndOfText) return false;
    // A line cut at MaxSourceReadBytes has not ended, so its rest gets the same number. With
    // exactly 8190 bytes before the LF, the next read is an empty line with that number.
    reader->lineNumber = reader->linesEnded + 1;
    bool cutAtNul = false;
    for (std::size_t count = 1;; ++count) {
        if (byte == '\n') {
            ++reader->linesEnded;
            break;
        }
        cutAtNul = cutAtNul || byte == '\0';
        // Bytes after a NUL are still consumed up to the line feed but not kept.
        if (!cutAtNul) line->push_back(static_cast<char>(byte));
        if (count == MaxSourceReadBytes) break;
        byte = ReadSourceByte(reader);
        if (byte == EndOfText) break;
    }
    return true;
}

void TrimSourceLine(std::string* line, int codePage) {
    if (line == nullptr) return;
    std::size_t start = 0;
    while (start < line->size() && IsBlankCharacter(*line, start, codePage)) {
        start = platform::NextCharacter(*line, start, codePage);
    }
    line->erase(0, start);
    // The end is found by walking forward from the start, because stepping backwards could land on
    // a trailing byte that looks blank.
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < line->size();) {
        const std::size_t next = platform::NextCharacter(*line, pos, codePage);
        if (!IsBlankCharacter(*line, pos, codePage)) end = next;
        pos = next;
    }
    line->resize(end);
}

SourceLineKind ClassifySourceLine(const std::string& trimmedLine) {
    // Only the first byte is looked at, so the line must already be trimmed; anything not empty,
    // ";" or "{" is a command.
    if (trimmedLine.empty()) return SourceLineKind::Empty;
    if (trimmedLine.front() == CommentMark) return SourceLineKind::Comment;
    if (trimmedLine.front() == FieldOpen) return SourceLineKind::Subtitle;
    return SourceLineKind::Command;
}

void ParseSubtitleLine(const std::string& line, std::int32_t wholeRate, std::int32_t* from, std::int32_t* to,
                       TextLines* text, int codePage) {
    if (from == nullptr || to == nullptr || text == nullptr) return;
    text->lines.clear();
    text->codePage = codePage;
    const std::size_t fromOpen = FindCharacter(line, 0, FieldOpen, codePage);
    // On each missing field the function returns early: `from` is written without `to` when the
    // second field is missing, and `text` stays empty.
    if (fromOpen == std::string::npos) return;
    const std::size_t fromClose = FindCharacter(line, fromOpen + 1, FieldClose, codePage);
    if (fromClose == std::string::npos) return;
    *from = ParseFrameTime(line.substr(fromOpen + 1, std::min(fromClose - fromOpen - 1, MaxTimeFieldBytes)),
                           wholeRate);
    const std::size_t toOpen = FindCharacter(line, fromClose + 1, FieldOpen, codePage);
    if (toOpen == std::string::npos) return;
    const std::size_t toClose = FindCharacter(line, toOpen + 1, FieldClose, codePage);
    if (toClose == std::string::npos) return;
    *to = ParseFrameTime(line.substr(toOpen + 1, std::min(toClose - toOpen - 1, MaxTimeFieldBytes)), wholeRate);
    SplitTextPart(line, toClose + 1, codePage, text);
}

std::int32_t ParseFrameTime(const std::string& field, std::int32_t wholeRate) {
    constexpr std::uint32_t SecondsPerMinute = 60;
    constexpr std::uint32_t SecondsPerHour = 3600;
    const auto rate = static_cast<std::uint32_t>(wholeRate);
    // Parts are taken from the right: frames, seconds, minutes, hours; parts to the left of the
    // fourth are ignored.
    const std::array<std::uint32_t, 4> multipliers = {1, rate, SecondsPerMinute * rate, SecondsPerHour * rate};
    // The leading ":" lets the leftmost part be found by the same rfind as the others. At rate 25,
    // "1:02:10" gives 10 + 2*25 + 1*1500 = 1560.
    std::string work = TimeSeparator + field;
    std::uint32_t sum = 0;
    for (const std::uint32_t multiplier : multipliers) {
        const std::size_t separator = work.rfind(TimeSeparator);
        if (separator == std::string::npos) break;
        // An empty part, as in "1::5", adds nothing.
        if (separator + 1 < work.size()) {
            sum += multiplier * static_cast<std::uint32_t>(DecimalValue(work.c_str() + separator + 1));
        }
        work.resize(separator);
    }
    return static_cast<std::int32_t>(sum);
}

std::string BitmapReferencePath(const TextLines& text) {
    if (text.lines.empty() || text.lines.front().empty() || text.lines.front().front() != FieldOpen) return {};
    const std::string& first = text.lines.front();
    const std::size_t close = FindCharacter(first, 1, FieldClose, text.codePage);
    // "{pic.bmp}" gives "pic.bmp" and "{}" gives an empty path, so callers test the "{" and not
    // whether the path is empty.
    return first.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

}  // namespace ostrel
