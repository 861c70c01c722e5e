// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of a read stream on standard error.
#include "ocr/stream_report.h"

#include <cstdio>

#include "ocr/ocr_driver.h"
#include "subrip/subrip_time.h"

namespace ostrel::ocr {
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string StartTime(const PictureRecord& picture) {
    return FormatSubRipTime(MillisecondsFromTicks(picture.times.startTicks));
}

std::string WhyNoEntry(const PictureRecord& picture) {
    if (picture.problem == PictureProblem::TooLarge) {
        return "holds a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
               " pixels, larger than a 1920x1080 frame,";
    }
    return "holds no readable text";
}

}  // namespace

void ListBlocksWithoutShow(const std::string& streamName, const std::vector<int>& blockNumbers) {
    for (int block : blockNumbers) {
        std::fprintf(stderr, "%s: %s block %d has no show command and gets no entry\n", ProgramName,
                     streamName.c_str(), block);
    }
}

void ListDoubtfulEntries(const std::string& subRipPath, const std::vector<PictureRecord>& pictures) {
    for (const PictureRecord& picture : pictures) {
        if (picture.entryNumber == 0 || !picture.AnyDoubtful()) continue;
        std::fprintf(stderr, "%s: %s entry %d (%s) has doubtful words: %s\n", ProgramName, Quoted(subRipPath).c_str(),
                     picture.entryNumber, StartTime(picture).c_str(), MarkedText(picture).c_str());
    }
}

void ListPicturesWithoutEntry(const std::string& streamName, const std::vector<PictureRecord>& pictures) {
    for (const PictureRecord& picture : pictures) {
        if (picture.problem == PictureProblem::None) continue;
        std::fprintf(stderr, "%s: %s block %d (%s) %s and gets no entry\n", ProgramName, streamName.c_str(),
                     picture.blockNumber, StartTime(picture).c_str(), WhyNoEntry(picture).c_str());
    }
}

std::string MarkedText(const PictureRecord& picture) {
    std::string marked;
    for (const RecognisedLine& line : picture.lines) {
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
