// SPDX-License-Identifier: GPL-3.0-or-later
// The scripts the engine's languages are written in, and how well a reading
// fits a script. A stream's script is found first (one language of each
// installed script reads its first lines, and the script whose reading fits
// best is kept), then its language among the languages of that script
// (language_choice.h). A line that the stream's language reads badly is
// read again with one language of each other installed script, and kept in
// the script that fits it best: a Hebrew line in an English film is read in
// Hebrew.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ocr/picture_record.h"

namespace ostrel::ocr {

enum class Script { Latin, Cyrillic, Greek, Hebrew, Arabic, Han, Japanese, Korean, Other };

// The script of an engine language ("eng" Latin, "chi_sim" Han); of the
// first of several ("heb+eng" Hebrew). Other for a language not in the table.
Script ScriptOfLanguage(std::string_view code);

// "Latin", "Hebrew" ...
const char* ScriptName(Script script);

// The script of a letter (a Unicode code point); Other for marks, digits,
// spaces and letters of scripts not in the table.
Script ScriptOfLetter(char32_t letter);

// The languages of `installed` grouped by script, one group per script in
// the order of the first language of each; within a group English first,
// then the order given.
std::vector<std::vector<std::string>> LanguagesByScript(const std::vector<std::string>& installed);

// How well lines read by a language of `script` fit it: the mean confidence
// of their words (0 to 100) times the share of their letters that belong to
// the script. An engine reads Latin letters in Chinese or Hebrew pictures
// with middling confidence; the share tells those apart. 0 without letters.
double ScriptFit(const std::vector<RecognisedLine>& lines, Script script);

// A script whose trial reading fits it this well ends the script trial:
// the scripts after it are not tried. Prose read in its own script fits it
// 85 to 95; a reading in a wrong script is made of letters of that script
// read with a confidence of 60 at most, or of few of its letters.
constexpr double DecisiveScriptFit = 75.0;

// A line whose words the stream's language reads with a mean confidence
// below this is read again in the other installed scripts. Lines of the
// stream's own script, even italic or outlined, read above it; lines of
// another script read well below.
constexpr double OtherScriptCheck = 70.0;
// A reading in another script is kept when its fit exceeds the first
// reading's by this much.
constexpr double OtherScriptMargin = 10.0;

// Whether `letter` is written without spaces between words (Chinese,
// Japanese): two such letters side by side are joined without a space.
bool WrittenWithoutSpaces(char32_t letter);

// The first and last code points of UTF-8 text; 0 when empty or not UTF-8.
char32_t FirstLetter(std::string_view text);
char32_t LastLetter(std::string_view text);

// The engine's slips of marks that depend on the script of a line read by
// a language of `script`:
//   - Hebrew and Arabic: the stops at the end of a right-to-left line come
//     at the start of its first word, where they stand in the picture's
//     left-to-right order (".שלום" for "שלום."); they are moved to the end
//     of the last word, in reading order, when no stop ends it already (a
//     line whose letters are not mostly right-to-left is left alone);
//   - Greek: the micro sign for the letter mu (µ for μ);
//   - Chinese and Japanese: stops and commas read as ASCII marks, words of
//     their own, become the full-width marks the text is written with,
//     joined to the letters ("？", "，").
void FixMarksOfScript(Script script, RecognisedLine* line);

// What goes between two words read side by side: nothing between Chinese or
// Japanese letters, else a space.
const char* WordGap(std::string_view before, std::string_view after);

}  // namespace ostrel::ocr
