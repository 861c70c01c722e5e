// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip entries of read pictures.
#include "ocr/subtitle_entries.h"

#include <algorithm>
#include <string_view>

#include "ocr/hearing_impaired.h"
#include "ocr/language_scripts.h"

namespace ostrel::ocr {
namespace {

// The DVD frame heights that GuessFrameHeight chooses between.
constexpr int NtscFrameHeight = 480;
constexpr int PalFrameHeight = 576;
// Stops after the last word of an italic run that stay upright.
constexpr std::string_view RunEndMarks = ".,!?;:";

}  // namespace

// A line read as italic as a whole becomes one italic run. Otherwise each word is styled on its
// own. The gap before a word is italic only when both the word and the one before it are italic,
// so a run never starts or ends with an italic space.
StyledLine StyledWords(const RecognisedLine& line) {
    StyledLine styled;
    TextStyle italic;
    italic.italic = true;
    if (line.italic) {
        AppendRun(&styled, line.Text(), italic);
        return styled;
    }
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        const RecognisedWord& word = line.words[i];
        if (i > 0)
            AppendRun(&styled, WordGap(line.words[i - 1].text, word.text),
                      word.italic && line.words[i - 1].italic ? italic : TextStyle{});
        // Only the last word of an italic run gives up its trailing marks. Italic "said," followed
        // by upright "he" becomes italic "said" and an upright ",".
        const bool runEnds = word.italic && (i + 1 == line.words.size() || !line.words[i + 1].italic);
        std::size_t end = word.text.size();
        if (runEnds) {
            while (end > 0 && RunEndMarks.find(word.text[end - 1]) != std::string_view::npos) --end;
        }
        AppendRun(&styled, word.text.substr(0, end), word.italic ? italic : TextStyle{});
        AppendRun(&styled, word.text.substr(end), TextStyle{});
    }
    return styled;
}

// Looks for the lowest row any header reaches, plus one. Up to 480 the result is 480. Above that
// it is the larger of that row and 576: a bottom of 500 gives 576, a bottom of 700 gives 701. No
// blocks give 480.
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
    // The ink's rows are counted from the picture's top, hence the added rect.top. Doubling both
    // sides avoids halves. With rect.top 20 and ink rows 0 to 40, 2*20+0+40 = 80, which is less
    // than 480, so the entry goes on top.
    const int middleTwice = 2 * rect.top + ink.top + ink.bottom;
    return middleTwice < frameHeight;
}

SubRipEntry MakeEntry(const PictureRecord& picture, int frameHeight) {
    SubRipEntry entry;
    entry.timing.startMs = MillisecondsFromTicks(picture.times.startTicks);
    entry.timing.endMs = MillisecondsFromTicks(picture.times.endTicks);
    entry.onTop = PlacedAtTop(picture.rect, picture.inkBox, frameHeight);
    for (const RecognisedLine& line : picture.lines) entry.lines.push_back(StyledWords(line));
    entry.colour = picture.textRgb;
    return entry;
}

StreamEntries MakeStreamEntries(std::vector<PictureRecord>* pictures, int frameHeight, bool dropHearingImpaired) {
    StreamEntries entries;
    for (PictureRecord& picture : *pictures) {
        // The number is reset first, so a number left from an earlier call never survives on a
        // picture that gets no entry now.
        picture.entryNumber = 0;
        if (picture.problem != PictureProblem::None) continue;
        SubRipEntry entry = MakeEntry(picture, frameHeight);
        // When DropHearingImpaired returns false the entry is left out, and the picture keeps
        // entry number 0.
        if (dropHearingImpaired && !DropHearingImpaired(&entry)) continue;               // hearing impaired
        entries.all.push_back(std::move(entry));
        picture.entryNumber = static_cast<int>(entries.all.size());
        // The forced list holds copies. Entry numbers count positions in the full list, from 1,
        // not positions in the forced list.
        if (picture.times.forced) entries.forced.push_back(entries.all.back());
    }
    return entries;
}

}  // namespace ostrel::ocr
