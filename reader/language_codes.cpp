// SPDX-License-Identifier: GPL-3.0-or-later
// The table of three-letter language codes that have a two-letter one.
#include "reader/language_codes.h"

#include "platform/ascii_text.h"

namespace ostrel {
namespace {

// Both three-letter forms of a language map to the same two-letter code, so "ger" and "deu" both
// give "de".
struct LanguageCode {
    const char* three;  // ISO 639-2 (either form)
    const char* two;    // ISO 639-1
};

// The table is scanned from start to end for an exact match, so its order does not change any
// result.
constexpr LanguageCode Codes[] = {
    {"afr", "af"}, {"alb", "sq"}, {"amh", "am"}, {"ara", "ar"}, {"arm", "hy"}, {"aze", "az"}, {"baq", "eu"},
    {"bel", "be"}, {"ben", "bn"}, {"bos", "bs"}, {"bre", "br"}, {"bul", "bg"}, {"bur", "my"}, {"cat", "ca"},
    {"ces", "cs"}, {"chi", "zh"}, {"cym", "cy"}, {"cze", "cs"}, {"dan", "da"}, {"deu", "de"}, {"dut", "nl"},
    {"ell", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"eus", "eu"}, {"fao", "fo"}, {"fas", "fa"},
    {"fin", "fi"}, {"fra", "fr"}, {"fre", "fr"}, {"fry", "fy"}, {"geo", "ka"}, {"ger", "de"}, {"gla", "gd"},
    {"gle", "ga"}, {"glg", "gl"}, {"gre", "el"}, {"guj", "gu"}, {"heb", "he"}, {"hin", "hi"}, {"hrv", "hr"},
    {"hun", "hu"}, {"hye", "hy"}, {"ice", "is"}, {"ind", "id"}, {"isl", "is"}, {"ita", "it"}, {"jpn", "ja"},
    {"kan", "kn"}, {"kat", "ka"}, {"kaz", "kk"}, {"khm", "km"}, {"kor", "ko"}, {"kur", "ku"}, {"lao", "lo"},
    {"lat", "la"}, {"lav", "lv"}, {"lit", "lt"}, {"ltz", "lb"}, {"mac", "mk"}, {"mal", "ml"}, {"mao", "mi"},
    {"mar", "mr"}, {"may", "ms"}, {"mkd", "mk"}, {"mlt", "mt"}, {"mon", "mn"}, {"mri", "mi"}, {"msa", "ms"},
    {"mya", "my"}, {"nep", "ne"}, {"nld", "nl"}, {"nno", "nn"}, {"nob", "nb"}, {"nor", "no"}, {"pan", "pa"},
    {"per", "fa"}, {"pol", "pl"}, {"por", "pt"}, {"pus", "ps"}, {"roh", "rm"}, {"ron", "ro"}, {"rum", "ro"},
    {"rus", "ru"}, {"sin", "si"}, {"slk", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"som", "so"}, {"spa", "es"},
    {"sqi", "sq"}, {"srp", "sr"}, {"swa", "sw"}, {"swe", "sv"}, {"tam", "ta"}, {"tel", "te"}, {"tgk", "tg"},
    {"tgl", "tl"}, {"tha", "th"}, {"tib", "bo"}, {"bod", "bo"}, {"tur", "tr"}, {"ukr", "uk"}, {"urd", "ur"},
    {"uzb", "uz"}, {"vie", "vi"}, {"wel", "cy"}, {"yid", "yi"}, {"zho", "zh"}, {"zul", "zu"},
};

}  // namespace

std::string TwoLetterLanguage(const std::string& tag) {
    // Lowering first makes the match case-blind: "ENG" finds "eng", and a two-letter "EN" comes
    // back as "en".
    const std::string lower = platform::AsciiLowerCopy(tag);
    // "und" (undetermined) and an empty tag both mean no language, so the caller gets an empty
    // string for either.
    if (lower.empty() || lower == "und") return {};
    // Only three-letter tags are looked up; a tag of any other length, such as "en" or a longer
    // one, passes through lowered.
    if (lower.size() == 3) {
        for (const LanguageCode& code : Codes)
            if (lower == code.three) return code.two;
    }
    // A three-letter tag missing from the table, such as "tlh", comes back lowered as it is, so a
    // name built from it still carries a language.
    return lower;
}

}  // namespace ostrel
