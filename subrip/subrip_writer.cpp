// SubRip text from entries.
#include "subrip/subrip_writer.h"

#include <cstdio>

namespace ostrel {
namespace {

constexpr char LineEnd[] = "\r\n";
constexpr char TopPlacement[] = "{\\an8}";
constexpr char ItalicOpen[] = "<i>";
constexpr char ItalicClose[] = "</i>";
constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t SecondsPerMinute = 60;
constexpr std::int64_t MinutesPerHour = 60;

bool IsBlankText(const std::string& text) {
    for (unsigned char c : text) {
        if (c > ' ') return false;
    }
    return true;
}

}  // namespace

std::string FormatSubRipTime(std::int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const std::int64_t ms = milliseconds % MsPerSecond;
    const std::int64_t totalSeconds = milliseconds / MsPerSecond;
    const std::int64_t seconds = totalSeconds % SecondsPerMinute;
    const std::int64_t minutes = (totalSeconds / SecondsPerMinute) % MinutesPerHour;
    const std::int64_t hours = totalSeconds / (SecondsPerMinute * MinutesPerHour);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(ms));
    return text;
}

std::string FormatSubRipEntry(int number, const SubRipEntry& entry) {
    std::string text = std::to_string(number) + LineEnd;
    text += FormatSubRipTime(entry.startMs) + " --> " + FormatSubRipTime(entry.endMs) + LineEnd;
    bool first = true;
    for (const SubRipLine& line : entry.lines) {
        if (IsBlankText(line.text)) continue;
        if (first && entry.top) text += TopPlacement;
        text += line.italic ? ItalicOpen + line.text + ItalicClose : line.text;
        text += LineEnd;
        first = false;
    }
    return text + LineEnd;
}

std::string FormatSubRipFile(const std::vector<SubRipEntry>& entries) {
    std::string text;
    int number = 1;
    for (const SubRipEntry& entry : entries) text += FormatSubRipEntry(number++, entry);
    return text;
}

}  // namespace ostrel
