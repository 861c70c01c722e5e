// SPDX-License-Identifier: GPL-3.0-or-later
// Scoring recognised subtitle text against the text it was made from: the
// character error rate (edits over reference characters) after both sides
// are brought to one form, and how many lines are marked italic.
//
// The common form: tags (<i>, </i>, {\an8} ...) are dropped, typographic
// quotes count as straight ones, and words are separated by single spaces.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel::score {

// One subtitle as text lines, each with its italic flag.
struct ScoredLine {
    std::string text;  // UTF-8, tags allowed
    bool italic = false;
};
using ScoredEntry = std::vector<ScoredLine>;

struct ErrorTally {
    std::size_t characters = 0;  // in the reference
    std::size_t errors = 0;      // insertions, deletions and substitutions
    double Rate() const { return characters == 0 ? 0.0 : static_cast<double>(errors) / characters; }
};

struct ItalicTally {
    std::size_t italicLines = 0;      // italic in the reference
    std::size_t italicMarked = 0;     // ... and marked
    std::size_t uprightLines = 0;     // upright in the reference
    std::size_t uprightMarked = 0;    // ... but marked
    std::size_t unmatchedEntries = 0; // entries whose lines could not be paired
};

// Words in italics and upright, paired word by word in entries that have as
// many words on both sides.
struct ItalicWordTally {
    std::size_t italicWords = 0;      // italic in the reference
    std::size_t italicMarked = 0;     // ... and marked
    std::size_t uprightWords = 0;     // upright in the reference
    std::size_t uprightMarked = 0;    // ... but marked
    std::size_t unmatchedEntries = 0; // entries whose words could not be paired
};

// One word of a line and whether its letters are in italics (<i>...</i> or
// {\i1}...{\i0}); a word of marks alone takes no side.
struct StyledWord {
    std::u32string text;
    bool italic = false;
    bool letters = false;  // it holds a letter or digit
};
std::vector<StyledWord> StyledWordsOf(const std::string& utf8);

ItalicWordTally ScoreItalicWords(const std::vector<ScoredEntry>& reference,
                                 const std::vector<ScoredEntry>& recognised);

// The text in the common form, as code points.
std::u32string NormaliseForScore(const std::string& utf8);

// Levenshtein distance.
std::size_t EditDistance(const std::u32string& a, const std::u32string& b);

// Entries are compared one by one when both lists are as long; otherwise the
// whole streams are compared as one text.
ErrorTally ScoreEntries(const std::vector<ScoredEntry>& reference, const std::vector<ScoredEntry>& recognised);

// Pairs lines of entries that have as many lines on both sides.
ItalicTally ScoreItalics(const std::vector<ScoredEntry>& reference, const std::vector<ScoredEntry>& recognised);

// The entries of SubRip text: each entry's lines after its time line; a line
// wrapped in <i>...</i> is italic.
std::vector<ScoredEntry> SubRipEntriesForScore(const std::string& text);

// The subtitles of an encoder source text ("{from}{to}line|line"), italic
// where a FontStyle command holding ITALIC is in force.
std::vector<ScoredEntry> SourceEntriesForScore(const std::string& text);

}  // namespace ostrel::score
