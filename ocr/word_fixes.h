// Fixes of the engine's typical slips on subtitle fonts, checked against the
// engine's own dictionary: in many sans-serif faces a capital I, a small l
// and a bar | look the same ("lts" for "Its", "| went" for "I went"), and a
// capital A or I standing close to the next word runs into it ("Astolen").
// A word is changed only when it is not in the dictionary and the change is.
// Subtitles hold no bars, so a bar always becomes a letter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ocr/picture_record.h"

namespace ostrel::ocr {

// True when the engine's dictionary knows the word.
using DictionaryCheck = std::function<bool(const std::string& word)>;

// The word (which may carry punctuation at either end) with the fixes applied;
// the result may be two words separated by a space.
std::string FixWord(const std::string& word, const DictionaryCheck& known);

// Every word of `lines` through FixWord.
void FixWords(std::vector<RecognisedLine>* lines, const DictionaryCheck& known);

}  // namespace ostrel::ocr
