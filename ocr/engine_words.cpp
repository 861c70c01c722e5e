// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's words, sorted into lines, each word's slant measured.
#include "ocr/engine_words.h"

#include <algorithm>
#include <utility>

#include "ocr/slant.h"
#include "platform/ascii_text.h"

namespace ostrel::ocr {
namespace {

// The band a word's middle lies in.
std::size_t BandOf(const platform::OcrWord& word, const std::vector<StackedBand>& bands) {
    const int middle = (word.top + word.bottom) / 2;
    std::size_t band = 0;
    while (band + 1 < bands.size() && middle >= bands[band + 1].top) ++band;
    return band;
}

// Measures how far the word's strokes lean as italics do (see
// MeasureWordSlant), unless the word is too narrow to tell (a stop, a comma,
// one round letter).
void MeasureItalics(const InkMask& mask, const StackedPicture& clean, std::size_t band, const TextBand& textBand,
                    const platform::OcrWord& word, RecognisedWord* recognised) {
    // One letter alone tells too little: an A or a W narrows a little by chance.
    const std::size_t letters = static_cast<std::size_t>(std::count_if(
        word.text.begin(), word.text.end(), [](char c) { return platform::IsAsciiLetterOrDigit(c) || (c & 0x80) != 0; }));
    if (letters < MinMeasuredLetters) return;
    const PixelBox box = clean.SourceBox(band, word.left, word.right, textBand.box, textBand.slant * UprightShare);
    const PixelBox ink = InkBounds(mask, box);
    if (ink.Empty() || ink.Width() < MinSlantWidthShare * textBand.box.Height()) return;
    recognised->widthShare = static_cast<double>(ink.Width()) / textBand.box.Height();
    recognised->italicEvidence = MeasureWordSlant(mask, ink).evidence;
}

}  // namespace

std::vector<RecognisedLine> ReadWords(platform::OcrEngine* engine, const StackedPicture& clean,
                                      const std::vector<TextBand>& bands, const InkMask& mask,
                                      platform::OcrLayout layout) {
    const std::vector<platform::OcrWord> words = platform::RecogniseWords(engine, clean.picture, layout);
    std::vector<RecognisedLine> lines;
    std::pair<std::size_t, int> lineKey{0, 0};  // band and engine line of the last line
    for (const platform::OcrWord& word : words) {
        const std::pair<std::size_t, int> key{BandOf(word, clean.bands), word.line};
        if (lines.empty() || lineKey != key) {
            lineKey = key;
            lines.emplace_back();
            lines.back().band = key.first;
        }
        RecognisedWord recognised{word.text, word.confidence, word.confidence < DoubtfulConfidence};
        MeasureItalics(mask, clean, key.first, bands[key.first], word, &recognised);
        lines.back().words.push_back(std::move(recognised));
    }
    for (RecognisedLine& line : lines) MarkItalicWords(&line, bands[line.band].slant);
    return lines;
}

void MarkItalicWords(RecognisedLine* line, double bandSlant) {
    // A line whose measured words are nearly all italic is an italic line:
    // its words are all italic, the short ones whose measure the slanted
    // ends of their neighbours spoil among them.
    // A word long enough and clearly upright makes it a mixed line.
    double italicWidth = 0;
    double measuredWidth = 0;
    bool clearlyUpright = false;
    for (const RecognisedWord& word : line->words) {
        if (!word.italicEvidence) continue;
        measuredWidth += word.widthShare;
        if (*word.italicEvidence > ItalicWordEvidence) italicWidth += word.widthShare;
        if (*word.italicEvidence <= ClearlyUprightEvidence && word.widthShare >= ClearlyUprightWidthShare)
            clearlyUpright = true;
    }
    const bool italicLine = measuredWidth > 0 ? italicWidth >= ItalicLineShare * measuredWidth && !clearlyUpright
                                              : IsItalicSlant(bandSlant);
    for (RecognisedWord& word : line->words) {
        const double least = word.widthShare < ShortWordShare ? ShortItalicWordEvidence : ItalicWordEvidence;
        word.italic = italicLine || (word.italicEvidence && *word.italicEvidence > least);
    }
    if (italicLine) {
        line->italic = !line->words.empty();
        return;
    }
    // A word too narrow to measure between two italic words is italic.
    for (std::size_t i = 1; i + 1 < line->words.size(); ++i) {
        if (!line->words[i].italicEvidence && line->words[i - 1].italic && line->words[i + 1].italic)
            line->words[i].italic = true;
    }
    line->italic = !line->words.empty() && std::all_of(line->words.begin(), line->words.end(),
                                                       [](const RecognisedWord& word) { return word.italic; });
}

double MeanConfidence(const std::vector<RecognisedLine>& lines) {
    double sum = 0;
    std::size_t words = 0;
    for (const RecognisedLine& line : lines) {
        for (const RecognisedWord& word : line.words) sum += word.confidence, ++words;
    }
    return words > 0 ? sum / static_cast<double>(words) : 0.0;
}

}  // namespace ostrel::ocr
