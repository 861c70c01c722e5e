// The recognition language of a stream: "-lang:" (the engine's codes, "eng",
// "deu", "eng+fra"), else the engine's code for the stream's own language id
// when its data is installed, else English. Missing data is named with the
// Debian package that brings it.
#pragma once

#include <string>
#include <vector>

namespace ostrel::ocr {

constexpr char DefaultLanguage[] = "eng";

struct LanguageChoice {
    std::string languages;             // what the engine is started with
    std::vector<std::string> missing;  // codes asked for whose data is not installed
};

// `requested`: the value of "-lang:" (empty when not given); `streamId`: the
// stream's two-letter id (empty when unknown).
LanguageChoice ChooseLanguage(const std::string& requested, const std::string& streamId);

// The engine's code for a two- or three-letter language id ("de" gives
// "deu"); empty when there is none.
std::string EngineLanguageCode(const std::string& id);

// "tesseract-ocr-deu" for "deu" ("chi_sim" gives "tesseract-ocr-chi-sim").
std::string LanguagePackage(const std::string& code);

}  // namespace ostrel::ocr
