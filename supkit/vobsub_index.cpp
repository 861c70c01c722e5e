// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the ".idx" text of a VobSub, line by line.
#include "supkit/vobsub_index.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/ascii_text.h"

namespace ostrel {
namespace {

// Only this prefix is compared, so any version number and any ending of the first line pass.
constexpr std::string_view FirstLinePrefix = "# VobSub index file, v";
// Stripped at most once, from the very front, before the prefix is compared.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// A comment of our own before an entry: the ".sup" block's four spare bytes
// in file order, "# spare: 01 02 03 04".
constexpr std::string_view SpareComment = "# spare:";
// The i-th value written lands in bits 8*i, so the first value in the comment is the lowest byte
// of the word.
constexpr std::size_t SpareByteCount = 4;
constexpr std::int64_t MillisPerSecond = 1000;
constexpr std::int64_t SecondsPerMinute = 60;
constexpr std::int64_t MinutesPerHour = 60;
constexpr std::int64_t MaxMinuteOrSecond = 59;
constexpr std::int64_t MaxMillisecond = 999;
// Keeps the millisecond total far inside 64 bits: 999999 hours are about 3.6e12 milliseconds.
constexpr std::int64_t MaxHours = 999999;
// The writer pads a position to at least this many digits; the reader accepts up to sixteen.
constexpr int FileposDigits = 9;
constexpr std::uint32_t MaxColour = 0xFFFFFF;
constexpr int MaxFrameSide = 4096;  // a display rectangle's bounds are 12-bit

using platform::AsciiHexValue;
using platform::EqualsIgnoringAsciiCase;
using platform::IsAsciiDigit;
using platform::StartsWithIgnoringAsciiCase;
using platform::TrimAsciiSpace;

// A run of decimal digits at the front of `text`, consumed; at most `limit`.
std::optional<std::int64_t> TakeDecimal(std::string_view* text, std::int64_t limit) {
    // The limit is checked after every digit, so the value cannot overflow; "60" against 59 fails
    // at its second digit, and "007" gives 7. On failure `text` is left as it was.
    std::int64_t value = 0;
    std::size_t used = 0;
    while (used < text->size() && IsAsciiDigit((*text)[used])) {
        value = value * 10 + ((*text)[used] - '0');
        if (value > limit) return std::nullopt;
        ++used;
    }
    if (used == 0) return std::nullopt;
    text->remove_prefix(used);
    return value;
}

// The whole text as hexadecimal digits, at most `maxDigits` of them.
std::optional<std::uint64_t> WholeHex(std::string_view text, std::size_t maxDigits) {
    // Refusing over-long text before the loop keeps sixteen digits inside 64 bits; empty text
    // fails rather than reading as 0.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = AsciiHexValue(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

bool TakeChar(std::string_view* text, char c) {
    if (text->empty() || text->front() != c) return false;
    text->remove_prefix(1);
    return true;
}

// "HH:MM:SS:mmm" in milliseconds; the hours may have any number of digits.
std::optional<std::int64_t> ParseClock(std::string_view text) {
    // Blanks are trimmed only around the whole clock, never between fields; fewer than three
    // millisecond digits are read as they stand, so a final "4" means 4.
    text = TrimAsciiSpace(text);
    const auto hours = TakeDecimal(&text, MaxHours);
    if (!hours || !TakeChar(&text, ':')) return std::nullopt;
    const auto minutes = TakeDecimal(&text, MaxMinuteOrSecond);
    if (!minutes || !TakeChar(&text, ':')) return std::nullopt;
    const auto seconds = TakeDecimal(&text, MaxMinuteOrSecond);
    if (!seconds || !TakeChar(&text, ':')) return std::nullopt;
    const auto millis = TakeDecimal(&text, MaxMillisecond);
    if (!millis || !text.empty()) return std::nullopt;
    // "01:02:03:004" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    return ((*hours * MinutesPerHour + *minutes) * SecondsPerMinute + *seconds) * MillisPerSecond + *millis;
}

// "[+|-]HH:MM:SS:mmm".
std::optional<std::int64_t> ParseSignedClock(std::string_view text) {
    text = TrimAsciiSpace(text);
    std::int64_t sign = 1;
    // Blanks after the sign are allowed because ParseClock trims again, so "- 00:00:01:500" gives
    // -1500.
    if (TakeChar(&text, '-')) sign = -1;
    else TakeChar(&text, '+');
    const auto clock = ParseClock(text);
    if (!clock) return std::nullopt;
    return sign * *clock;
}

// "N" with nothing else, 0..limit.
std::optional<std::int64_t> ParseWholeDecimal(std::string_view text, std::int64_t limit) {
    text = TrimAsciiSpace(text);
    const auto value = TakeDecimal(&text, limit);
    if (!value || !text.empty()) return std::nullopt;
    return value;
}

// What the parser carries from line to line.
struct ParseState {
    VobSubIndex* index = nullptr;
    std::vector<LocatedProblem>* problems = nullptr;
    int lineNumber = 0;
    bool streamOpen = false;       // an id line was taken; entries go to the last stream
    bool streamRejected = false;   // the last id line was bad: its entries are dropped quietly
    // Delay lines add up and are cleared only by an id line, so each entry copies the sum in force
    // when its timestamp line is read.
    std::int64_t delay = 0;        // sum of the delay lines of the current stream
    // Set by a spare comment and cleared by an id line or by the next entry taken, which receives
    // it.
    std::uint32_t pendingSpare = 0;

    void Problem(std::string text) const {
        if (problems != nullptr) problems->push_back(LineProblem(lineNumber, std::move(text)));
    }
};

// The width is the text before the first lowercase 'x' and the height the rest, each 0..4096; a
// failed line leaves any earlier size in place.
void TakeSize(ParseState* state, std::string_view value) {
    const std::size_t x = value.find('x');
    const auto width = ParseWholeDecimal(value.substr(0, x), MaxFrameSide);
    const auto height =
        x == std::string_view::npos ? std::nullopt : ParseWholeDecimal(value.substr(x + 1), MaxFrameSide);
    if (!width || !height) return state->Problem("size not understood");
    state->index->width = static_cast<int>(*width);
    state->index->height = static_cast<int>(*height);
}

void TakePalette(ParseState* state, std::string_view value) {
    // ParseVobSubPalette writes only on full success, so a bad line keeps an earlier palette and
    // its flag.
    if (!ParseVobSubPalette(value, &state->index->palette)) return state->Problem("palette not understood");
    state->index->hasPalette = true;
}

void TakeLangIndex(ParseState* state, std::string_view value) {
    const auto langIndex = ParseWholeDecimal(value, MaxVobSubStreamIndex);
    if (!langIndex) return state->Problem("langidx not understood");
    state->index->langIndex = static_cast<int>(*langIndex);
    state->index->hasLangIndex = true;
}

// "xx, index: N".
void TakeId(ParseState* state, std::string_view value) {
    // The state is reset before parsing, so even a bad id line ends the previous stream; marked
    // rejected, the timestamp lines after it are then dropped without a problem each.
    state->streamOpen = false;
    state->streamRejected = true;
    state->delay = 0;
    state->pendingSpare = 0;
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return state->Problem("id line not understood");
    std::string_view rest = TrimAsciiSpace(value.substr(comma + 1));
    if (!StartsWithIgnoringAsciiCase(rest, "index:")) return state->Problem("id line not understood");
    // Six is the length of "index:"; "en, index: 0" gives id "en" and index 0.
    const auto number = ParseWholeDecimal(rest.substr(6), MaxVobSubStreamIndex);
    if (!number) return state->Problem("stream index not understood (0 to 31)");
    VobSubIndexStream stream;
    stream.id = std::string(TrimAsciiSpace(value.substr(0, comma)));
    stream.index = static_cast<int>(*number);
    state->index->streams.push_back(std::move(stream));
    // A stream is open only after push_back, which keeps streams.back() in TakeTimestamp valid.
    state->streamOpen = true;
    state->streamRejected = false;
}

// "HH:MM:SS:mmm, filepos: XXXXXXXXX".
void TakeTimestamp(ParseState* state, std::string_view value) {
    if (!state->streamOpen) {
        // Lines after a rejected id line are covered by that line's problem; only timestamps
        // before any id line are reported.
        if (!state->streamRejected) state->Problem("timestamp before any id line");
        return;
    }
    const std::size_t comma = value.find(',');
    const auto time = ParseClock(value.substr(0, comma));
    std::string_view rest = comma == std::string_view::npos ? std::string_view() : TrimAsciiSpace(value.substr(comma + 1));
    const bool hasFilepos = StartsWithIgnoringAsciiCase(rest, "filepos:");
    // Eight is the length of "filepos:"; a line without a comma has an empty rest and so fails
    // here.
    const auto filepos = hasFilepos ? WholeHex(TrimAsciiSpace(rest.substr(8)), 16) : std::nullopt;
    if (!time || !filepos) return state->Problem("timestamp line not understood");
    VobSubIndexEntry entry;
    // The time is stored as written and the delay beside it; nothing here adds them.
    entry.timestamp = *time;
    entry.delay = state->delay;
    entry.filePosition = *filepos;
    entry.spare = state->pendingSpare;
    entry.lineNumber = state->lineNumber;
    state->pendingSpare = 0;
    state->index->streams.back().entries.push_back(entry);
}

void TakeDelay(ParseState* state, std::string_view value) {
    // Delays may be negative and are summed even with no stream open, but the next id line zeroes
    // the sum.
    const auto delay = ParseSignedClock(value);
    if (!delay) return state->Problem("delay not understood");
    state->delay += *delay;
}

// "# spare: 01 02 03 04": the bytes as they stood in the ".sup" block.
void TakeComment(ParseState* state, std::string_view line) {
    // Other comments are ignored. "# spare: 01 02 03 04" gives 0x04030201; each value is taken
    // from the next two characters and must be followed by a blank or the end.
    if (!StartsWithIgnoringAsciiCase(line, SpareComment)) return;
    std::string_view rest = TrimAsciiSpace(line.substr(SpareComment.size()));
    std::uint32_t spare = 0;
    for (std::size_t i = 0; i < SpareByteCount; ++i) {
        const auto byte = WholeHex(rest.substr(0, 2), 2);
        if (!byte || (rest.size() > 2 && rest[2] != ' ')) return;
        spare |= static_cast<std::uint32_t>(*byte) << (8 * i);
        rest = TrimAsciiSpace(rest.substr(std::min<std::size_t>(rest.size(), 2)));
    }
    // Fewer than four values, or any text after the fourth, leaves the pending bytes as they were.
    if (rest.empty()) state->pendingSpare = spare;
}

void TakeLine(ParseState* state, std::string_view line) {
    line = TrimAsciiSpace(line);
    if (line.empty()) return;
    if (line.front() == '#') return TakeComment(state, line);
    // The key ends at the first colon, so a timestamp's clock keeps its own colons inside the
    // value; keys match ignoring ASCII case.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return state->Problem("line not understood");
    const std::string_view key = TrimAsciiSpace(line.substr(0, colon));
    const std::string_view value = TrimAsciiSpace(line.substr(colon + 1));
    if (EqualsIgnoringAsciiCase(key, "size")) return TakeSize(state, value);
    if (EqualsIgnoringAsciiCase(key, "palette")) return TakePalette(state, value);
    if (EqualsIgnoringAsciiCase(key, "langidx")) return TakeLangIndex(state, value);
    if (EqualsIgnoringAsciiCase(key, "id")) return TakeId(state, value);
    if (EqualsIgnoringAsciiCase(key, "timestamp")) return TakeTimestamp(state, value);
    if (EqualsIgnoringAsciiCase(key, "delay")) return TakeDelay(state, value);
    // Other keys (org, scale, alpha, smooth, fade, align, custom colours,
    // forced subs, ...) describe how a player shows the stream.
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) text.remove_prefix(ByteOrderMark.size());
    return text;
}

// Hours are not capped and take at least two digits: 3723004 gives "01:02:03:004".
std::string FormatClock(std::int64_t millis) {
    const std::int64_t ms = millis % MillisPerSecond;
    const std::int64_t seconds = millis / MillisPerSecond % SecondsPerMinute;
    const std::int64_t minutes = millis / (MillisPerSecond * SecondsPerMinute) % MinutesPerHour;
    const std::int64_t hours = millis / (MillisPerSecond * SecondsPerMinute * MinutesPerHour);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(ms));
    return text;
}

}  // namespace

bool LooksLikeVobSubIndex(std::span<const std::uint8_t> head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    return WithoutByteOrderMark(text).substr(0, FirstLinePrefix.size()) == FirstLinePrefix;
}

bool ParseVobSubIndex(std::string_view text, VobSubIndex* index, std::vector<LocatedProblem>* problems) {
    if (index == nullptr) return false;
    text = WithoutByteOrderMark(text);
    // The index is cleared only after the first line passes, so a false result leaves it
    // untouched.
    if (text.substr(0, FirstLinePrefix.size()) != FirstLinePrefix) return false;
    *index = VobSubIndex{};
    ParseState state;
    state.index = index;
    state.problems = problems;
    while (!text.empty()) {
        // Lines end at '\n'; a last line without one is still taken, and a final '\n' adds no
        // empty line.
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++state.lineNumber;
        if (state.lineNumber > 1) TakeLine(&state, line);
    }
    return true;
}

std::string FormatVobSubPalette(const VobSubPalette& palette, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char colour[8];
        // Each colour is masked to 24 bits and written as six lowercase digits, the form
        // ParseVobSubPalette requires.
        std::snprintf(colour, sizeof colour, "%06x", palette[i] & MaxColour);
        if (i > 0) text += separator;
        text += colour;
    }
    return text;
}

bool ParseVobSubPalette(std::string_view text, VobSubPalette* palette) {
    // Colours go to a local array so `palette` is written only when all sixteen are read; a null
    // `palette` makes the call a check.
    VobSubPalette colours{};
    for (std::size_t i = 0; i < VobSubPaletteSize; ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i + 1 == VobSubPaletteSize;
        // Exactly fifteen commas are needed: with fifteen values the fifteenth finds no comma
        // after it, with seventeen the sixteenth still finds one.
        if (last != (comma == std::string_view::npos)) return false;
        const auto colour = WholeHex(TrimAsciiSpace(text.substr(0, comma)), 6);
        // Exactly six digits are required, so "fff" is refused.
        if (!colour || TrimAsciiSpace(text.substr(0, comma)).size() != 6) return false;
        colours[i] = static_cast<std::uint32_t>(*colour);
        text.remove_prefix(last ? text.size() : comma + 1);
    }
    if (palette != nullptr) *palette = colours;
    return true;
}

std::string FormatVobSubIndex(const VobSubIndex& index) {
    std::string text;
    text += VobSubIndexFirstLine;
    text += "\r\n";
    // Size, palette and langidx are written even when absent, as "0x0", zeros and 0.
    text += "size: " + std::to_string(index.width) + "x" + std::to_string(index.height) + "\r\n";
    text += "palette: " + FormatVobSubPalette(index.palette, ", ") + "\r\n";
    text += "langidx: " + std::to_string(index.langIndex) + "\r\n";
    for (const VobSubIndexStream& stream : index.streams) {
        text += "\r\nid: " + stream.id + ", index: " + std::to_string(stream.index) + "\r\n";
        for (const VobSubIndexEntry& entry : stream.entries) {
            // Written lowest byte first, the order TakeComment reads back; a zero spare writes no
            // comment and reads back as zero.
            if (entry.spare != 0) {
                char comment[40];
                std::snprintf(comment, sizeof comment, "%.*s %02x %02x %02x %02x\r\n",
                              static_cast<int>(SpareComment.size()), SpareComment.data(), entry.spare & 0xFF,
                              entry.spare >> 8 & 0xFF, entry.spare >> 16 & 0xFF, entry.spare >> 24);
                text += comment;
            }
            char position[32];
            std::snprintf(position, sizeof position, "%0*llx", FileposDigits,
                          static_cast<unsigned long long>(entry.filePosition));
            text += "timestamp: " + FormatClock(entry.timestamp) + ", filepos: " + position + "\r\n";
        }
    }
    return text;
}

}  // namespace ostrel
