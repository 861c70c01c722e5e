// SPDX-License-Identifier: GPL-3.0-or-later
// The review page ("movie.ocr.html"): every picture of a stream beside the
// text read from it, in a field that can be corrected, doubtful words
// marked, and pictures without readable text said as such. A button saves
// the corrected file in the format the run wrote first (SubRip, WebVTT or
// ASS); edits are kept in the browser until then. The
// page stands on its own (pictures as PNG data, its style and script inline,
// the entries as a JSON block) and works from a file without a server. Its
// lines end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ocr/output_formats.h"
#include "ocr/picture_record.h"
#include "ocr/stream_pictures.h"
#include "subrip/subrip_entry.h"

namespace ostrel::ocr {

struct ReviewSource {
    std::string inputName;      // the input's file name, for the title
    std::string subRipName;     // the output the entry numbers refer to, and the name it is saved as
    std::optional<StreamPalette> palette;
    OutputFormat format = OutputFormat::SubRip;  // the format of that output
    PlayFrame frame{};                            // the stream's frame, for the ASS head
};

// The page for the read pictures of a stream and the entries made of them
// (see MakeStreamEntries, which numbers the pictures). Saving the page
// unedited gives FormatOutputFile(format, entries, frame) byte for byte.
std::string MakeReviewPage(const ReviewSource& source, const std::vector<PictureRecord>& pictures,
                           const std::vector<SubRipEntry>& entries);

}  // namespace ostrel::ocr
