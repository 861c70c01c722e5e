// From read pictures to SubRip entries: times in milliseconds, placement,
// italic lines, and the lists a person checks (entries with doubtful words,
// pictures without readable text).
#pragma once

#include <string>
#include <vector>

#include "ocr/picture_text.h"
#include "supkit/show_times.h"
#include "subrip/subrip_entry.h"
#include "supkit/subtitle_block.h"

namespace ostrel::ocr {

// One shown picture of a stream and what was read from it.
struct ReadPicture {
    int blockNumber = 0;  // from 1, in stream order
    ShowTimes times;
    DisplayRect rect;     // where the picture lies in the frame
    PictureText text;
};

// The frame height when a stream does not say: 480 or 576 lines, whichever
// holds every picture, or the lowest picture's bottom beyond that.
int GuessFrameHeight(const std::vector<SubtitleBlock>& blocks);

// True when the text's middle lies in the upper half of the frame.
bool PlacedAtTop(const DisplayRect& rect, const PixelBox& ink, int frameHeight);

// The SubRip entry of a picture with text.
SubRipEntry MakeEntry(const ReadPicture& picture, int frameHeight);

// The picture's lines joined by " | ", each doubtful word in [brackets].
std::string MarkedText(const PictureText& text);

// The entries of a stream, and which read picture each came from.
struct StreamEntries {
    std::vector<SubRipEntry> all;
    std::vector<std::size_t> allSources;     // index into the read pictures, per entry
    std::vector<SubRipEntry> forced;         // only the forced shows, numbered on their own
    std::vector<std::size_t> unreadable;     // read pictures without text
};

StreamEntries MakeStreamEntries(const std::vector<ReadPicture>& pictures, int frameHeight);

}  // namespace ostrel::ocr
