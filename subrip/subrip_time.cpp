// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip time stamps and timing lines.
#include "subrip/subrip_time.h"

#include <cstdio>

#include "platform/ascii_text.h"

namespace ostrel {
namespace {

constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t MsPerMinute = 60 * MsPerSecond;
constexpr std::int64_t MsPerHour = 60 * MsPerMinute;
constexpr std::int64_t MinutesOrSecondsLimit = 60;
// Nine digits cap the hours at 999999999; times 3600000 ms per hour that is about 3.6e15, far
// below the int64 limit of about 9.2e18.
constexpr std::size_t MaxHourDigits = 9;       // keeps every sum far inside 64 bits
constexpr std::size_t MaxMinuteOrSecondDigits = 2;
constexpr std::size_t FractionDigits = 3;
constexpr std::string_view Arrow = "-->";

using platform::IsAsciiDigit;
using platform::IsAsciiSpace;
using platform::TrimAsciiSpace;

// Reads 1..maxDigits digits at the front of `text` and removes them.
bool TakeNumber(std::string_view* text, std::size_t maxDigits, std::int64_t* value) {
    std::size_t count = 0;
    *value = 0;
    while (count < text->size() && IsAsciiDigit((*text)[count])) {
        // A digit beyond maxDigits fails the whole number rather than cutting it short, so "123"
        // as minutes is refused.
        if (count == maxDigits) return false;
        *value = *value * 10 + ((*text)[count] - '0');
        ++count;
    }
    // No digit at all, as with empty text or a leading sign, fails. The text is only advanced on
    // success.
    if (count == 0) return false;
    text->remove_prefix(count);
    return true;
}

bool TakeMark(std::string_view* text, char mark) {
    if (text->empty() || text->front() != mark) return false;
    text->remove_prefix(1);
    return true;
}

// The fraction of a second: up to three digits count, further digits are dropped.
std::int64_t TakeFraction(std::string_view* text) {
    std::int64_t value = 0;
    std::size_t count = 0;
    for (; count < text->size() && IsAsciiDigit((*text)[count]); ++count) {
        // Only the first three digits are added to the value; later digits are still consumed so
        // they do not count as trailing text.
        if (count < FractionDigits) value = value * 10 + ((*text)[count] - '0');
    }
    // Short fractions are scaled up to milliseconds: ",5" gives 5, then 50, then 500; ",1234"
    // gives 123 with the 4 dropped.
    for (std::size_t padded = count; padded < FractionDigits; ++padded) value *= 10;
    text->remove_prefix(count);
    // The value -1 means no digit followed the separator, so "00:00:01," is refused by the caller.
    return count == 0 ? -1 : value;
}

}  // namespace

bool ParseSubRipTime(std::string_view text, std::int64_t* milliseconds) {
    text = TrimAsciiSpace(text);
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    if (!TakeNumber(&text, MaxHourDigits, &hours) || !TakeMark(&text, ':') ||
        !TakeNumber(&text, MaxMinuteOrSecondDigits, &minutes) || !TakeMark(&text, ':') ||
        !TakeNumber(&text, MaxMinuteOrSecondDigits, &seconds))
        return false;
    // Hours have no upper bound here, but minutes and seconds must stay below 60, so "00:60:00"
    // fails.
    if (minutes >= MinutesOrSecondsLimit || seconds >= MinutesOrSecondsLimit) return false;
    std::int64_t fraction = 0;
    // With nothing after the seconds, the fraction stays 0 and "01:02:03" reads as whole seconds.
    if (!text.empty()) {
        const char mark = text.front();
        if (mark != ',' && mark != '.' && mark != ':') return false;
        text.remove_prefix(1);
        fraction = TakeFraction(&text);
        // Any text left after the fraction fails, for example "00:00:01,500x".
        if (fraction < 0 || !text.empty()) return false;
    }
    if (milliseconds != nullptr)
        *milliseconds = hours * MsPerHour + minutes * MsPerMinute + seconds * MsPerSecond + fraction;
    return true;
}

std::string FormatSubRipTime(std::int64_t milliseconds) {
    // Negative times are written as 00:00:00,000.
    if (milliseconds < 0) milliseconds = 0;
    char text[48];
    // Hours are not wrapped at 24 or 100, so 3723004 ms gives "01:02:03,004" and 360000000 ms
    // gives "100:00:00,000".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(milliseconds / MsPerHour),
                  static_cast<long long>(milliseconds / MsPerMinute % 60),
                  static_cast<long long>(milliseconds / MsPerSecond % 60),
                  static_cast<long long>(milliseconds % MsPerSecond));
    return text;
}

bool ParseSubRipTimeLine(std::string_view line, SubRipTiming* timing) {
    const std::size_t arrow = line.find(Arrow);
    if (arrow == std::string_view::npos) return false;
    const std::string_view start = TrimAsciiSpace(line.substr(0, arrow));
    std::string_view rest = TrimAsciiSpace(line.substr(arrow + Arrow.size()));
    std::size_t endLength = 0;
    while (endLength < rest.size() && !IsAsciiSpace(rest[endLength])) ++endLength;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    if (!ParseSubRipTime(start, &startMs) || !ParseSubRipTime(rest.substr(0, endLength), &endMs)) return false;
    if (timing != nullptr) {
        timing->startMs = startMs;
        timing->endMs = endMs;
        // startText is only filled once both times have parsed, so a failed line leaves the timing
        // untouched.
        timing->startText = std::string(start);
    }
    return true;
}

}  // namespace ostrel
