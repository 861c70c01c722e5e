// SPDX-License-Identifier: GPL-3.0-or-later
// Fixes of the engine's typical slips on subtitle fonts, checked against the
// engine's own dictionary. What to try depends on the language and comes
// from its table (language_rules.h): in many sans-serif faces a capital I,
// a small l and a bar | look the same ("lts" for "Its"), and in English a
// capital A or I standing close to the next word runs into it ("Astolen").
// A word is changed only when it is not in the dictionary and the change is,
// or when its table names the misreading. Two fixes hold for every language:
// subtitles hold no bars, so a bar always becomes a letter, and a capital O
// among digits is a zero. Marks around a word, typographic ones included
// („ “ « » ¿ ...), are kept as they are; nothing is folded to ASCII.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ocr/language_rules.h"
#include "ocr/picture_record.h"

namespace ostrel::ocr {

// True when the engine's dictionary knows the word.
using DictionaryCheck = std::function<bool(const std::string& word)>;

// The word (which may carry punctuation at either end) with the fixes of
// the languages' tables `rules` applied; the result may be two words
// separated by a space.
std::string FixWord(const std::string& word, const std::vector<const LanguageRules*>& rules,
                    const DictionaryCheck& known);

// Every word of `lines` through FixWord.
void FixWords(std::vector<RecognisedLine>* lines, const std::vector<const LanguageRules*>& rules,
              const DictionaryCheck& known);

}  // namespace ostrel::ocr
