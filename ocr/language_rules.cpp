// SPDX-License-Identifier: GPL-3.0-or-later
// One table of fixes per language.
#include "ocr/language_rules.h"

namespace ostrel::ocr {
namespace {

constexpr char LanguageSeparator = '+';

// English: "l" for "I" is the commonest slip of sans-serif subtitle fonts,
// in words ("lts") and in contractions ("l'm", "l'll"); a capital A or I
// runs into the word after it.
constexpr SpellingFix EnglishBeginnings[] = {{"l'", "I'"}};
constexpr LanguageRules English{"eng", {}, EnglishBeginnings, 1, "AIa"};

// French: "Il" and "Ils" read with two small l, which the dictionary takes
// for words; the elided article "l'" read as "I'" (no French word begins so).
// A one-letter word is never changed: "a" and "à" are both words.
constexpr SpellingFix FrenchWholeWords[] = {{"ll", "Il"}, {"II", "Il"}, {"lI", "Il"},
                                            {"lls", "Ils"}, {"IIs", "Ils"}, {"lIs", "Ils"}};
constexpr SpellingFix FrenchBeginnings[] = {{"I'", "l'"}};
constexpr LanguageRules French{"fra", FrenchWholeWords, FrenchBeginnings, 2, ""};

// German: "lch" for "Ich" and the like are caught by the dictionary; a
// single letter or a run-on word is left alone ("-l", "lnext").
constexpr LanguageRules German{"deu", {}, {}, 2, ""};

constexpr const LanguageRules* Tables[] = {&English, &French, &German};

constexpr LanguageRules NoRules{"", {}, {}, 0, ""};

}  // namespace

const LanguageRules& RulesOfLanguage(std::string_view code) {
    for (const LanguageRules* rules : Tables) {
        if (rules->code == code) return *rules;
    }
    return NoRules;
}

std::vector<const LanguageRules*> RulesOfLanguages(const std::string& languages) {
    std::vector<const LanguageRules*> rules;
    std::size_t start = 0;
    while (start <= languages.size()) {
        std::size_t end = languages.find(LanguageSeparator, start);
        if (end == std::string::npos) end = languages.size();
        rules.push_back(&RulesOfLanguage(std::string_view(languages).substr(start, end - start)));
        start = end + 1;
    }
    return rules;
}

}  // namespace ostrel::ocr
