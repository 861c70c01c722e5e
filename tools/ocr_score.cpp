// SPDX-License-Identifier: GPL-3.0-or-later
// Scores recognised subtitles against the encoder source text or SubRip
// file they were made from: character error rate and italic marking of
// lines and of words, on one line.
//   ocr_score reference.txt recognised.srt
//   ocr_score reference.srt recognised.srt
//   ocr_score reference.txt recognised.txt   (one subtitle per line)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/text_score.h"

namespace {

// Reads the whole file as bytes. ok holds when the stream is still good or has stopped at end of
// file: a file that cannot be opened gives false, and an empty file gives true with empty text.
std::string ReadWholeFile(const char* path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

// A case-sensitive suffix test: "a.SRT" is not read as SubRip.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One subtitle per line of plain text.
std::vector<ostrel::score::ScoredEntry> PlainEntries(const std::string& text) {
    // Every line becomes one upright entry, blank lines included, so a blank line counts as an
    // empty subtitle.
    std::vector<ostrel::score::ScoredEntry> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) entries.push_back({{line, false}});
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: ocr_score reference.txt recognised.srt|recognised.txt\n");
        return 2;
    }
    bool referenceRead = false;
    bool recognisedRead = false;
    const std::string referenceText = ReadWholeFile(argv[1], &referenceRead);
    const std::string recognisedText = ReadWholeFile(argv[2], &recognisedRead);
    if (!referenceRead || !recognisedRead) {
        // Only one name is printed: the reference if it failed, otherwise the recognised file.
        std::fprintf(stderr, "ocr_score: cannot read \"%s\"\n", referenceRead ? argv[2] : argv[1]);
        return 1;
    }
    // The reference is read as SubRip when its name ends in ".srt" and as encoder source text
    // otherwise; the recognised file is read as SubRip or as plain lines.
    const auto reference = EndsWith(argv[1], ".srt") ? ostrel::score::SubRipEntriesForScore(referenceText)
                                                     : ostrel::score::SourceEntriesForScore(referenceText);
    const auto recognised = EndsWith(argv[2], ".srt") ? ostrel::score::SubRipEntriesForScore(recognisedText)
                                                      : PlainEntries(recognisedText);
    const ostrel::score::ErrorTally errors = ostrel::score::ScoreEntries(reference, recognised);
    const ostrel::score::ItalicTally italics = ostrel::score::ScoreItalics(reference, recognised);
    const ostrel::score::ItalicWordTally words = ostrel::score::ScoreItalicWords(reference, recognised);
    // All results go on one line, with Rate() scaled by 100 to print the error rate as a
    // percentage.
    std::printf("entries %zu/%zu characters %zu errors %zu cer %.3f%% italic %zu/%zu upright-marked %zu/%zu "
                "italic-words %zu/%zu upright-words-marked %zu/%zu unpaired %zu\n",
                recognised.size(), reference.size(), errors.characters, errors.errors, 100.0 * errors.Rate(),
                italics.italicMarked, italics.italicLines, italics.uprightMarked, italics.uprightLines,
                words.italicMarked, words.italicWords, words.uprightMarked, words.uprightWords,
                words.unmatchedEntries);
    // The scores never change the exit status: it is 0 whenever both files were read.
    return 0;
}
