// One sub-picture to lines of words.
#include "ocr/picture_text.h"

#include <algorithm>

#include "ocr/clean_picture.h"
#include "ocr/slant.h"
#include "ocr/text_lines.h"
#include "ocr/word_fixes.h"

namespace ostrel::ocr {
namespace {

// How far a slanted line is set upright before the engine reads it. The
// engine knows italics; fully upright, an italic capital I becomes a bare
// stroke it takes for a small i, while half-way it reads both best.
constexpr double UprightShare = 0.5;

// Reads one band of ink. The engine is asked for a block, so that a band that
// holds two touching lines still comes back as two lines.
std::vector<RecognisedLine> ReadBand(platform::OcrEngine* engine, const InkMask& mask, const PixelBox& band) {
    const double slant = MeasureSlant(mask, band);
    const std::vector<platform::OcrWord> words =
        platform::RecogniseWords(engine, MakeCleanPicture(mask, band, slant * UprightShare), platform::OcrLayout::Block);
    const DictionaryCheck known = [engine](const std::string& text) {
        return platform::IsDictionaryWord(engine, text);
    };
    std::vector<RecognisedLine> lines;
    for (const platform::OcrWord& word : words) {
        if (lines.empty() || static_cast<std::size_t>(word.line) >= lines.size()) {
            lines.emplace_back();
            lines.back().slant = slant;
            lines.back().italic = IsItalicSlant(slant);
            lines.back().box = band;
        }
        lines.back().words.push_back({FixWord(word.text, known), word.confidence, word.confidence < DoubtfulConfidence});
    }
    return lines;
}

}  // namespace

std::string RecognisedLine::Text() const {
    std::string text;
    for (const RecognisedWord& word : words) {
        if (!text.empty()) text += ' ';
        text += word.text;
    }
    return text;
}

bool PictureText::AnyDoubtful() const {
    return std::any_of(lines.begin(), lines.end(), [](const RecognisedLine& line) {
        return std::any_of(line.words.begin(), line.words.end(),
                           [](const RecognisedWord& word) { return word.doubtful; });
    });
}

PictureText ReadPictureText(platform::OcrEngine* engine, const IndexPicture& picture, const ColourHints& hints) {
    PictureText text;
    text.textColours = FindTextColours(picture, hints).text;
    const InkMask mask = MakeInkMask(picture, text.textColours);
    text.inkBox = InkBounds(mask);
    if (text.inkBox.Empty()) return text;
    for (const PixelBox& band : FindTextLines(mask, text.inkBox)) {
        for (RecognisedLine& line : ReadBand(engine, mask, band)) text.lines.push_back(std::move(line));
    }
    return text;
}

}  // namespace ostrel::ocr
