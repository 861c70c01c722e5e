// Writing SubRip text: entries numbered from 1, each a time line
// "HH:MM:SS,mmm --> HH:MM:SS,mmm" and its text lines, then an empty line.
// Lines end with CR LF; the text is UTF-8 without a byte-order mark. Italic
// lines are wrapped in <i>...</i>, and an entry placed at the top of the
// frame starts with {\an8}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct SubRipLine {
    std::string text;  // UTF-8, without tags
    bool italic = false;
};

struct SubRipEntry {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    bool top = false;  // placed in the upper part of the frame
    std::vector<SubRipLine> lines;
};

// "HH:MM:SS,mmm"; hours take more digits when needed, a negative time is 0.
std::string FormatSubRipTime(std::int64_t milliseconds);

// The entry with its number, time line, text lines and closing empty line.
// Blank lines are left out, as an empty line would end the entry early.
std::string FormatSubRipEntry(int number, const SubRipEntry& entry);

// The whole file: the entries numbered from 1.
std::string FormatSubRipFile(const std::vector<SubRipEntry>& entries);

}  // namespace ostrel
