// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip times: the "HH:MM:SS,mmm" stamps of a SubRip file read as
// milliseconds, milliseconds written back as stamps, and the timing line
// "start --> end" that heads every entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// Reads one time stamp, blanks around it allowed. Accepted as found in the
// wild: hours of one or more digits (more than two as well), minutes and
// seconds of one or two digits below 60, and the fraction after ",", "." or
// ":" of one to three digits read as a decimal fraction of a second (",5" is
// 500 ms; further digits are dropped), or no fraction at all. Returns false
// for anything else, a sign included.
bool ParseSubRipTime(std::string_view text, std::int64_t* milliseconds);

// Writes `milliseconds` as "HH:MM:SS,mmm": hours take two digits, or more
// when they pass 99. A negative value is written as 0.
std::string FormatSubRipTime(std::int64_t milliseconds);

// The two times of a timing line, and the start as it was written.
struct SubRipTiming {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string startText;  // trimmed, as in the file
};

// Reads "start --> end", blanks optional around the arrow; whatever follows
// the end time after a blank (display coordinates "X1:... X2:...") is
// ignored. Returns false when the arrow is missing or a time does not parse.
bool ParseSubRipTimeLine(std::string_view line, SubRipTiming* timing);

}  // namespace ostrel
