// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of common words, lower case. A word common in two languages of
// the lists ("a", "la", "de", "in") stays in both: the others tell them apart.
#include "ocr/common_words.h"

#include <algorithm>
#include <span>

#include "platform/ascii_text.h"

namespace ostrel::ocr {
namespace {

// Each list is in lower case UTF-8 and writes contractions with the ASCII apostrophe, which is the
// form IsCommonWord reduces a word to before comparing.
constexpr std::string_view English[] = {
    "the", "a", "an", "and", "or", "but", "of", "to", "in", "on", "at", "for", "with", "from", "by", "about",
    "is", "are", "was", "were", "be", "been", "am", "have", "has", "had", "do", "does", "did", "not", "no",
    "i", "you", "he", "she", "it", "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "its",
    "our", "their", "this", "that", "these", "those", "what", "who", "where", "when", "why", "how", "which",
    "there", "here", "will", "would", "can", "could", "should", "just", "all", "if", "so", "then", "than",
    "up", "out", "now", "yes", "i'm", "it's", "don't", "you're", "that's", "can't", "we're", "let's", "i'll",
    "only", "some", "good", "know", "get", "go", "come", "see", "think", "want", "one", "like", "well", "very",
};

// Entries that end in an apostrophe ("l'", "qu'") also match the start of an elided word such as
// "l'affaire", through the prefix check in IsCommonWord.
constexpr std::string_view French[] = {
    "le", "la", "les", "l'", "un", "une", "des", "du", "de", "d'", "et", "ou", "mais", "à", "au", "aux", "en",
    "dans", "sur", "pour", "par", "avec", "sans", "est", "sont", "était", "être", "avoir", "ai", "as", "a",
    "avez", "ont", "je", "j'", "tu", "il", "elle", "on", "nous", "vous", "ils", "elles", "me", "m'", "te",
    "se", "s'", "lui", "leur", "mon", "ma", "mes", "ton", "ta", "tes", "son", "sa", "ses", "notre", "votre",
    "ce", "c'", "cette", "ces", "qui", "que", "qu'", "quoi", "où", "quand", "comment", "pourquoi", "ne",
    "n'", "pas", "plus", "rien", "oui", "non", "si", "tout", "tous", "très", "bien", "ici", "là", "y", "c'est",
    "fait", "faire", "peut", "va", "vais", "suis", "es", "êtes", "sommes", "chez", "encore", "aussi", "alors",
};

// Lookup only asks whether a word is present, so the order of the entries and a word listed twice
// ("sein") change nothing.
constexpr std::string_view German[] = {
    "der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "und", "oder", "aber",
    "in", "im", "an", "am", "auf", "zu", "zum", "zur", "mit", "von", "vom", "für", "bei", "aus", "nach", "über",
    "ist", "sind", "war", "waren", "bin", "bist", "sein", "hat", "habe", "hast", "haben", "hatte", "wird",
    "werden", "nicht", "kein", "keine", "ich", "du", "er", "sie", "es", "wir", "ihr", "mich", "dich", "mir",
    "dir", "ihn", "uns", "euch", "mein", "meine", "dein", "deine", "sein", "seine", "was", "wer", "wo", "wie",
    "warum", "wann", "dass", "ja", "nein", "noch", "schon", "auch", "nur", "so", "hier", "da", "jetzt", "doch",
    "kann", "muss", "will", "soll", "gibt", "alles", "nichts", "sehr", "gut", "wenn", "dann", "denn", "mal",
};

// "por qué" holds a space, so it matches only a word passed in with that space inside it.
constexpr std::string_view Spanish[] = {
    "el", "la", "los", "las", "un", "una", "unos", "unas", "y", "o", "pero", "de", "del", "a", "al", "en",
    "con", "por", "para", "sin", "sobre", "es", "son", "era", "fue", "ser", "estar", "está", "están", "estoy",
    "he", "ha", "has", "hay", "tengo", "tiene", "yo", "tú", "él", "ella", "nosotros", "ustedes", "ellos", "me",
    "te", "se", "le", "lo", "les", "nos", "mi", "mis", "tu", "tus", "su", "sus", "este", "esta", "esto", "ese",
    "esa", "eso", "que", "qué", "quién", "dónde", "cuándo", "cómo", "por qué", "no", "sí", "si", "muy", "más",
    "ya", "todo", "nada", "aquí", "ahora", "bien", "también", "cuando", "como", "porque", "puedo", "puede",
    "vamos", "voy", "va", "hacer", "usted", "señor", "gracias", "bueno",
};

// Ties a language code such as "eng" to its words. The span views one of the static arrays above,
// which live as long as the program.
struct WordList {
    std::string_view code;
    std::span<const std::string_view> words;
};

// Codes are compared exactly, so a code such as "ENG" or "en" finds no list.
constexpr WordList Lists[] = {{"eng", English}, {"fra", French}, {"deu", German}, {"spa", Spanish}};

// Capitals of the letters beyond ASCII that begin common words.
constexpr std::pair<std::string_view, std::string_view> Capitals[] = {
    {"À", "à"}, {"É", "é"}, {"Ê", "ê"}, {"Ü", "ü"}, {"Ö", "ö"}, {"Ä", "ä"}, {"Ó", "ó"}, {"Á", "á"}, {"Í", "í"},
};

// A linear search over the entries in Lists. It returns null for an unknown code, which
// HasCommonWords and IsCommonWord both treat as a language without a list.
const WordList* ListOf(std::string_view code) {
    for (const WordList& list : Lists) {
        if (list.code == code) return &list;
    }
    return nullptr;
}

}  // namespace

bool HasCommonWords(std::string_view code) { return ListOf(code) != nullptr; }

// Example: ("fra", "Où") becomes "où", which is listed. ("deu", "Über") becomes "über", which is
// also listed.
bool IsCommonWord(std::string_view code, const std::string& word) {
    const WordList* list = ListOf(code);
    if (list == nullptr) return false;
    std::string lower = platform::AsciiLowerCopy(word);
    for (const auto& [capital, small] : Capitals) {
        // Each capital in Capitals is replaced only at the word's start, where the common words
        // begin with such a letter; the same capital later in the word stays as it is.
        if (lower.compare(0, capital.size(), capital) == 0) lower.replace(0, capital.size(), small);
    }
    // The typographic apostrophe as the lists write it.
    for (std::size_t at; (at = lower.find("\u2019")) != std::string::npos;) lower.replace(at, 3, "'");
    if (std::find(list->words.begin(), list->words.end(), lower) != list->words.end()) return true;
    // An elided word: "l'affaire", "qu'il".
    const std::size_t apostrophe = lower.find('\'');
    // Only the first apostrophe counts, and at least one letter must follow it. Example: "qu'il"
    // in fra is found by its prefix "qu'". "o'clock" in eng is not found, since "o'" is not
    // listed.
    return apostrophe != std::string::npos && apostrophe + 1 < lower.size() &&
           std::find(list->words.begin(), list->words.end(), std::string_view(lower).substr(0, apostrophe + 1)) !=
               list->words.end();
}

}  // namespace ostrel::ocr
