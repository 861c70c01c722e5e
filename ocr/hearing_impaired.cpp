// SPDX-License-Identifier: GPL-3.0-or-later
// Taking sound descriptions and speaker labels out of entries. The lines
// are looked at as characters, each remembering the styled run it came
// from, so that what stays keeps its italics.
#include "ocr/hearing_impaired.h"

#include <algorithm>

#include "platform/code_page.h"

namespace ostrel::ocr {
namespace {

constexpr char32_t Note = U'\u266A';        // ♪
constexpr char32_t Notes = U'\u266B';       // ♫
constexpr char32_t EnDash = U'\u2013';
constexpr char32_t EmDash = U'\u2014';
constexpr char32_t RightQuote = U'\u2019';  // the apostrophe of O’BRIEN
constexpr std::size_t LongestLabel = 40;    // characters before the colon

struct Character {
    char32_t c;
    std::size_t run;    // the run of the line it came from
    bool kept = true;
};

using Line = std::vector<Character>;

bool IsUpperLetter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return true;
    if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
    if (c >= 0x100 && c <= 0x137) return c % 2 == 0;
    if (c >= 0x139 && c <= 0x148) return c % 2 == 1;
    if (c >= 0x14A && c <= 0x177) return c % 2 == 0;
    if (c >= 0x391 && c <= 0x3A9) return true;
    return c >= 0x400 && c <= 0x42F;
}

bool IsLowerLetter(char32_t c) {
    if (c >= U'a' && c <= U'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) return !IsUpperLetter(c);
    if (c >= 0x3AC && c <= 0x3CE) return true;
    return c >= 0x430 && c <= 0x45F;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }
bool IsDash(char32_t c) { return c == U'-' || c == EnDash || c == EmDash; }
bool IsLyric(const Line& line) {
    return std::any_of(line.begin(), line.end(), [](const Character& ch) { return ch.c == Note || ch.c == Notes; });
}

// A character a speaker's name may hold besides capitals.
bool IsLabelMark(char32_t c) {
    return IsSpace(c) || (c >= U'0' && c <= U'9') || c == U'.' || c == U'\'' || c == RightQuote || c == U'-' ||
           c == U'&' || c == U'#';
}

char32_t CloserOf(char32_t c) { return c == U'[' ? U']' : c == U'(' ? U')' : 0; }

// Where `closer` stands in `line` from `from` on, or npos.
std::size_t FindCloser(const Line& line, std::size_t from, char32_t closer) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i].c == closer) return i;
    }
    return std::string::npos;
}

// Sound descriptions, within a line or from one line to a later one.
void DropDescriptions(std::vector<Line>* lines, const std::vector<bool>& lyric) {
    char32_t open = 0;  // the closer awaited from an earlier line
    for (std::size_t l = 0; l < lines->size(); ++l) {
        if (lyric[l]) continue;
        Line& line = (*lines)[l];
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (open != 0) {
                line[i].kept = false;
                if (line[i].c == open) open = 0;
                continue;
            }
            const char32_t closer = CloserOf(line[i].c);
            if (closer == 0) continue;
            std::size_t end = FindCloser(line, i + 1, closer);
            if (end == std::string::npos) {
                // Closed on a later line: up to the end of this one.
                bool later = false;
                for (std::size_t m = l + 1; m < lines->size() && !later; ++m)
                    later = !lyric[m] && FindCloser((*lines)[m], 0, closer) != std::string::npos;
                if (!later) continue;
                open = closer;
                end = line.size() - 1;
            }
            for (std::size_t k = i; k <= end; ++k) line[k].kept = false;
            i = end;
        }
    }
}

// The speaker's label at the start of the line (after a dialogue dash).
void DropLabel(Line* line) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < line->size(); ++i) {
        if ((*line)[i].kept) kept.push_back(i);
    }
    std::size_t at = 0;
    while (at < kept.size() && IsSpace((*line)[kept[at]].c)) ++at;
    if (at < kept.size() && IsDash((*line)[kept[at]].c)) {
        ++at;
        while (at < kept.size() && IsSpace((*line)[kept[at]].c)) ++at;
    }
    const std::size_t start = at;
    if (start >= kept.size() || !IsUpperLetter((*line)[kept[start]].c)) return;
    while (at < kept.size() && at - start <= LongestLabel &&
           (IsUpperLetter((*line)[kept[at]].c) || IsLabelMark((*line)[kept[at]].c)))
        ++at;
    if (at >= kept.size() || (*line)[kept[at]].c != U':' || at - start > LongestLabel) return;
    if (IsLowerLetter((*line)[kept[at - 1]].c)) return;
    std::size_t end = at + 1;  // past the colon
    if (end < kept.size() && !IsSpace((*line)[kept[end]].c)) return;  // "A:1" is no label
    while (end < kept.size() && IsSpace((*line)[kept[end]].c)) ++end;
    for (std::size_t k = start; k < end; ++k) (*line)[kept[k]].kept = false;
}

// A line something was taken from: no spaces at its ends, none doubled,
// none left before a stop where the text before it was taken.
void TidyLine(Line* line) {
    bool anyTaken = false;
    Character* lastKept = nullptr;
    bool takenSince = false;
    for (Character& ch : *line) {
        if (!ch.kept) {
            anyTaken = true;
            takenSince = true;
            continue;
        }
        const bool stop = ch.c == U'.' || ch.c == U',' || ch.c == U'!' || ch.c == U'?' || ch.c == U';' || ch.c == U':';
        if (lastKept != nullptr && IsSpace(lastKept->c) && (IsSpace(ch.c) || (stop && takenSince))) lastKept->kept = false;
        if (lastKept == nullptr && IsSpace(ch.c)) {
            ch.kept = false;
            continue;
        }
        // The doubled space just dropped leaves the character before it as
        // the last kept one only when it is not a space either.
        lastKept = &ch;
        takenSince = false;
    }
    if (!anyTaken) return;
    for (auto ch = line->rbegin(); ch != line->rend() && (!ch->kept || IsSpace(ch->c)); ++ch) ch->kept = false;
}

bool IsEmptyLine(const Line& line) {
    return std::all_of(line.begin(), line.end(),
                       [](const Character& ch) { return !ch.kept || IsSpace(ch.c) || IsDash(ch.c); });
}

bool AnyTaken(const Line& line) {
    return std::any_of(line.begin(), line.end(), [](const Character& ch) { return !ch.kept; });
}

}  // namespace

bool DropHearingImpaired(SubRipEntry* entry) {
    std::vector<Line> lines;
    for (const StyledLine& styled : entry->lines) {
        Line line;
        for (std::size_t r = 0; r < styled.runs.size(); ++r) {
            std::u32string characters;
            platform::ConvertToUtf32(styled.runs[r].text, platform::Utf8CodePage, &characters);
            for (const char32_t c : characters) line.push_back({c, r});
        }
        lines.push_back(std::move(line));
    }
    std::vector<bool> lyric;
    for (const Line& line : lines) lyric.push_back(IsLyric(line));
    DropDescriptions(&lines, lyric);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (!lyric[l]) DropLabel(&lines[l]);
    }
    std::vector<StyledLine> kept;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (!AnyTaken(lines[l])) {
            kept.push_back(entry->lines[l]);
            continue;
        }
        TidyLine(&lines[l]);
        if (IsEmptyLine(lines[l])) continue;
        StyledLine styled;
        for (const Character& ch : lines[l]) {
            if (ch.kept) AppendRun(&styled, platform::Utf32ToUtf8(std::u32string(1, ch.c)), entry->lines[l].runs[ch.run].style);
        }
        kept.push_back(std::move(styled));
    }
    entry->lines = std::move(kept);
    return !entry->lines.empty();
}

std::vector<std::string> DropHearingImpairedLines(const std::vector<std::string>& lines) {
    SubRipEntry entry;
    for (const std::string& line : lines) {
        StyledLine styled;
        AppendRun(&styled, line, TextStyle{});
        entry.lines.push_back(styled);
    }
    DropHearingImpaired(&entry);
    std::vector<std::string> out;
    for (const StyledLine& line : entry.lines) out.push_back(PlainText(line));
    return out;
}

}  // namespace ostrel::ocr
