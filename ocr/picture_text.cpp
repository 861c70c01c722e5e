// One sub-picture to lines of words.
#include "ocr/picture_text.h"

#include <algorithm>

#include "ocr/clean_picture.h"
#include "ocr/slant.h"
#include "ocr/text_lines.h"
#include "ocr/word_fixes.h"
#include "supkit/rle_codec.h"

namespace ostrel::ocr {
namespace {

// How far a slanted line is set upright before the engine reads it. The
// engine knows italics; fully upright, an italic capital I becomes a bare
// stroke it takes for a small i, while half-way it reads both best.
constexpr double UprightShare = 0.5;

// The clean pictures of the bands one below the other, each band set upright
// by its own slant; `tops` receives where each begins.
platform::GreyPicture StackBands(const InkMask& mask, const std::vector<PixelBox>& bands,
                                 const std::vector<double>& slants, std::vector<int>* tops) {
    std::vector<platform::GreyPicture> parts;
    platform::GreyPicture stacked;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        parts.push_back(MakeCleanPicture(mask, bands[i], slants[i] * UprightShare));
        tops->push_back(stacked.height);
        stacked.width = std::max(stacked.width, parts.back().width);
        stacked.height += parts.back().height;
    }
    stacked.pixels.assign(static_cast<std::size_t>(stacked.width) * stacked.height, 255);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (int y = 0; y < parts[i].height; ++y) {
            const auto row = parts[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * parts[i].width;
            std::copy(row, row + parts[i].width,
                      stacked.pixels.begin() + static_cast<std::ptrdiff_t>((*tops)[i] + y) * stacked.width);
        }
    }
    return stacked;
}

// The band a word's middle lies in.
std::size_t BandOf(const platform::OcrWord& word, const std::vector<int>& tops) {
    const int middle = (word.top + word.bottom) / 2;
    std::size_t band = 0;
    while (band + 1 < tops.size() && middle >= tops[band + 1]) ++band;
    return band;
}

// Reads the bands of ink in one pass of the engine. It is asked for a block,
// so that a band that holds two touching lines still comes back as two.
std::vector<RecognisedLine> ReadBands(platform::OcrEngine* engine, const InkMask& mask,
                                      const std::vector<PixelBox>& bands) {
    std::vector<double> slants;
    for (const PixelBox& band : bands) slants.push_back(MeasureSlant(mask, band));
    std::vector<int> tops;
    const std::vector<platform::OcrWord> words =
        platform::RecogniseWords(engine, StackBands(mask, bands, slants, &tops), platform::OcrLayout::Block);
    const DictionaryCheck known = [engine](const std::string& text) {
        return platform::IsDictionaryWord(engine, text);
    };
    std::vector<RecognisedLine> lines;
    std::vector<std::pair<std::size_t, int>> lineKeys;  // band and engine line of each line
    for (const platform::OcrWord& word : words) {
        const std::pair<std::size_t, int> key{BandOf(word, tops), word.line};
        if (lineKeys.empty() || lineKeys.back() != key) {
            lineKeys.push_back(key);
            lines.emplace_back();
            lines.back().slant = slants[key.first];
            lines.back().italic = IsItalicSlant(slants[key.first]);
            lines.back().box = bands[key.first];
        }
        lines.back().words.push_back({FixWord(word.text, known), word.confidence, word.confidence < DoubtfulConfidence});
    }
    return lines;
}

double MeanConfidence(const PictureText& text) {
    double sum = 0;
    std::size_t words = 0;
    for (const RecognisedLine& line : text.lines) {
        for (const RecognisedWord& word : line.words) sum += word.confidence, ++words;
    }
    return words > 0 ? sum / static_cast<double>(words) : 0.0;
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
    text.lines = ReadBands(engine, mask, FindTextLines(mask, text.inkBox));
    if (MeanConfidence(text) < ReadableConfidence) text.lines.clear();
    return text;
}

PictureText ReadShownPicture(platform::OcrEngine* engine, const ControlHeader& header, const ColourHints& hints) {
    const int width = DecodedSide(header.rect.left, header.rect.right);
    const int height = DecodedSide(header.rect.top, header.rect.bottom);
    if (std::int64_t{width} * height <= MaxReadPixels) return ReadPictureText(engine, DecodeIndexPicture(header), hints);
    PictureText text;
    text.tooLarge = true;
    text.inkBox = {0, 0, width, height};
    return text;
}

}  // namespace ostrel::ocr
