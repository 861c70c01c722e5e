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

SubRipEntry MakeEntry(const ReadPicture& picture, int frameHeight) {
    SubRipEntry entry;
    entry.timing.startMs = MillisecondsFromTicks(picture.times.startTicks);
    entry.timing.endMs = MillisecondsFromTicks(picture.times.endTicks);
    entry.onTop = PlacedAtTop(picture.rect, picture.text.inkBox, frameHeight);
    for (const RecognisedLine& line : picture.text.lines) {
        StyledLine styled;
        TextStyle style;
        style.italic = line.italic;
        AppendRun(&styled, line.Text(), style);
        entry.lines.push_back(std::move(styled));
    }
    return entry;
}

std::string MarkedText(const PictureText& text) {
    std::string marked;
    for (const RecognisedLine& line : text.lines) {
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

StreamEntries MakeStreamEntries(const std::vector<ReadPicture>& pictures, int frameHeight) {
    StreamEntries entries;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const ReadPicture& picture = pictures[i];
        if (picture.text.lines.empty()) {
            entries.unreadable.push_back(i);
            continue;
        }
        entries.all.push_back(MakeEntry(picture, frameHeight));
        entries.allSources.push_back(i);
        if (picture.times.forced) entries.forced.push_back(entries.all.back());
    }
    return entries;
}

}  // namespace ostrel::ocr
