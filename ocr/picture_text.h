// Reading the text of one sub-picture: which indices are text, the clean
// picture of each line, the engine's words, and each line's slant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ocr/index_picture.h"
#include "ocr/text_colours.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

// Words whose confidence (0 to 100) lies below this are doubtful.
constexpr float DoubtfulConfidence = 70.0f;
// A picture whose words average below this is not text (noise, a pattern):
// it has no readable text. Text, even when hard to read, averages above 80.
constexpr float ReadableConfidence = 40.0f;
// A picture of more pixels than the largest frame sub-pictures are shown on
// (1920x1080) is not read. The format allows 4096x4096, on which the reading
// would take seconds and a quarter of a gigabyte for each thread.
constexpr std::int64_t MaxReadPixels = std::int64_t{1920} * 1080;

struct RecognisedWord {
    std::string text;  // UTF-8
    float confidence = 0;
    bool doubtful = false;
};

struct RecognisedLine {
    std::vector<RecognisedWord> words;
    double slant = 0;     // degrees, see MeasureSlant
    bool italic = false;
    PixelBox box;         // the line's ink in the picture

    // The words separated by single spaces.
    std::string Text() const;
};

struct PictureText {
    std::vector<RecognisedLine> lines;  // in reading order; empty when nothing was read
    PixelBox inkBox;                    // the text's ink in the picture; empty when there is none
    ColourSet textColours{};
    bool tooLarge = false;              // more than MaxReadPixels: not read; inkBox is the whole picture

    bool AnyDoubtful() const;
};

// Reads the text of `picture` with `engine`.
PictureText ReadPictureText(platform::OcrEngine* engine, const IndexPicture& picture, const ColourHints& hints);

// Decodes the picture of `header` and reads it as ReadPictureText does, or,
// when it is larger than MaxReadPixels, marks it too large without decoding it.
PictureText ReadShownPicture(platform::OcrEngine* engine, const ControlHeader& header, const ColourHints& hints);

}  // namespace ostrel::ocr
