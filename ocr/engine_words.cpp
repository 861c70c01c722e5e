// The engine's words, sorted into lines, each word's slant measured.
#include "ocr/engine_words.h"

#include <algorithm>
#include <utility>

#include "ocr/slant.h"

namespace ostrel::ocr {
namespace {

// The band a word's middle lies in.
std::size_t BandOf(const platform::OcrWord& word, const std::vector<StackedBand>& bands) {
    const int middle = (word.top + word.bottom) / 2;
    std::size_t band = 0;
    while (band + 1 < bands.size() && middle >= bands[band + 1].top) ++band;
    return band;
}

// How far the word's strokes lean as italics do (see MeasureWordSlant); none
// when the word is too narrow to tell (a stop, a comma, one round letter).
std::optional<double> ItalicEvidence(const InkMask& mask, const StackedPicture& clean, std::size_t band,
                                     const TextBand& textBand, const platform::OcrWord& word) {
    const PixelBox box = clean.SourceBox(band, word.left, word.right, textBand.box, textBand.slant * UprightShare);
    const PixelBox ink = InkBounds(mask, box);
    if (ink.Empty() || ink.Width() < MinSlantWidthShare * textBand.box.Height()) return std::nullopt;
    return MeasureWordSlant(mask, ink).evidence;
}

}  // namespace

std::vector<RecognisedLine> ReadWords(platform::OcrEngine* engine, const StackedPicture& clean,
                                      const std::vector<TextBand>& bands, const InkMask& mask) {
    const std::vector<platform::OcrWord> words =
        platform::RecogniseWords(engine, clean.picture, platform::OcrLayout::Block);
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
        recognised.italicEvidence = ItalicEvidence(mask, clean, key.first, bands[key.first], word);
        lines.back().words.push_back(std::move(recognised));
    }
    for (RecognisedLine& line : lines) MarkItalicWords(&line, bands[line.band].slant);
    return lines;
}

void MarkItalicWords(RecognisedLine* line, double bandSlant) {
    const bool bandItalic = IsItalicSlant(bandSlant);
    for (RecognisedWord& word : line->words) {
        if (!word.italicEvidence) {
            word.italic = bandItalic;
        } else {
            word.italic = *word.italicEvidence > (bandItalic ? UprightWordEvidence : ItalicWordEvidence);
        }
    }
    // A word too narrow to measure takes the slant of its neighbours when
    // they agree.
    for (std::size_t i = 0; i < line->words.size(); ++i) {
        if (line->words[i].italicEvidence) continue;
        const RecognisedWord* before = i > 0 ? &line->words[i - 1] : nullptr;
        const RecognisedWord* after = i + 1 < line->words.size() ? &line->words[i + 1] : nullptr;
        if (before != nullptr && after != nullptr && before->italic == after->italic) {
            line->words[i].italic = before->italic;
        } else if (before == nullptr && after != nullptr) {
            line->words[i].italic = after->italic;
        } else if (after == nullptr && before != nullptr) {
            line->words[i].italic = before->italic;
        }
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
