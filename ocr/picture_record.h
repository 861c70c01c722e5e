// SPDX-License-Identifier: GPL-3.0-or-later
// One record per shown picture of a stream, carrying what every stage of the
// recogniser learns about it: where it comes from in the stream, the layer
// and lines of its text, the words the engine read, and what becomes of it
// (its SubRip entry, or why it gets none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr/index_picture.h"
#include "supkit/show_times.h"
#include "ocr/text_colours.h"
#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

// Why a shown picture gets no entry.
enum class PictureProblem {
    None,
    NoReadableText,  // no ink of the text's colours, or words too unsure to be text
    TooLarge,        // more pixels than are read (see MaxReadPixels); not decoded
};

// A band of rows that holds one line of ink (sometimes two touching ones),
// and the slant of its strokes.
struct TextBand {
    PixelBox box;       // the band's ink in the picture
    double slant = 0;   // degrees the strokes lean to the right, see MeasureSlant
};

struct RecognisedWord {
    std::string text;  // UTF-8, with the word fixes applied
    float confidence = 0;  // the engine's, 0 to 100
    bool doubtful = false;  // confidence below DoubtfulConfidence
    std::optional<double> italicEvidence{};  // how far its strokes lean as italics do, when wide enough to measure
    double widthShare = 0;                 // its ink's width over its line's height, when measured
    bool italic = false;
};

struct RecognisedLine {
    std::vector<RecognisedWord> words;
    std::size_t band = 0;  // the band (PictureRecord::bands) the line was read from
    bool italic = false;   // every word is italic

    // The words separated by single spaces.
    std::string Text() const;
};

struct PictureRecord {
    // From the stream.
    int blockNumber = 0;  // from 1, in stream order
    ShowTimes times;
    DisplayRect rect;     // where the picture lies in the frame
    const ControlHeader* header = nullptr;  // the control sequence that holds the picture; it decodes it
    int width = 0;        // of the decoded picture
    int height = 0;
    ColourHints hints;    // the alpha and, when the stream has a palette, the real colours
    // From reading it.
    ColourSet textColours{};            // the indices of the text layer
    std::optional<std::uint32_t> textRgb;  // the text's main colour (0xRRGGBB), when the stream's colours are known
    PixelBox inkBox;                    // the text's ink in the picture; empty when none was found
    std::vector<TextBand> bands;        // the lines of ink, top to bottom
    std::vector<RecognisedLine> lines;  // the engine's lines, in reading order
    double confidence = 0;              // the mean of the words' confidences
    PictureProblem problem = PictureProblem::None;
    // What it becomes.
    int entryNumber = 0;  // its entry in the SubRip file, from 1; 0 when it gets none

    std::int64_t PixelCount() const { return std::int64_t{width} * height; }
    bool AnyDoubtful() const;
};

}  // namespace ostrel::ocr
