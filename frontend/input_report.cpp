// SPDX-License-Identifier: GPL-3.0-or-later
// The tracks of an input's report.
#include "frontend/input_report.h"

namespace ostrel {

TrackReport* ReportedTrack(InputReport* report, int number) {
    for (TrackReport& track : report->tracks) {
        if (track.number == number) return &track;
    }
    report->tracks.push_back({});
    report->tracks.back().number = number;
    return &report->tracks.back();
}

}  // namespace ostrel
