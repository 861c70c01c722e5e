// SPDX-License-Identifier: GPL-3.0-or-later
// From read pictures to entries: which pictures get one and its number,
// times in milliseconds, placement, italic lines and words, and the text's
// colour.
#pragma once

#include <vector>

#include "ocr/picture_record.h"
#include "supkit/show_times.h"
#include "subrip/subrip_entry.h"
#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

// The frame height when a stream does not say: 480 or 576 lines, whichever
// holds every picture, or the lowest picture's bottom beyond that.
int GuessFrameHeight(const std::vector<SubtitleBlock>& blocks);

// True when the text's middle lies in the upper half of the frame.
bool PlacedAtTop(const DisplayRect& rect, const PixelBox& ink, int frameHeight);

// A recognised line as styled text: one italic run when the whole line is
// italic, else each run of italic words italic on its own, the stops after
// its last word upright ("He said <i>never</i>.").
StyledLine StyledWords(const RecognisedLine& line);

// The SubRip entry of a picture with text.
SubRipEntry MakeEntry(const PictureRecord& picture, int frameHeight);

// The entries of a stream.
struct StreamEntries {
    std::vector<SubRipEntry> all;
    std::vector<SubRipEntry> forced;  // only the forced shows, numbered on their own
};

// One entry for every picture without a problem, in stream order; each such
// picture's record gets the number of its entry. With
// `dropHearingImpaired` the entries lose their text for the hearing
// impaired (hearing_impaired.h); a picture that had nothing else gets no
// entry, and the entries after it are numbered on without a gap.
StreamEntries MakeStreamEntries(std::vector<PictureRecord>* pictures, int frameHeight,
                                bool dropHearingImpaired = false);

}  // namespace ostrel::ocr
