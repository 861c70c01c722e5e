// SPDX-License-Identifier: GPL-3.0-or-later
// The commonest words of some languages, one short list per language: the
// words that make up a third to half of any prose, and that tell the
// languages of one script apart where the engine's own word lists do not
// (each of those knows many words of the others: the English one knows
// "Abend" and "chien"). A language without a list is chosen by its engine's
// word list and confidence alone.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::ocr {

// Whether `code` ("eng") has a list of common words.
bool HasCommonWords(std::string_view code);

// Whether `word` (without its marks; any case) is among the common words
// of `code`.
bool IsCommonWord(std::string_view code, const std::string& word);

}  // namespace ostrel::ocr
