// Dictionary-checked fixes of look-alike letters and run-together words.
#include "ocr/word_fixes.h"

#include <cstring>
#include <optional>
#include <vector>

namespace ostrel::ocr {
namespace {

constexpr char Bar = '|';
constexpr char CapitalI = 'I';
constexpr char SmallL = 'l';
constexpr std::size_t MaxLookAlikes = 4;    // more would try too many spellings
constexpr std::size_t MinRunOnRest = 3;     // letters after a run-on "A" or "I"
constexpr char LeadingMarks[] = "\"'([{-";
constexpr char TrailingMarks[] = ".,!?;:\"')]}-";

bool IsLookAlike(char c) { return c == Bar || c == CapitalI || c == SmallL; }

bool IsSmallLetter(char c) { return c >= 'a' && c <= 'z'; }

// The word split into leading marks, its core and trailing marks.
struct WordParts {
    std::string lead;
    std::string core;
    std::string trail;
};

WordParts SplitMarks(const std::string& word) {
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end && word[begin] != '\0' && std::strchr(LeadingMarks, word[begin]) != nullptr) ++begin;
    while (end > begin && word[end - 1] != '\0' && std::strchr(TrailingMarks, word[end - 1]) != nullptr) --end;
    return {word.substr(0, begin), word.substr(begin, end - begin), word.substr(end)};
}

// The spelling with the fewest changes of look-alike letters that the
// dictionary knows, when there is one.
std::optional<std::string> KnownLookAlikeSpelling(const std::string& core, const DictionaryCheck& known) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (IsLookAlike(core[i])) places.push_back(i);
    }
    if (places.empty() || places.size() > MaxLookAlikes) return std::nullopt;
    std::optional<std::string> best;
    int fewest = static_cast<int>(places.size()) + 1;
    const unsigned spellings = 1u << places.size();
    for (unsigned choice = 0; choice < spellings; ++choice) {
        std::string candidate = core;
        int changes = 0;
        for (std::size_t k = 0; k < places.size(); ++k) {
            // Bit set: a capital I; clear: a small l.
            candidate[places[k]] = (choice >> k) & 1u ? CapitalI : SmallL;
            changes += candidate[places[k]] != core[places[k]] ? 1 : 0;
        }
        if (changes < fewest && known(candidate)) {
            best = candidate;
            fewest = changes;
        }
    }
    return best;
}

// A bar read as a letter: I at the start of a word, l inside it.
std::string WithoutBars(std::string core) {
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (core[i] == Bar) core[i] = i == 0 ? CapitalI : SmallL;
    }
    return core;
}

// "Astolen" as "A stolen" when only the second spelling is known.
std::optional<std::string> SplitRunOn(const std::string& core, const DictionaryCheck& known) {
    if (core.size() < 1 + MinRunOnRest) return std::nullopt;
    const char first = core[0];
    if (first != 'A' && first != 'I' && first != 'a') return std::nullopt;
    const std::string rest = core.substr(1);
    if (!IsSmallLetter(rest[0]) || !known(rest)) return std::nullopt;
    return std::string(1, first) + " " + rest;
}

}  // namespace

std::string FixWord(const std::string& word, const DictionaryCheck& known) {
    const WordParts parts = SplitMarks(word);
    if (parts.core.empty()) return word;
    const bool hasBar = parts.core.find(Bar) != std::string::npos;
    if (!hasBar && known(parts.core)) return word;
    std::string core =
        KnownLookAlikeSpelling(parts.core, known).value_or(hasBar ? WithoutBars(parts.core) : parts.core);
    if (!known(core)) core = SplitRunOn(core, known).value_or(core);
    return parts.lead + core + parts.trail;
}

void FixWords(std::vector<RecognisedLine>* lines, const DictionaryCheck& known) {
    for (RecognisedLine& line : *lines) {
        for (RecognisedWord& word : line.words) word.text = FixWord(word.text, known);
    }
}

}  // namespace ostrel::ocr
