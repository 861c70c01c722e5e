// SPDX-License-Identifier: GPL-3.0-or-later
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

// A word narrower than this share of its band's height is too short to
// measure its slant (see MarkItalicWords).
constexpr double MinSlantWidthShare = 0.4;
constexpr std::size_t MinMeasuredLetters = 2;  // bytes of letters; a letter beyond ASCII counts twice
// A word is italic when its italic evidence (see MeasureWordSlant) lies
// above this. Measured on the words of mixed lines: upright words lie at or
// below 0 (round letters and diagonals alone at 0), italic ones above.
constexpr double ItalicWordEvidence = 0.001;
// A word narrower than its line's height (one or two letters: "A", "it")
// needs more: a capital A or a W alone narrows a little by chance.
constexpr double ShortWordShare = 1.0;
constexpr double ShortItalicWordEvidence = 0.01;
// A line is italic as a whole when its italic words make up this share of
// the width of its measured words, and no word at least
// ClearlyUprightWidthShare of the line's height wide has an evidence at or
// below ClearlyUprightEvidence (the words of italic lines measured upright
// lie above -0.03; the upright words of mixed lines mostly far below).
constexpr double ItalicLineShare = 0.7;
constexpr double ClearlyUprightEvidence = -0.05;
constexpr double ClearlyUprightWidthShare = 1.0;

// Reads `clean` (the bands stacked, see StackCleanBands) in one pass of the
// engine. It is asked for a block, so that a band that holds two touching
// lines still comes back as two lines, unless `layout` says the picture is
// one line. The slant of each word is measured on its ink in `mask`, and
// its words marked (MarkItalicWords).
std::vector<RecognisedLine> ReadWords(platform::OcrEngine* engine, const StackedPicture& clean,
                                      const std::vector<TextBand>& bands, const InkMask& mask,
                                      platform::OcrLayout layout = platform::OcrLayout::Block);

// Marks the italic words of a line read from a band of slant `bandSlant`
// (degrees): all of them when the line is italic as a whole, else each by
// its own measure, a word too narrow to measure italic between italic
// words; and the
// line italic when all its words are. Without any word measured, the band's
// slant decides.
void MarkItalicWords(RecognisedLine* line, double bandSlant);

// The mean confidence of the lines' words; 0 when there are none.
double MeanConfidence(const std::vector<RecognisedLine>& lines);

}  // namespace ostrel::ocr
