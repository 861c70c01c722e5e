// SPDX-License-Identifier: GPL-3.0-or-later
// Dictionary-checked fixes of look-alike letters and run-together words.
#include "ocr/word_fixes.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ascii_text.h"

namespace ostrel::ocr {
namespace {

constexpr char Bar = '|';
constexpr char CapitalI = 'I';
constexpr char SmallL = 'l';
constexpr char CapitalO = 'O';
constexpr char Zero = '0';
constexpr std::size_t MaxLookAlikes = 4;    // more would try too many spellings
constexpr std::size_t MinRunOnRest = 3;     // letters after a run-on one-letter word
// Marks that stand before or after a word, in UTF-8.
constexpr std::string_view LeadingMarks[] = {"\"", "'", "(", "[", "{", "-", "\u201E", "\u201C", "\u201D", "\u201A",
                                             "\u2018", "\u2019", "\u00AB", "\u00BB", "\u2039", "\u203A", "\u00BF",
                                             "\u00A1", "\u2014", "\u2013"};
constexpr std::string_view TrailingMarks[] = {".", ",", "!", "?", ";", ":", "\"", "'", ")", "]", "}", "-",
                                              "\u201C", "\u201D", "\u2019", "\u2018", "\u00BB", "\u00AB",
                                              "\u203A", "\u2039", "\u2026", "\u2014", "\u2013"};

bool IsLookAlike(char c) { return c == Bar || c == CapitalI || c == SmallL; }

using platform::IsAsciiDigit;
using platform::IsAsciiLower;

// Code points of UTF-8 text.
std::size_t LetterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A small letter begins `text`: ASCII, or any letter beyond it (its case is
// not looked at).
bool BeginsWithSmallLetter(std::string_view text) {
    return !text.empty() && (IsAsciiLower(text[0]) || static_cast<unsigned char>(text[0]) >= 0x80);
}

// The word split into leading marks, its core and trailing marks.
struct WordParts {
    std::string lead;
    std::string core;
    std::string trail;
};

template <std::size_t N>
std::size_t MarkAt(std::string_view text, const std::string_view (&marks)[N], bool atEnd) {
    for (std::string_view mark : marks) {
        if (atEnd ? text.ends_with(mark) : text.starts_with(mark)) return mark.size();
    }
    return 0;
}

WordParts SplitMarks(const std::string& word) {
    std::string_view rest = word;
    std::size_t begin = 0;
    for (std::size_t size; (size = MarkAt(rest, LeadingMarks, false)) > 0;) begin += size, rest.remove_prefix(size);
    std::size_t trail = 0;
    for (std::size_t size; (size = MarkAt(rest, TrailingMarks, true)) > 0;) trail += size, rest.remove_suffix(size);
    return {word.substr(0, begin), std::string(rest), word.substr(word.size() - trail)};
}

// What the tables say of the whole core, when one names it.
std::optional<std::string> WholeWordFix(const std::string& core, const std::vector<const LanguageRules*>& rules) {
    for (const LanguageRules* table : rules) {
        for (const SpellingFix& fix : table->wholeWords) {
            if (core == fix.read) return std::string(fix.meant);
        }
    }
    return std::nullopt;
}

// Digits with a capital O among them ("2O15", "1O:3O"): the O is a zero.
std::optional<std::string> NumberWithZeros(std::string core) {
    const bool anyDigit = std::any_of(core.begin(), core.end(), IsAsciiDigit);
    const bool onlyNumber = std::all_of(core.begin(), core.end(), [](char c) {
        return IsAsciiDigit(c) || c == CapitalO || c == '.' || c == ',' || c == ':';
    });
    if (!anyDigit || !onlyNumber || core.find(CapitalO) == std::string::npos) return std::nullopt;
    std::replace(core.begin(), core.end(), CapitalO, Zero);
    return core;
}

// The fewest letters from which the tables try look-alikes; 0 when none does.
std::size_t LookAlikesFrom(const std::vector<const LanguageRules*>& rules) {
    std::size_t from = 0;
    for (const LanguageRules* table : rules) {
        if (table->lookAlikesFrom > 0 && (from == 0 || table->lookAlikesFrom < from)) from = table->lookAlikesFrom;
    }
    return from;
}

// The spelling with the fewest changes of look-alike letters that the
// dictionary knows, when there is one.
std::optional<std::string> KnownLookAlikeSpelling(const std::string& core, const DictionaryCheck& known) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (IsLookAlike(core[i])) places.push_back(i);
    }
    if (places.empty() || places.size() > MaxLookAlikes) return std::nullopt;
    std::optional<std::string> best;
    int fewest = static_cast<int>(places.size()) + 1;
    const unsigned spellings = 1u << places.size();
    for (unsigned choice = 0; choice < spellings; ++choice) {
        std::string candidate = core;
        int changes = 0;
        for (std::size_t k = 0; k < places.size(); ++k) {
            // Bit set: a capital I; clear: a small l.
            candidate[places[k]] = (choice >> k) & 1u ? CapitalI : SmallL;
            changes += candidate[places[k]] != core[places[k]] ? 1 : 0;
        }
        if (changes < fewest && known(candidate)) {
            best = candidate;
            fewest = changes;
        }
    }
    return best;
}

// A bar read as a letter: I at the start of a word, l inside it.
std::string WithoutBars(std::string core) {
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (core[i] == Bar) core[i] = i == 0 ? CapitalI : SmallL;
    }
    return core;
}

// "l'm" as "I'm" when a table names the beginning "l'" and a small letter
// follows it.
std::optional<std::string> BeginningFix(const std::string& core, const std::vector<const LanguageRules*>& rules) {
    for (const LanguageRules* table : rules) {
        for (const SpellingFix& fix : table->beginnings) {
            if (core.starts_with(fix.read) && BeginsWithSmallLetter(std::string_view(core).substr(fix.read.size())))
                return std::string(fix.meant) + core.substr(fix.read.size());
        }
    }
    return std::nullopt;
}

// "Astolen" as "A stolen" when a table names the one-letter word and only
// the second spelling is known.
std::optional<std::string> SplitRunOn(const std::string& core, const std::vector<const LanguageRules*>& rules,
                                      const DictionaryCheck& known) {
    if (core.size() < 1 + MinRunOnRest) return std::nullopt;
    const char first = core[0];
    const bool named = std::any_of(rules.begin(), rules.end(), [first](const LanguageRules* table) {
        return table->runOnLetters.find(first) != std::string_view::npos;
    });
    if (!named) return std::nullopt;
    const std::string rest = core.substr(1);
    if (!IsAsciiLower(rest[0]) || !known(rest)) return std::nullopt;
    return std::string(1, first) + " " + rest;
}

}  // namespace

std::string FixWord(const std::string& word, const std::vector<const LanguageRules*>& rules,
                    const DictionaryCheck& known) {
    const WordParts parts = SplitMarks(word);
    if (parts.core.empty()) return word;
    if (const auto fixed = WholeWordFix(parts.core, rules)) return parts.lead + *fixed + parts.trail;
    if (const auto number = NumberWithZeros(parts.core)) return parts.lead + *number + parts.trail;
    const bool hasBar = parts.core.find(Bar) != std::string::npos;
    if (!hasBar && known(parts.core)) return word;
    std::optional<std::string> lookAlike;
    const std::size_t from = LookAlikesFrom(rules);
    if (from > 0 && LetterCount(parts.core) >= from) lookAlike = KnownLookAlikeSpelling(parts.core, known);
    std::string core = lookAlike.value_or(hasBar ? WithoutBars(parts.core) : parts.core);
    core = WholeWordFix(core, rules).value_or(core);  // "||" may have become "ll"
    if (!known(core)) core = BeginningFix(core, rules).value_or(core);
    if (!known(core)) core = SplitRunOn(core, rules, known).value_or(core);
    return parts.lead + core + parts.trail;
}

void FixWords(std::vector<RecognisedLine>* lines, const std::vector<const LanguageRules*>& rules,
              const DictionaryCheck& known) {
    for (RecognisedLine& line : *lines) {
        for (RecognisedWord& word : line.words) word.text = FixWord(word.text, rules, known);
    }
}

}  // namespace ostrel::ocr
