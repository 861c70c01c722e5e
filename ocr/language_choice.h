// SPDX-License-Identifier: GPL-3.0-or-later
// The recognition language of a stream: "-lang:" (the engine's codes, "eng",
// "deu", "eng+fra"), else the engine's code for the stream's own language id
// when its data is installed, else the evidence of the first pictures:
// first their script (language_scripts.h), then the language among the
// installed languages of that script whose word list knows most of the
// words it read, the engine's confidence deciding between near equals
// (English when it is the only one). Missing data is named with the Debian
// package that brings it. Whatever the stream's language, a line in another
// installed script is read in that script.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ostrel::ocr {

constexpr char DefaultLanguage[] = "eng";

struct LanguageChoice {
    std::string languages;             // what the engine is started with; empty while candidates are left
    std::vector<std::string> missing;  // codes asked for whose data is not installed
    std::vector<std::string> candidates;  // languages to try on the first pictures, when more than one
    // The installed languages by script (LanguagesByScript); when there are
    // candidates of more than one script, the script is chosen first.
    std::vector<std::vector<std::string>> scripts;
};

// Each candidate reads the first pictures until they hold EvidenceLines
// lines of text between them (pictures without text add none), but no more
// than EvidencePictures pictures. Measured on English, French and German
// prose, the surest language and the order of the others are the same from
// three pictures on as on ten.
constexpr std::size_t EvidenceLines = 8;
constexpr std::size_t EvidencePictures = 10;

// Whether `pictures` first pictures, holding `lines` lines of text, are
// evidence enough.
bool EnoughEvidence(std::size_t pictures, std::size_t lines);

// How well one candidate read the first pictures.
struct LanguageScore {
    std::string code;
    double confidence = 0;  // the mean of its words' confidences, 0 to 100
    double known = -1;      // the share of its words its word list knows, 0 to 1; below 0 when not counted
    double common = -1;     // the share of its words among its common words (common_words.h); below 0 without a list
};

// The weights of a candidate's evidence: the share of its common words,
// the share of words its engine's word list knows, and the mean confidence
// has the rest. Each engine is sure of the words of its own dictionary, so
// confidence alone does not tell languages apart (English prose read in
// German is read as surely as in English); the engines' word lists know
// many words of other languages too; the common words tell them apart.
constexpr double CommonWordsWeight = 0.6;
constexpr double KnownWordsWeight = 0.25;

// A candidate whose common words make up this share of its words, and its
// word list knows DecisiveKnownShare of them, of at least DecisiveWords
// words, ends the choice: the candidates after it are not tried. Prose
// reads a third or more of common words in its own language, less than a
// tenth in another; the engines' word lists know 70% to 80% of the words of
// other languages of the script.
constexpr double DecisiveCommonShare = 0.25;
constexpr double DecisiveKnownShare = 0.6;
constexpr std::size_t DecisiveWords = 4;

// One number for a candidate's evidence, 0 to 100: the weighted shares of
// common and known words and the confidence, or the confidence alone when
// words were not counted.
double EvidenceOf(const LanguageScore& score);

// Whether `score` ends the choice (see DecisiveKnownShare), of `words` words.
bool DecisiveEvidence(const LanguageScore& score, std::size_t words);

// The share of `words` (as read, with their marks) that `known` knows;
// words without letters do not count. -1 when none counts.
double KnownShare(const std::vector<std::string>& words, const std::function<bool(const std::string&)>& known,
                  std::size_t* counted = nullptr);

// One language of each script of `scripts` but that of `main` ("eng",
// "heb+eng"): those a line is read again with when `main` reads it badly.
std::vector<std::string> OtherScriptLanguages(const std::string& main,
                                              const std::vector<std::vector<std::string>>& scripts);

// `requested`: the value of "-lang:" (empty when not given); `streamId`: the
// stream's two-letter id (empty when unknown).
LanguageChoice ChooseLanguage(const std::string& requested, const std::string& streamId);

// The candidate of the best evidence (EvidenceOf); the earliest of equals.
// 0 when `scores` is empty.
std::size_t SurestLanguage(const std::vector<LanguageScore>& scores);

// What the choice was and why: "language fra chosen (mean word confidence
// 91 against eng 74 on the first 10 pictures)", or with words counted
// "language fra chosen (common words, words known and mean word confidence
// 41% 96% 91 against eng 2% 71% 74 on the first 10 pictures)" (without the
// common words where the chosen language has no list of them).
std::string EvidenceNote(const std::vector<LanguageScore>& scores, std::size_t chosen, std::size_t pictures);

// The engine's code for a two- or three-letter language id ("de" gives
// "deu"); empty when there is none.
std::string EngineLanguageCode(const std::string& id);

// "tesseract-ocr-deu" for "deu" ("chi_sim" gives "tesseract-ocr-chi-sim").
std::string LanguagePackage(const std::string& code);

}  // namespace ostrel::ocr
