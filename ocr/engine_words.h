// The engine's reading of the clean picture: its words, each with its
// confidence, sorted into the lines of the picture, and how sure the engine
// was of the picture as a whole.
#pragma once

#include <vector>

#include "ocr/clean_picture.h"
#include "ocr/picture_record.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

// Words whose confidence (0 to 100) lies below this are doubtful.
constexpr float DoubtfulConfidence = 70.0f;
// A picture whose words average below this is not text (noise, a pattern):
// it has no readable text. Text, even when hard to read, averages above 80.
constexpr float ReadableConfidence = 40.0f;

// Reads `clean` (the bands stacked, see StackCleanBands) in one pass of the
// engine. It is asked for a block, so that a band that holds two touching
// lines still comes back as two lines. Each line is marked italic when its
// band's slant is.
std::vector<RecognisedLine> ReadWords(platform::OcrEngine* engine, const StackedPicture& clean,
                                      const std::vector<TextBand>& bands);

// The mean confidence of the lines' words; 0 when there are none.
double MeanConfidence(const std::vector<RecognisedLine>& lines);

}  // namespace ostrel::ocr
