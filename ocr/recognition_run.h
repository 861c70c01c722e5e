// Recognising the pictures of a stream on several threads. Each thread loads
// its own engine once and takes pictures one by one; every picture's result
// lands in its own slot, so the outcome is the same for any number of threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ocr/picture_text.h"
#include "ocr/text_colours.h"
#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

// One picture to read: the control sequence that holds it, and its colours.
struct PictureJob {
    const ControlHeader* header = nullptr;
    ColourHints hints;
};

struct RecognitionSettings {
    std::string languages = "eng";
    int threads = 1;            // at least 1
    bool showProgress = false;  // draw a progress line on standard error
};

// Reads every job's picture into `texts` (one per job, in order). False when
// an engine could not be started; `texts` is then incomplete.
bool RecognisePictures(const std::vector<PictureJob>& jobs, const RecognitionSettings& settings,
                       std::vector<PictureText>* texts);

}  // namespace ostrel::ocr
