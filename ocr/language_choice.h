// SPDX-License-Identifier: GPL-3.0-or-later
// The recognition language of a stream: "-lang:" (the engine's codes, "eng",
// "deu", "eng+fra"), else the engine's code for the stream's own language id
// when its data is installed, else the evidence of the first pictures: each
// installed language reads them, and the one whose words the engine is
// surest of is chosen (English when it is the only one). Missing data is
// named with the Debian package that brings it.
#pragma once

#include <string>
#include <vector>

namespace ostrel::ocr {

constexpr char DefaultLanguage[] = "eng";

struct LanguageChoice {
    std::string languages;             // what the engine is started with; empty while candidates are left
    std::vector<std::string> missing;  // codes asked for whose data is not installed
    std::vector<std::string> candidates;  // languages to try on the first pictures, when more than one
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

// How surely one candidate read the first pictures.
struct LanguageScore {
    std::string code;
    double confidence = 0;  // the mean of its words' confidences, 0 to 100
};

// `requested`: the value of "-lang:" (empty when not given); `streamId`: the
// stream's two-letter id (empty when unknown).
LanguageChoice ChooseLanguage(const std::string& requested, const std::string& streamId);

// The candidate whose words the engine was surest of; the earliest of
// equals. 0 when `scores` is empty.
std::size_t SurestLanguage(const std::vector<LanguageScore>& scores);

// What the choice was and why: "language fra chosen (mean word confidence
// 91 against eng 74 on the first 10 pictures)".
std::string EvidenceNote(const std::vector<LanguageScore>& scores, std::size_t chosen, std::size_t pictures);

// The engine's code for a two- or three-letter language id ("de" gives
// "deu"); empty when there is none.
std::string EngineLanguageCode(const std::string& id);

// "tesseract-ocr-deu" for "deu" ("chi_sim" gives "tesseract-ocr-chi-sim").
std::string LanguagePackage(const std::string& code);

}  // namespace ostrel::ocr
