// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's slips that depend on the language, one table per language.
// A table only says what to try; whether a spelling is a word is the
// engine's dictionary's answer (word_fixes.h asks it). A language without a
// table gets none of these fixes, only those that hold for every language.
// Adding a language is adding a table to language_rules.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ocr {

// A misreading the dictionary cannot catch (it takes the read form for a
// word too), and what was meant.
struct SpellingFix {
    std::string_view read;
    std::string_view meant;
};

struct LanguageRules {
    std::string_view code;  // the engine's code, "eng"
    // Whole words (without their marks) read wrong: "ll" for the French "Il".
    std::span<const SpellingFix> wholeWords;
    // Beginnings read wrong, changed when a small letter follows: "l'm" for "I'm".
    std::span<const SpellingFix> beginnings;
    // Capital I and small l, drawn alike by many fonts, are tried in turn in
    // words the dictionary does not know, from this many letters on (0: never).
    std::size_t lookAlikesFrom = 0;
    // One-letter words that the engine runs into the next word ("Astolen").
    std::string_view runOnLetters;
};

// The table of one language; a table without rules when there is none.
const LanguageRules& RulesOfLanguage(std::string_view code);

// The tables of the languages of "eng", "eng+fra" ..., in the order named.
std::vector<const LanguageRules*> RulesOfLanguages(const std::string& languages);

}  // namespace ostrel::ocr
