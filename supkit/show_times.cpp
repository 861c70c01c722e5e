// SPDX-License-Identifier: GPL-3.0-or-later
// Show and stop times of sub-pictures.
#include "supkit/show_times.h"

#include "supkit/sub_picture_unit.h"

namespace ostrel {

ShowTimes FindShowTimes(const SubtitleBlock& block) {
    ShowTimes times;
    const std::size_t count = UsedHeaderCount(block);
    for (std::size_t i = 0; i < count; ++i) {
        const ControlHeader& header = block.headers[i];
        // Summed in 64 bits: a block starting at 90000 with a header delay of 2048 gives 92048.
        const std::int64_t at = static_cast<std::int64_t>(block.startTime) + header.delay;
        if (header.command == CommandShow && !times.shown) {
            times.shown = true;
            times.forced = header.forced;
            times.startTicks = at;
            times.showHeader = i;
        } else if (header.command == CommandHide && times.shown && !times.hidden && at >= times.startTicks) {
            times.hidden = true;
            times.endTicks = at;
            times.stopHeader = i;
        }
    }
    return times;
}

LastShowAndStop FindLastShowAndStop(const SubtitleBlock& block) {
    LastShowAndStop last;
    const std::size_t count = UsedHeaderCount(block);
    for (std::size_t i = 0; i < count; ++i) {
        // Later matches overwrite earlier ones, so each index ends as the last one; headers with
        // other commands leave both untouched.
        if (block.headers[i].command == CommandShow) last.showHeader = i;
        if (block.headers[i].command == CommandHide) last.stopHeader = i;
    }
    return last;
}

void FillOpenEnds(std::vector<ShowTimes>* times) {
    for (std::size_t i = 0; i < times->size(); ++i) {
        ShowTimes& open = (*times)[i];
        if (!open.shown || open.hidden) continue;
        // The end used when no later entry in the vector starts after this one.
        open.endTicks = open.startTicks + UnendedShowTicks;
        for (std::size_t k = i + 1; k < times->size(); ++k) {
            const ShowTimes& next = (*times)[k];
            // The first later entry that starts strictly later sets the end. Entries that start at
            // the same time or earlier are passed over, so the vector's order matters.
            if (next.shown && next.startTicks > open.startTicks) {
                open.endTicks = next.startTicks;
                break;
            }
        }
    }
}

}  // namespace ostrel
