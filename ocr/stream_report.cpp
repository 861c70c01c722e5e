// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of a read stream, as the input's notes.
#include "ocr/stream_report.h"

#include <cstdio>

#include "ocr/ocr_driver.h"
#include "subrip/subrip_time.h"

namespace ostrel::ocr {
namespace {

// Puts the path in double quotes, the way stream names quote their input, so notes about a SubRip
// file and notes about a stream look alike.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The start in SubRip's time form. Ticks are first rounded to milliseconds, halves up: 90045 ticks
// is 1000.5 ms, which gives 1001.
std::string StartTime(const PictureRecord& picture) {
    return FormatSubRipTime(MillisecondsFromTicks(picture.times.startTicks));
}

// Only TooLarge gets its own reason; every other problem reads as no readable text. The trailing
// comma is there because the caller appends " and gets no entry".
std::string WhyNoEntry(const PictureRecord& picture) {
    if (picture.problem == PictureProblem::TooLarge) {
        return "holds a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
               " pixels, larger than a 1920x1080 frame,";
    }
    return "holds no readable text";
}

}  // namespace

void ListBlocksWithoutShow(const std::string& streamName, const std::vector<int>& blockNumbers, FileOutcome* outcome) {
    for (int block : blockNumbers)
        outcome->notes.push_back(streamName + " block " + std::to_string(block) + " has no show command and gets no entry");
}

void ListDoubtfulEntries(const std::string& subRipPath, const std::vector<PictureRecord>& pictures,
                         FileOutcome* outcome) {
    for (const PictureRecord& picture : pictures) {
        // Entry number 0 means no entry was kept: the picture had a problem, or its entry was
        // dropped as hearing impaired. Such pictures are never listed as doubtful.
        if (picture.entryNumber == 0 || !picture.AnyDoubtful()) continue;
        outcome->notes.push_back(Quoted(subRipPath) + " entry " + std::to_string(picture.entryNumber) + " (" +
                                 StartTime(picture) + ") has doubtful words: " + MarkedText(picture));
    }
}

void ListPicturesWithoutEntry(const std::string& streamName, const std::vector<PictureRecord>& pictures,
                              FileOutcome* outcome) {
    for (const PictureRecord& picture : pictures) {
        // Pictures whose entry was dropped as hearing impaired have no problem, so they are not
        // listed here.
        if (picture.problem == PictureProblem::None) continue;
        outcome->notes.push_back(streamName + " block " + std::to_string(picture.blockNumber) + " (" +
                                 StartTime(picture) + ") " + WhyNoEntry(picture) + " and gets no entry");
    }
}

std::string MarkedText(const PictureRecord& picture) {
    std::string marked;
    for (const RecognisedLine& line : picture.lines) {
        // The separator goes before every line that follows some text. A first line with no words
        // adds nothing, so the next line gets no separator. Example: "I", a doubtful "c4n", then
        // the line "go" gives "I [c4n] | go".
        if (!marked.empty()) marked += " | ";
        bool first = true;
        for (const RecognisedWord& word : line.words) {
            if (!first) marked += ' ';
            marked += word.doubtful ? "[" + word.text + "]" : word.text;
            first = false;
        }
    }
    return marked;
}

}  // namespace ostrel::ocr
