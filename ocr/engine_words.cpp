// The engine's words, sorted into lines.
#include "ocr/engine_words.h"

#include <utility>

#include "ocr/slant.h"

namespace ostrel::ocr {
namespace {

// The band a word's middle lies in.
std::size_t BandOf(const platform::OcrWord& word, const std::vector<int>& tops) {
    const int middle = (word.top + word.bottom) / 2;
    std::size_t band = 0;
    while (band + 1 < tops.size() && middle >= tops[band + 1]) ++band;
    return band;
}

}  // namespace

std::vector<RecognisedLine> ReadWords(platform::OcrEngine* engine, const StackedPicture& clean,
                                      const std::vector<TextBand>& bands) {
    const std::vector<platform::OcrWord> words =
        platform::RecogniseWords(engine, clean.picture, platform::OcrLayout::Block);
    std::vector<RecognisedLine> lines;
    std::pair<std::size_t, int> lineKey{0, 0};  // band and engine line of the last line
    for (const platform::OcrWord& word : words) {
        const std::pair<std::size_t, int> key{BandOf(word, clean.tops), word.line};
        if (lines.empty() || lineKey != key) {
            lineKey = key;
            lines.emplace_back();
            lines.back().band = key.first;
            lines.back().italic = IsItalicSlant(bands[key.first].slant);
        }
        lines.back().words.push_back({word.text, word.confidence, word.confidence < DoubtfulConfidence});
    }
    return lines;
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
