// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the recognition language and naming the packages of missing data.
#include "ocr/language_choice.h"

#include <algorithm>
#include <cmath>

#include "ocr/language_scripts.h"
#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {
namespace {

constexpr char PackagePrefix[] = "tesseract-ocr-";

struct IdCode {
    const char* id;    // two-letter language id as VobSub indexes carry it
    const char* code;  // the engine's data name
};

// The languages with engine data in Debian whose two-letter id differs from
// the first two letters of the engine's code.
constexpr IdCode IdCodes[] = {
    {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"az", "aze"}, {"be", "bel"}, {"bg", "bul"},
    {"bn", "ben"}, {"bo", "bod"}, {"bs", "bos"}, {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"},
    {"da", "dan"}, {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"},
    {"et", "est"}, {"eu", "eus"}, {"fa", "fas"}, {"fi", "fin"}, {"fr", "fra"}, {"ga", "gle"},
    {"gl", "glg"}, {"gu", "guj"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"},
    {"hy", "hye"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"iw", "heb"}, {"ja", "jpn"},
    {"ka", "kat"}, {"kk", "kaz"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"}, {"ku", "kmr"},
    {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mkd"}, {"ml", "mal"}, {"mn", "mon"},
    {"mr", "mar"}, {"ms", "msa"}, {"mt", "mlt"}, {"my", "mya"}, {"ne", "nep"}, {"nl", "nld"},
    {"no", "nor"}, {"nb", "nor"}, {"pa", "pan"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"},
    {"ru", "rus"}, {"si", "sin"}, {"sk", "slk"}, {"sl", "slv"}, {"sq", "sqi"}, {"sr", "srp"},
    {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"}, {"th", "tha"},
    {"tl", "tgl"}, {"tr", "tur"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"vi", "vie"},
    {"yi", "yid"}, {"zh", "chi_sim"},
};

constexpr std::size_t TwoLetters = 2;
constexpr std::size_t ThreeLetters = 3;

using platform::AsciiLowerCopy;

}  // namespace

// A three-letter id is taken as the code once lowered and a two-letter one is looked up in
// IdCodes; anything else gives an empty string: "FR" gives "fra", "DEU" gives "deu", "eng+fra"
// gives "".
std::string EngineLanguageCode(const std::string& id) {
    const std::string lower = AsciiLowerCopy(id);
    if (lower.size() == ThreeLetters) return lower;
    if (lower.size() != TwoLetters) return "";
    for (const IdCode& entry : IdCodes) {
        if (lower == entry.id) return entry.code;
    }
    return "";
}

std::string LanguagePackage(const std::string& code) {
    std::string name = AsciiLowerCopy(code);
    // The package name is the lowered code with underscores as dashes: "chi_sim" gives
    // "tesseract-ocr-chi-sim".
    std::replace(name.begin(), name.end(), '_', '-');
    return PackagePrefix + name;
}

// The choices are tried in order: the requested languages as given, with whatever data they lack
// listed; then the stream's language, if all its data is installed; then, with several languages
// installed, all of them as candidates with `languages` left empty for scoring to decide; else the
// one installed language, or DefaultLanguage when none is installed.
LanguageChoice ChooseLanguage(const std::string& requested, const std::string& streamId) {
    LanguageChoice choice;
    choice.scripts = LanguagesByScript(platform::InstalledLanguages());
    if (!requested.empty()) {
        choice.languages = requested;
        choice.missing = platform::MissingLanguageData(requested);
        return choice;
    }
    const std::string fromStream = EngineLanguageCode(streamId);
    // A stream language whose data is missing is not reported as missing here; the choice falls
    // through to what is installed.
    if (!fromStream.empty() && platform::MissingLanguageData(fromStream).empty()) {
        choice.languages = fromStream;
        return choice;
    }
    std::vector<std::string> installed = platform::InstalledLanguages();
    if (installed.size() > 1) {
        // English first, so that it wins a tie.
        const auto english = std::find(installed.begin(), installed.end(), DefaultLanguage);
        // Rotating only the range up to English moves it to the front and keeps the others in
        // their order: {"deu", "eng", "fra"} becomes {"eng", "deu", "fra"}.
        if (english != installed.end()) std::rotate(installed.begin(), english, english + 1);
        choice.candidates = std::move(installed);
        return choice;
    }
    choice.languages = installed.empty() ? DefaultLanguage : installed.front();
    choice.missing = platform::MissingLanguageData(choice.languages);
    return choice;
}

bool EnoughEvidence(std::size_t pictures, std::size_t lines) {
    return lines >= EvidenceLines || pictures >= EvidencePictures;
}

// A negative `known` means KnownShare counted no words, so the engine's confidence alone decides.
// Otherwise the shares are scaled to 0 to 100, a negative common share counts as 0, and the weight
// left over goes to the confidence.
double EvidenceOf(const LanguageScore& score) {
    if (score.known < 0) return score.confidence;
    return 100.0 * (CommonWordsWeight * std::max(score.common, 0.0) + KnownWordsWeight * score.known) +
           (1.0 - CommonWordsWeight - KnownWordsWeight) * score.confidence;
}

// All three thresholds must hold; a high share from a few words is not decisive.
bool DecisiveEvidence(const LanguageScore& score, std::size_t words) {
    return words >= DecisiveWords && score.common >= DecisiveCommonShare && score.known >= DecisiveKnownShare;
}

// Each word is trimmed to run from its first letter to its last: "«Où" becomes "Où" and "keys?"
// becomes "keys". A word with no letter is skipped and not counted, and the share is -1 when no
// word is counted.
double KnownShare(const std::vector<std::string>& words, const std::function<bool(const std::string&)>& known,
                  std::size_t* counted) {
    std::size_t count = 0;
    std::size_t found = 0;
    for (const std::string& word : words) {
        // The marks around a word are no part of it: "evening," "«Où" "keys?".
        std::u32string letters;
        platform::ConvertToUtf32(word, platform::Utf8CodePage, &letters);
        const auto isLetter = [](char32_t c) { return ScriptOfLetter(c) != Script::Other; };
        const auto begin = std::find_if(letters.begin(), letters.end(), isLetter);
        if (begin == letters.end()) continue;  // numbers and marks alone are no words
        const auto end = std::find_if(letters.rbegin(), letters.rend(), isLetter).base();
        ++count;
        if (known(platform::Utf32ToUtf8(std::u32string(begin, end)))) ++found;
    }
    if (counted != nullptr) *counted = count;
    return count == 0 ? -1.0 : static_cast<double>(found) / static_cast<double>(count);
}

// Each group's first language stands for its script, so every group must hold at least one
// language; groups in the main language's script, or in no known script, give none.
std::vector<std::string> OtherScriptLanguages(const std::string& main,
                                              const std::vector<std::vector<std::string>>& scripts) {
    std::vector<std::string> others;
    const Script own = ScriptOfLanguage(main);
    for (const std::vector<std::string>& group : scripts) {
        const Script script = ScriptOfLanguage(group.front());
        if (script != own && script != Script::Other) others.push_back(group.front());
    }
    return others;
}

std::size_t SurestLanguage(const std::vector<LanguageScore>& scores) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        // The comparison is strict, so in a tie the earlier score wins; with English placed first
        // among the candidates, English wins a tie. An empty list gives 0.
        if (EvidenceOf(scores[i]) > EvidenceOf(scores[best])) best = i;
    }
    return best;
}

std::string EvidenceNote(const std::vector<LanguageScore>& scores, std::size_t chosen, std::size_t pictures) {
    const auto rounded = [](double confidence) { return std::to_string(static_cast<int>(std::lround(confidence))); };
    const auto percent = [&](double share) { return share < 0 ? std::string() : rounded(100.0 * share) + "% "; };
    const auto known = [&](const LanguageScore& score) {
        return score.known < 0 ? std::string() : percent(score.common) + percent(score.known);
    };
    const LanguageScore& best = scores[chosen];
    // Each share is printed only when it is not negative, so the label names only the shares that
    // follow: "language eng chosen (common words, words known and mean word confidence 40% 85% 88
    // against fra 5% 30% 71 on the first 3 pictures)".
    const std::string counted = best.known < 0    ? ""
                                : best.common < 0 ? "words known and "
                                                  : "common words, words known and ";
    std::string note = "language " + best.code + " chosen (" + counted + "mean word confidence " + known(best) +
                       rounded(best.confidence);
    bool first = true;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (i == chosen) continue;
        note += (first ? " against " : ", ") + scores[i].code + " " + known(scores[i]) + rounded(scores[i].confidence);
        first = false;
    }
    return note + " on the first " + std::to_string(pictures) + (pictures == 1 ? " picture)" : " pictures)");
}

}  // namespace ostrel::ocr
