// SPDX-License-Identifier: GPL-3.0-or-later
// The SubRip reader: decoding, entries, tags and the order of entries.
#include "subrip/subrip_reader.h"

#include <algorithm>
#include <array>

#include "platform/ascii_text.h"
#include "platform/code_page.h"

namespace ostrel {
namespace {

constexpr std::string_view Arrow = "-->";
constexpr std::array<unsigned char, 3> Utf8Mark = {0xEF, 0xBB, 0xBF};
constexpr std::array<unsigned char, 2> Utf16LeMark = {0xFF, 0xFE};
constexpr std::array<unsigned char, 2> Utf16BeMark = {0xFE, 0xFF};

bool IsBlankByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= ' ';
}

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), IsBlankByte);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
    return text;
}

bool IsNumberLine(std::string_view line) {
    line = Trimmed(line);
    return platform::IsAsciiNumber(line);
}

bool HasArrow(std::string_view line) { return line.find(Arrow) != std::string_view::npos; }

bool IsTimeLine(std::string_view line) { return ParseSubRipTimeLine(line, nullptr); }

// A line meant for a time line that may not parse: one with the arrow, or
// one that begins with a digit and holds a short arrow "->".
bool IsTimeLineAttempt(std::string_view line) {
    if (HasArrow(line)) return true;
    line = Trimmed(line);
    return !line.empty() && platform::IsAsciiDigit(line.front()) && line.find("->") != std::string_view::npos;
}

template <std::size_t N>
bool StartsWith(const std::string& bytes, const std::array<unsigned char, N>& mark) {
    return bytes.size() >= N && std::equal(mark.begin(), mark.end(), bytes.begin(),
                                           [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
}

// The lines of the text; LF, CR LF and a lone CR end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Whether line i begins an entry. After a blank line any arrow line is taken
// for a time line (a bad one is reported); inside an entry's text only a
// time line that parses begins the next entry.
bool BeginsEntry(const std::vector<std::string_view>& lines, std::size_t i, bool afterBlank) {
    const auto timeLine = afterBlank ? IsTimeLineAttempt : IsTimeLine;
    if (timeLine(lines[i])) return true;
    return IsNumberLine(lines[i]) && i + 1 < lines.size() && timeLine(lines[i + 1]);
}

// An entry as found, before its text is read.
struct RawEntry {
    std::int32_t line = 0;  // 1-based
    bool timed = false;
    SubRipTiming timing;
    SubRipFault fault = SubRipFault::None;
    std::vector<std::string_view> text;
    std::size_t bytes = 0;
    std::vector<std::int32_t> joinedText;  // lines of text after a blank line that began no entry
};

void AddText(RawEntry* entry, std::string_view line) {
    entry->text.push_back(line);
    entry->bytes += line.size() + 1;
}

// Style switches, counted so that nested tags close properly.
struct StyleCounts {
    int italic = 0;
    int bold = 0;
    int underline = 0;
    int strikeOut = 0;

    TextStyle Style() const { return {italic > 0, bold > 0, underline > 0, strikeOut > 0}; }
    int* Of(char name) {
        switch (name) {
            case 'i': return &italic;
            case 'b': return &bold;
            case 'u': return &underline;
            case 's': return &strikeOut;
            default: return nullptr;
        }
    }
};

using platform::AsciiLower;
using platform::IsAsciiLetter;
using platform::IsAsciiNumber;

// "<...>" is a tag when it holds a name that begins with a letter, after an
// optional "/"; "a < b" and "<3" stay text.
bool IsTagBody(std::string_view body) {
    if (!body.empty() && body.front() == '/') body.remove_prefix(1);
    return !body.empty() && IsAsciiLetter(body.front()) && body.find('<') == std::string_view::npos;
}

void ApplyTag(std::string_view body, StyleCounts* counts) {
    const bool closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    std::size_t nameLength = 0;
    while (nameLength < body.size() && IsAsciiLetter(body[nameLength])) ++nameLength;
    if (nameLength != 1) return;  // <font ...>, <br> and the like are dropped
    int* count = counts->Of(AsciiLower(body.front()));
    if (count == nullptr) return;
    *count = closing ? std::max(*count - 1, 0) : *count + 1;
}

// An override block "{\an8\i1}": its switches, each after a backslash.
void ApplyOverrides(std::string_view body, StyleCounts* counts, bool* onTop) {
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('\\', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view tag = Trimmed(body.substr(start, end - start));
        if (tag.size() == 3 && AsciiLower(tag[0]) == 'a' && AsciiLower(tag[1]) == 'n' && IsAsciiNumber(tag.substr(2))) {
            if (tag[2] >= '7' && tag[2] <= '9') *onTop = true;
        } else if (tag.size() >= 2 && IsAsciiNumber(tag.substr(1))) {
            if (int* count = counts->Of(AsciiLower(tag[0]))) *count = tag.substr(1) != std::string_view("0") ? 1 : 0;
        }
        start = end + 1;
    }
}

// Drops blanks at both ends of the line, and the runs that become empty.
void TrimStyledLine(StyledLine* line) {
    auto& runs = line->runs;
    while (!runs.empty()) {
        std::string& text = runs.front().text;
        const std::size_t first = std::find_if_not(text.begin(), text.end(), IsBlankByte) - text.begin();
        text.erase(0, first);
        if (!text.empty()) break;
        runs.erase(runs.begin());
    }
    while (!runs.empty()) {
        std::string& text = runs.back().text;
        while (!text.empty() && IsBlankByte(text.back())) text.pop_back();
        if (!text.empty()) break;
        runs.pop_back();
    }
}

StyledLine ParseTextLine(std::string_view line, StyleCounts* counts, bool* onTop) {
    StyledLine styled;
    std::string pending;
    auto flush = [&] {
        AppendRun(&styled, pending, counts->Style());
        pending.clear();
    };
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == '<') {
            const std::size_t close = line.find('>', pos + 1);
            if (close != std::string_view::npos && IsTagBody(line.substr(pos + 1, close - pos - 1))) {
                flush();
                ApplyTag(line.substr(pos + 1, close - pos - 1), counts);
                pos = close + 1;
                continue;
            }
        } else if (c == '{' && pos + 1 < line.size() && line[pos + 1] == '\\') {
            const std::size_t close = line.find('}', pos + 2);
            if (close != std::string_view::npos) {
                flush();
                ApplyOverrides(line.substr(pos + 1, close - pos - 1), counts, onTop);
                pos = close + 1;
                continue;
            }
        }
        pending.push_back(c);
        ++pos;
    }
    flush();
    TrimStyledLine(&styled);
    return styled;
}

bool IsStray(SubRipFault fault) { return fault == SubRipFault::NoTimeLine || fault == SubRipFault::StrayNumber; }

// Cuts the lines into raw entries. Lines before the first entry, and a
// number line after a blank line that no time line follows, become faulty
// items; other text after a blank line stays in the entry above, noted.
std::vector<RawEntry> CutEntries(const std::vector<std::string_view>& lines) {
    std::vector<RawEntry> entries;
    std::size_t blanks = 0;  // blank lines since the last text
    std::size_t i = 0;
    while (i < lines.size()) {
        if (IsBlankLine(lines[i])) {
            ++blanks;
            ++i;
            continue;
        }
        const bool begins = BeginsEntry(lines, i, true);
        if (begins) {
            if (!IsTimeLineAttempt(lines[i])) ++i;  // the number line
            RawEntry entry;
            entry.line = static_cast<std::int32_t>(i + 1);
            entry.timed = ParseSubRipTimeLine(lines[i], &entry.timing);
            if (!entry.timed) entry.fault = SubRipFault::BadTimeLine;
            entries.push_back(std::move(entry));
            ++i;
        } else if (entries.empty() || IsNumberLine(lines[i])) {
            // Lines that begin no entry: reported from their first line,
            // together with any that follow before the next entry.
            const SubRipFault fault = IsNumberLine(lines[i]) ? SubRipFault::StrayNumber : SubRipFault::NoTimeLine;
            if (entries.empty() || !IsStray(entries.back().fault)) {
                RawEntry lost;
                lost.line = static_cast<std::int32_t>(i + 1);
                lost.fault = fault;
                entries.push_back(std::move(lost));
            }
        } else {
            // Text after a blank line with no time line of its own: kept in
            // the entry above, as the file's author most likely meant, and
            // reported with its line.
            for (; blanks > 0; --blanks) AddText(&entries.back(), {});
            if (!IsStray(entries.back().fault))
                entries.back().joinedText.push_back(static_cast<std::int32_t>(i + 1));
        }
        blanks = 0;
        for (; i < lines.size() && !IsBlankLine(lines[i]) && !BeginsEntry(lines, i, false); ++i)
            AddText(&entries.back(), lines[i]);
    }
    return entries;
}

SubRipItem ItemOf(const RawEntry& raw) {
    SubRipItem item;
    item.entry.timingLine = raw.line;
    item.entry.timing = raw.timing;
    item.fault = raw.fault;
    item.joinedText = raw.joinedText;  // also for a faulty entry: the lines are reported with it
    if (item.fault != SubRipFault::None) return item;
    if (raw.bytes > MaxSubRipEntryBytes) {
        item.fault = SubRipFault::TooLong;
        return item;
    }
    ParseEntryText(raw.text, &item.entry);
    const bool anyText = std::any_of(item.entry.lines.begin(), item.entry.lines.end(),
                                     [](const StyledLine& line) { return !line.runs.empty(); });
    if (!anyText) item.fault = SubRipFault::NoText;
    return item;
}

// Marks entries that start before the entry above them, or that are still
// shown when the next one starts.
void MarkOrder(std::vector<SubRipItem>* items) {
    SubRipItem* previous = nullptr;
    for (SubRipItem& item : *items) {
        if (item.fault != SubRipFault::None) continue;
        if (previous != nullptr) {
            if (item.entry.timing.startMs < previous->entry.timing.startMs)
                item.outOfOrder = true;
            else if (item.entry.timing.startMs < previous->entry.timing.endMs)
                previous->overlapsNext = true;
        }
        previous = &item;
    }
}

}  // namespace

std::string SubRipFaultText(SubRipFault fault) {
    switch (fault) {
        case SubRipFault::None: return "";
        case SubRipFault::BadTimeLine: return "time line does not parse";
        case SubRipFault::NoText: return "entry has no text";
        case SubRipFault::TooLong: return "entry longer than " + std::to_string(MaxSubRipEntryBytes) + " bytes";
        case SubRipFault::NoTimeLine: return "text without a time line";
        case SubRipFault::StrayNumber: return "number without a time line";
    }
    return "";
}

std::string DecodeSubRipBytes(const std::string& bytes, int fallbackCodePage) {
    std::string text;
    if (StartsWith(bytes, Utf8Mark)) {
        platform::ConvertToUtf8(bytes.substr(Utf8Mark.size()), platform::Utf8CodePage, &text);
        return text;
    }
    if (StartsWith(bytes, Utf16LeMark) || StartsWith(bytes, Utf16BeMark)) {
        const int codePage = StartsWith(bytes, Utf16LeMark) ? platform::Utf16LeCodePage : platform::Utf16BeCodePage;
        platform::ConvertToUtf8(bytes.substr(Utf16LeMark.size()), codePage, &text);
        return text;
    }
    if (!NeedsFallbackCodePage(bytes)) return bytes;
    platform::ConvertToUtf8(bytes, fallbackCodePage, &text);
    return text;
}

bool NeedsFallbackCodePage(const std::string& bytes) {
    if (StartsWith(bytes, Utf8Mark) || StartsWith(bytes, Utf16LeMark) || StartsWith(bytes, Utf16BeMark)) return false;
    platform::Utf8Scan scan;
    platform::ScanUtf8(&scan, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return scan.invalid || scan.pendingContinuations != 0;
}

std::vector<SubRipItem> ParseSubRip(std::string_view text) {
    const std::vector<RawEntry> raw = CutEntries(SplitLines(text));
    std::vector<SubRipItem> items;
    items.reserve(raw.size());
    for (const RawEntry& entry : raw) items.push_back(ItemOf(entry));
    MarkOrder(&items);
    return items;
}

void ParseEntryText(const std::vector<std::string_view>& lines, SubRipEntry* entry) {
    if (entry == nullptr) return;
    entry->lines.clear();
    entry->onTop = false;
    StyleCounts counts;
    for (const std::string_view line : lines) entry->lines.push_back(ParseTextLine(line, &counts, &entry->onTop));
}

bool LooksLikeSubRip(std::string_view text) {
    if (text.size() >= Utf8Mark.size() && static_cast<unsigned char>(text[0]) == Utf8Mark[0] &&
        static_cast<unsigned char>(text[1]) == Utf8Mark[1] && static_cast<unsigned char>(text[2]) == Utf8Mark[2])
        text.remove_prefix(Utf8Mark.size());
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i])) continue;
        return BeginsEntry(lines, i, false);
    }
    return false;
}

}  // namespace ostrel
