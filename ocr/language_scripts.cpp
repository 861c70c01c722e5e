// SPDX-License-Identifier: GPL-3.0-or-later
// The scripts of the engine's languages and of letters.
#include "ocr/language_scripts.h"

#include <algorithm>
#include <string_view>

#include "platform/code_page.h"

namespace ostrel::ocr {
namespace {

// Put first in its script's group by LanguagesByScript, so English is the first language of the
// Latin group whenever it is installed.
constexpr char EnglishCode[] = "eng";
// Joins several engine codes into one ("heb+eng"); ScriptOfLanguage cuts at it so only the first
// language decides the script.
constexpr char LanguageSeparator = '+';

// One row of NonLatinLanguages: an engine code and the script it is written in.
struct LanguageScript {
    std::string_view code;
    Script script;
};

// The languages with engine data in Debian that are not written in Latin
// letters; every other language is taken for Latin.
constexpr LanguageScript NonLatinLanguages[] = {
    {"rus", Script::Cyrillic}, {"ukr", Script::Cyrillic}, {"bel", Script::Cyrillic}, {"bul", Script::Cyrillic},
    {"mkd", Script::Cyrillic}, {"srp", Script::Cyrillic}, {"kaz", Script::Cyrillic}, {"kir", Script::Cyrillic},
    {"mon", Script::Cyrillic}, {"tgk", Script::Cyrillic}, {"tat", Script::Cyrillic},
    {"ell", Script::Greek},    {"grc", Script::Greek},
    {"heb", Script::Hebrew},   {"yid", Script::Hebrew},
    {"ara", Script::Arabic},   {"fas", Script::Arabic},   {"urd", Script::Arabic},   {"pus", Script::Arabic},
    {"uig", Script::Arabic},   {"snd", Script::Arabic},
    {"chi_sim", Script::Han},  {"chi_tra", Script::Han},  {"chi_sim_vert", Script::Han},
    {"chi_tra_vert", Script::Han},
    {"jpn", Script::Japanese}, {"jpn_vert", Script::Japanese},
    {"kor", Script::Korean},   {"kor_vert", Script::Korean},
    {"hin", Script::Other},    {"mar", Script::Other},    {"nep", Script::Other},    {"san", Script::Other},
    {"ben", Script::Other},    {"asm", Script::Other},    {"guj", Script::Other},    {"pan", Script::Other},
    {"tam", Script::Other},    {"tel", Script::Other},    {"kan", Script::Other},    {"mal", Script::Other},
    {"ori", Script::Other},    {"sin", Script::Other},    {"tha", Script::Other},    {"lao", Script::Other},
    {"khm", Script::Other},    {"mya", Script::Other},    {"bod", Script::Other},    {"dzo", Script::Other},
    {"amh", Script::Other},    {"tir", Script::Other},    {"kat", Script::Other},    {"kat_old", Script::Other},
    {"hye", Script::Other},    {"syr", Script::Other},    {"div", Script::Other},    {"iku", Script::Other},
    {"chr", Script::Other},    {"equ", Script::Other},    {"osd", Script::Other},
};

// An inclusive range of code points, both ends counted, and the script its letters belong to.
struct LetterRange {
    char32_t first;
    char32_t last;
    Script script;
};

// The blocks of letters of each script (marks and punctuation inside a
// block count as its letters; they are few beside the letters).
constexpr LetterRange LetterRanges[] = {
    {U'A', U'Z', Script::Latin},          {U'a', U'z', Script::Latin},
    {0x00C0, 0x024F, Script::Latin},      {0x1E00, 0x1EFF, Script::Latin},
    {0x0370, 0x03FF, Script::Greek},      {0x1F00, 0x1FFF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic},
    {0x0590, 0x05FF, Script::Hebrew},     {0xFB1D, 0xFB4F, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},     {0x0750, 0x077F, Script::Arabic},
    {0xFB50, 0xFDFF, Script::Arabic},     {0xFE70, 0xFEFF, Script::Arabic},
    {0x3040, 0x30FF, Script::Japanese},   {0x31F0, 0x31FF, Script::Japanese},
    {0x3400, 0x4DBF, Script::Han},        {0x4E00, 0x9FFF, Script::Han},
    {0xF900, 0xFAFF, Script::Han},        {0x20000, 0x2FA1F, Script::Han},
    {0x1100, 0x11FF, Script::Korean},     {0xAC00, 0xD7AF, Script::Korean},
};

// The stops that end a sentence or a clause, Arabic ones among them.
constexpr char32_t EndStops[] = U".,?!:;\u061F\u060C\u061B\u2026";

// Decodes UTF-8 text to code points so letters can be classified one by one; every other function
// here goes through it to read text.
std::u32string Letters(std::string_view text) {
    std::u32string letters;
    platform::ConvertToUtf32(std::string(text), platform::Utf8CodePage, &letters);
    return letters;
}

// Japanese is written with Han letters beside its own.
bool LetterFits(Script letter, Script script) {
    // A Han letter in a Japanese reading counts as fitting, so kanji do not lower a Japanese fit.
    return letter == script || (script == Script::Japanese && letter == Script::Han);
}

}  // namespace

// Looks up only the code before the first '+': "heb+eng" becomes "heb" and gives Hebrew; any code
// missing from the table, the empty code among them, gives Latin.
Script ScriptOfLanguage(std::string_view code) {
    code = code.substr(0, code.find(LanguageSeparator));
    for (const LanguageScript& entry : NonLatinLanguages) {
        if (entry.code == code) return entry.script;
    }
    return Script::Latin;
}

const char* ScriptName(Script script) {
    switch (script) {
        case Script::Latin: return "Latin";
        case Script::Cyrillic: return "Cyrillic";
        case Script::Greek: return "Greek";
        case Script::Hebrew: return "Hebrew";
        case Script::Arabic: return "Arabic";
        case Script::Han: return "Han";
        case Script::Japanese: return "Japanese";
        case Script::Korean: return "Korean";
        case Script::Other: break;
    }
    return "other";
}

// A linear scan in table order, first matching range wins; U+05D0 gives Hebrew, a digit or space
// gives Other.
Script ScriptOfLetter(char32_t letter) {
    for (const LetterRange& range : LetterRanges) {
        if (letter >= range.first && letter <= range.last) return range.script;
    }
    return Script::Other;
}

// Moves English to the front before grouping, then makes one group per script in order of first
// appearance: {"heb","fra","eng"} becomes {"eng","heb","fra"}, grouped as {{"eng","fra"},{"heb"}}.
std::vector<std::vector<std::string>> LanguagesByScript(const std::vector<std::string>& installed) {
    std::vector<std::string> ordered = installed;
    const auto english = std::find(ordered.begin(), ordered.end(), EnglishCode);
    // Rotating just the one element moves English to the front and keeps the relative order of the
    // others.
    if (english != ordered.end()) std::rotate(ordered.begin(), english, english + 1);
    std::vector<std::vector<std::string>> groups;
    for (const std::string& code : ordered) {
        const Script script = ScriptOfLanguage(code);
        // A group's script is that of its first code; every group is created with one code, so
        // front() always has an element.
        const auto group = std::find_if(groups.begin(), groups.end(), [script](const std::vector<std::string>& g) {
            return ScriptOfLanguage(g.front()) == script;
        });
        if (group == groups.end()) groups.push_back({code});
        else group->push_back(code);
    }
    return groups;
}

// The confidence is averaged over every word, even words without letters, while the share counts
// only letters whose script is known: words of 90 and 80 with 8 of 10 letters fitting give 85 ×
// 0.8 = 68.
double ScriptFit(const std::vector<RecognisedLine>& lines, Script script) {
    std::size_t letters = 0;
    std::size_t fitting = 0;
    double confidence = 0;
    std::size_t words = 0;
    for (const RecognisedLine& line : lines) {
        for (const RecognisedWord& word : line.words) {
            confidence += word.confidence;
            ++words;
            for (char32_t letter : Letters(word.text)) {
                const Script of = ScriptOfLetter(letter);
                if (of == Script::Other) continue;
                ++letters;
                if (LetterFits(of, script)) ++fitting;
            }
        }
    }
    // No classified letters or no words gives 0 rather than a division by zero.
    if (letters == 0 || words == 0) return 0;
    return confidence / static_cast<double>(words) * static_cast<double>(fitting) / static_cast<double>(letters);
}

// Also covers U+3000–303F (CJK stops and brackets) and U+FF00–FF65 (full-width forms), which are
// not in LetterRanges.
bool WrittenWithoutSpaces(char32_t letter) {
    const Script script = ScriptOfLetter(letter);
    // The full-width stops and brackets of Chinese and Japanese text too.
    return script == Script::Han || script == Script::Japanese || (letter >= 0x3000 && letter <= 0x303F) ||
           (letter >= 0xFF00 && letter <= 0xFF65);
}

// Four bytes are enough for the longest UTF-8 code point, so only that prefix is decoded and its
// first code point is returned.
char32_t FirstLetter(std::string_view text) {
    const std::u32string letters = Letters(text.substr(0, 4));
    return letters.empty() ? 0 : letters.front();
}

// Steps back at most four bytes and stops at the first byte that is not a continuation byte
// (10xxxxxx): for "é" (C3 A9) it passes A9 and stops on C3, then decodes from there.
char32_t LastLetter(std::string_view text) {
    std::size_t start = text.size();
    // Back over continuation bytes to the start of the last code point.
    while (start > 0 && text.size() - start < 4) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    const std::u32string letters = Letters(text.substr(start));
    return letters.empty() ? 0 : letters.back();
}

namespace {

// Works only on lines whose classified letters are more than half Hebrew or Arabic: 5 of 10 leaves
// the line alone, 6 of 10 moves the stops.
void KeepRightToLeftMarksAtTheEnd(RecognisedLine* line) {
    if (line->words.empty()) return;
    std::size_t rightToLeft = 0;
    std::size_t letters = 0;
    for (const RecognisedWord& word : line->words) {
        for (char32_t letter : Letters(word.text)) {
            const Script script = ScriptOfLetter(letter);
            if (script == Script::Other) continue;
            ++letters;
            if (script == Script::Hebrew || script == Script::Arabic) ++rightToLeft;
        }
    }
    if (2 * rightToLeft <= letters) return;
    const std::u32string first = Letters(line->words.front().text);
    const std::u32string last = Letters(line->words.back().text);
    const auto isStop = [](char32_t c) { return std::u32string_view(EndStops).find(c) != std::u32string_view::npos; };
    // Counts the stops that open the first word; nothing is moved when there are none or the last
    // word already ends with one.
    std::size_t stops = 0;
    while (stops < first.size() && isStop(first[stops])) ++stops;
    if (stops == 0 || (!last.empty() && isStop(last.back()))) return;
    // The stops in the order they are read: the leftmost is read last.
    const std::u32string moved(first.rbegin() + static_cast<std::ptrdiff_t>(first.size() - stops), first.rend());
    // The front word is trimmed before the back word is appended to, so a one-word line keeps its
    // letters and gains the stops at its end.
    line->words.front().text = platform::Utf32ToUtf8(first.substr(stops));
    line->words.back().text += platform::Utf32ToUtf8(moved);
    // A first word made only of stops is left empty and is dropped; this only happens with two or
    // more words, since a one-word line of stops alone already ends with a stop and returned
    // earlier.
    if (line->words.front().text.empty()) line->words.erase(line->words.begin());
}

// ASCII marks and the full-width ones Chinese and Japanese text is written with.
constexpr std::pair<char32_t, char32_t> FullWidthMarks[] = {
    {U'?', 0xFF1F}, {U'!', 0xFF01}, {U',', 0xFF0C}, {U':', 0xFF1A}, {U';', 0xFF1B}, {U'(', 0xFF08}, {U')', 0xFF09},
};

// Swaps each ASCII mark of FullWidthMarks for its full-width form and leaves every other code
// point as it is.
std::u32string FullWidth(std::u32string text) {
    for (char32_t& c : text) {
        for (const auto& [ascii, full] : FullWidthMarks) {
            if (c == ascii) c = full;
        }
    }
    return text;
}

}  // namespace

// Latin, Cyrillic, Korean and Other lines are left unchanged.
void FixMarksOfScript(Script script, RecognisedLine* line) {
    if (script == Script::Hebrew || script == Script::Arabic) {
        KeepRightToLeftMarksAtTheEnd(line);
    } else if (script == Script::Greek) {
        for (RecognisedWord& word : line->words) {
            // The micro sign U+00B5 takes two UTF-8 bytes, hence the replace of 2 bytes, and so
            // does mu U+03BC, so each replacement keeps the string the same length.
            for (std::size_t at; (at = word.text.find("\u00b5")) != std::string::npos;)
                word.text.replace(at, 2, "\u03bc");
        }
    } else if (script == Script::Han || script == Script::Japanese) {
        // Each word of marks alone, or marks that end a word of letters.
        for (RecognisedWord& word : line->words) {
            // Finds the run of ASCII marks at the end of the word, working on code points so that
            // multibyte letters are never split.
            std::u32string letters = Letters(word.text);
            std::size_t end = letters.size();
            while (end > 0 && std::any_of(std::begin(FullWidthMarks), std::end(FullWidthMarks),
                                          [&](const auto& mark) { return mark.first == letters[end - 1]; }))
                --end;
            // Skips words without trailing marks and words whose marks follow a letter written
            // with spaces ("OK?" stays); a word of marks alone (end 0) is converted, as is "你好?",
            // which becomes "你好？".
            if (end == letters.size() || (end > 0 && !WrittenWithoutSpaces(letters[end - 1]))) continue;
            word.text = platform::Utf32ToUtf8(letters.substr(0, end) + FullWidth(letters.substr(end)));
        }
    }
}

// No gap only when both neighbours are Han, Japanese or CJK punctuation: "你好" before "？" gets "",
// while Latin on either side gets a space.
const char* WordGap(std::string_view before, std::string_view after) {
    return WrittenWithoutSpaces(LastLetter(before)) && WrittenWithoutSpaces(FirstLetter(after)) ? "" : " ";
}

}  // namespace ostrel::ocr
