// The review page ("movie.ocr.html"): every picture of a stream beside the
// text read from it, doubtful words marked, and pictures without readable
// text said as such, so that a person can correct the SubRip file quickly.
// Pictures are embedded as PNG data, so the page stands on its own. Its
// lines end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ocr/picture_record.h"
#include "ocr/stream_pictures.h"

namespace ostrel::ocr {

struct ReviewSource {
    std::string inputName;      // the input's file name, for the title
    std::string subRipName;     // the SubRip file the entry numbers refer to
    std::optional<StreamPalette> palette;
};

// The page for the read pictures of a stream, once their entries are
// numbered (see MakeStreamEntries).
std::string MakeReviewPage(const ReviewSource& source, const std::vector<PictureRecord>& pictures);

}  // namespace ostrel::ocr
