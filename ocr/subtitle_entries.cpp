// SubRip entries of read pictures.
#include "ocr/subtitle_entries.h"

#include <algorithm>

namespace ostrel::ocr {
namespace {

constexpr int NtscFrameHeight = 480;
constexpr int PalFrameHeight = 576;

}  // namespace

int GuessFrameHeight(const std::vector<SubtitleBlock>& blocks) {
    int lowest = 0;
    for (const SubtitleBlock& block : blocks) {
        for (const ControlHeader& header : block.headers) lowest = std::max(lowest, header.rect.bottom + 1);
    }
    if (lowest <= NtscFrameHeight) return NtscFrameHeight;
    return std::max(lowest, PalFrameHeight);
}

bool PlacedAtTop(const DisplayRect& rect, const PixelBox& ink, int frameHeight) {
    if (ink.Empty()) return false;
    const int middleTwice = 2 * rect.top + ink.top + ink.bottom;
    return middleTwice < frameHeight;
}

SubRipEntry MakeEntry(const PictureRecord& picture, int frameHeight) {
    SubRipEntry entry;
    entry.timing.startMs = MillisecondsFromTicks(picture.times.startTicks);
    entry.timing.endMs = MillisecondsFromTicks(picture.times.endTicks);
    entry.onTop = PlacedAtTop(picture.rect, picture.inkBox, frameHeight);
    for (const RecognisedLine& line : picture.lines) {
        StyledLine styled;
        TextStyle style;
        style.italic = line.italic;
        AppendRun(&styled, line.Text(), style);
        entry.lines.push_back(std::move(styled));
    }
    return entry;
}

StreamEntries MakeStreamEntries(std::vector<PictureRecord>* pictures, int frameHeight) {
    StreamEntries entries;
    for (PictureRecord& picture : *pictures) {
        if (picture.problem != PictureProblem::None) continue;
        entries.all.push_back(MakeEntry(picture, frameHeight));
        picture.entryNumber = static_cast<int>(entries.all.size());
        if (picture.times.forced) entries.forced.push_back(entries.all.back());
    }
    return entries;
}

}  // namespace ostrel::ocr
