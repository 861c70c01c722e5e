// SPDX-License-Identifier: GPL-3.0-or-later
// Character error rates and italic marking of recognised subtitles.
#include "tools/text_score.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ostrel::score {
namespace {

// Put in place of every byte that cannot begin a complete UTF-8 sequence, so DecodeUtf8 never
// stops early and one bad byte costs one character in the edit distance.
constexpr char32_t Replacement = 0xFFFD;

// The lead byte alone sets how many continuation bytes follow. A stray continuation byte (0x80 to
// 0xBF), or a sequence running past the end, yields one Replacement and moves on by one byte, so
// decoding resumes at the next byte.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
            out += Replacement;
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits (5, 4 or 3 for one, two or three extra
        // bytes). For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Both the normalised text and the word texts pass through here, so curly and straight quotes of
// either kind compare equal.
char32_t CommonQuote(char32_t c) {
    switch (c) {
        case U'\u2018': case U'\u2019': case U'\u201A': case U'\u201B': case U'\u2032': return U'\'';
        case U'\u201C': case U'\u201D': case U'\u201E': case U'\u201F': case U'\u2033': return U'"';
        default: return c;
    }
}

// A space goes after every line, but NormaliseForScore only writes a space before a following
// character. So lines "Hi" and "there" become "Hi there", with no trailing space.
std::u32string JoinedEntry(const ScoredEntry& entry) {
    std::string text;
    for (const ScoredLine& line : entry) text += line.text + " ";
    return NormaliseForScore(text);
}

// Drops a CR before each LF so CRLF text splits like LF text. A last line without a newline is
// kept, and a final newline adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// With start position 0, rfind can only match at the very start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Passing each byte as unsigned char keeps bytes above 0x7F valid arguments to toupper.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A line is italic when every word of it with letters is.
ScoredLine TaggedLine(const std::string& text) {
    // A line of marks alone, or an empty line, is not italic, because anyLetters is false. Words
    // without letters never block allItalic.
    const std::vector<StyledWord> words = StyledWordsOf(text);
    const bool anyLetters = std::any_of(words.begin(), words.end(), [](const StyledWord& w) { return w.letters; });
    const bool allItalic = std::all_of(words.begin(), words.end(),
                                       [](const StyledWord& w) { return !w.letters || w.italic; });
    return {text, anyLetters && allItalic};
}

}  // namespace

// Text from '<' or '{' up to the first matching '>' or '}' is dropped. An unclosed tag drops the
// rest of the text. A whitespace run becomes one space only between two kept characters, so "
// <i>Hello</i>\n world " gives "Hello world".
std::u32string NormaliseForScore(const std::string& utf8) {
    const std::u32string text = DecodeUtf8(utf8);
    std::u32string out;
    char32_t closing = 0;
    bool spacePending = false;
    for (char32_t c : text) {
        if (closing != 0) {
            if (c == closing) closing = 0;
            continue;
        }
        if (c == U'<') { closing = U'>'; continue; }
        if (c == U'{') { closing = U'}'; continue; }
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u00A0') {
            // Whitespace before the first kept character sets nothing, so no leading space is ever
            // written.
            spacePending = !out.empty();
            continue;
        }
        if (spacePending) out += U' ';
        spacePending = false;
        out += CommonQuote(c);
    }
    return out;
}

// Keeps one row of the dynamic-programming table: row[j] is the distance between the first i code
// points of a and the first j of b. diagonal holds the previous row's row[j-1] before it is
// overwritten. "cat" against "cut" gives 1.
std::size_t EditDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The candidates are deletion (the cell above), insertion (the cell to the left) and a
            // substitution or match (the diagonal).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// characters counts the reference's normalised code points, so an empty reference gives 0 and
// Rate() gives 0. When the counts differ, pairing by index would misalign every entry after a
// missing or split one. The streams are instead joined with a space after each entry and compared
// as one text.
ErrorTally ScoreEntries(const std::vector<ScoredEntry>& reference, const std::vector<ScoredEntry>& recognised) {
    ErrorTally tally;
    if (reference.size() == recognised.size()) {
        for (std::size_t i = 0; i < reference.size(); ++i) {
            const std::u32string expected = JoinedEntry(reference[i]);
            tally.characters += expected.size();
            tally.errors += EditDistance(expected, JoinedEntry(recognised[i]));
        }
        return tally;
    }
    std::u32string expected;
    std::u32string found;
    for (const ScoredEntry& entry : reference) expected += JoinedEntry(entry) + U" ";
    for (const ScoredEntry& entry : recognised) found += JoinedEntry(entry) + U" ";
    // Here each entry's separating space counts as a reference character, unlike in the paired
    // branch.
    tally.characters = expected.size();
    tally.errors = EditDistance(expected, found);
    return tally;
}

// Entries pair by index. Reference entries with no recognised partner, or with a different line
// count, are unmatched and add no lines. Extra recognised entries are ignored.
ItalicTally ScoreItalics(const std::vector<ScoredEntry>& reference, const std::vector<ScoredEntry>& recognised) {
    ItalicTally tally;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (i >= recognised.size() || recognised[i].size() != reference[i].size()) {
            ++tally.unmatchedEntries;
            continue;
        }
        for (std::size_t k = 0; k < reference[i].size(); ++k) {
            const bool marked = recognised[i][k].italic;
            if (reference[i][k].italic) {
                ++tally.italicLines;
                tally.italicMarked += marked ? 1 : 0;
            } else {
                ++tally.uprightLines;
                tally.uprightMarked += marked ? 1 : 0;
            }
        }
    }
    return tally;
}

// An entry opens at a time line ("-->") only while no entry is open, so the number line before it
// is skipped. A blank line closes the entry. Lines before the first time line are ignored, and a
// "-->" inside an entry's text stays text.
std::vector<ScoredEntry> SubRipEntriesForScore(const std::string& text) {
    std::vector<ScoredEntry> entries;
    bool inText = false;
    for (const std::string& line : SplitLines(text)) {
        if (line.find("-->") != std::string::npos && !inText) {
            entries.emplace_back();
            inText = true;
        } else if (line.empty()) {
            inText = false;
        } else if (inText) {
            entries.back().push_back(TaggedLine(line));
        }
    }
    return entries;
}

// Lines starting with ';' are skipped. Any other line not starting with '{' is a command, and only
// FONTSTYLE changes the italic state, which lasts for every later subtitle. The text after the
// second '}' splits at each '|', so "{10}{20}Hi|there" gives lines "Hi" and "there", and a
// trailing '|' gives an empty last line.
std::vector<ScoredEntry> SourceEntriesForScore(const std::string& text) {
    std::vector<ScoredEntry> entries;
    bool italic = false;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] != '{') {
            const std::string command = Upper(line);
            // Matching is case-insensitive. A FontStyle command without ITALIC resets later
            // subtitles to upright.
            if (StartsWith(command, "FONTSTYLE")) italic = command.find("ITALIC") != std::string::npos;
            continue;
        }
        // If there is no '}' at all, npos + 1 wraps to 0 and the second search also fails, so the
        // line is skipped.
        const std::size_t second = line.find('}', line.find('}') + 1);
        if (second == std::string::npos) continue;
        ScoredEntry entry;
        std::string rest = line.substr(second + 1);
        std::size_t start = 0;
        for (std::size_t bar = rest.find('|'); ; bar = rest.find('|', start)) {
            entry.push_back({rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start), italic});
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        entries.push_back(entry);
    }
    return entries;
}

// Only <i>, </i>, {\i1} and {\i0} change the italic state; other tags are skipped. Words split at
// whitespace only, so "<i>Hel</i>lo" is one word. An unclosed tag ends the scan.
std::vector<StyledWord> StyledWordsOf(const std::string& utf8) {
    const std::u32string text = DecodeUtf8(utf8);
    std::vector<StyledWord> words;
    bool italic = false;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'<' || c == U'{') {
            const std::size_t close = text.find(c == U'<' ? U'>' : U'}', i);
            if (close == std::u32string::npos) break;
            std::u32string tag = text.substr(i + 1, close - i - 1);
            // Only ASCII code points are passed to tolower, which needs values in the unsigned
            // char range.
            for (char32_t& t : tag) t = t < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(t))) : t;
            if (tag == U"i" || tag == U"\\i1") italic = true;
            if (tag == U"/i" || tag == U"\\i0") italic = false;
            i = close;
            continue;
        }
        if (c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\r' || c == U'\n') {
            inWord = false;
            continue;
        }
        if (!inWord) words.emplace_back();
        inWord = true;
        StyledWord& word = words.back();
        word.text += CommonQuote(c);
        // Latin-1 signs and the general punctuation block are marks too.
        const bool mark = (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F);
        // Non-ASCII code points outside the two mark ranges count as letters, so "é" or a CJK
        // character makes a word count.
        const bool letter = c < 0x80 ? std::isalnum(static_cast<int>(c)) != 0 : !mark;
        // A word's style comes from its first letter or digit, so a leading quote before "<i>"
        // does not decide it.
        if (letter && !word.letters) word.italic = italic;
        word.letters = word.letters || letter;
    }
    return words;
}

// Words of all an entry's lines are joined and paired by position. A missing recognised entry
// yields no words, so it is unmatched unless the reference entry has none either. Only words with
// letters on the reference side are counted.
ItalicWordTally ScoreItalicWords(const std::vector<ScoredEntry>& reference,
                                 const std::vector<ScoredEntry>& recognised) {
    ItalicWordTally tally;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        std::vector<StyledWord> expected;
        std::vector<StyledWord> found;
        for (const ScoredLine& line : reference[i]) {
            std::vector<StyledWord> words = StyledWordsOf(line.text);
            // A line in italics by a style command holds no tags.
            if (line.italic) {
                for (StyledWord& word : words) word.italic = true;
            }
            expected.insert(expected.end(), words.begin(), words.end());
        }
        if (i < recognised.size()) {
            for (const ScoredLine& line : recognised[i]) {
                const std::vector<StyledWord> words = StyledWordsOf(line.text);
                found.insert(found.end(), words.begin(), words.end());
            }
        }
        if (found.size() != expected.size()) {
            ++tally.unmatchedEntries;
            continue;
        }
        for (std::size_t k = 0; k < expected.size(); ++k) {
            if (!expected[k].letters) continue;
            if (expected[k].italic) {
                ++tally.italicWords;
                tally.italicMarked += found[k].italic ? 1 : 0;
            } else {
                ++tally.uprightWords;
                tally.uprightMarked += found[k].italic ? 1 : 0;
            }
        }
    }
    return tally;
}

}  // namespace ostrel::score
