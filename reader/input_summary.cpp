// SPDX-License-Identifier: GPL-3.0-or-later
// The kind and tracks of an open input, for the run's summary.
#include "reader/input_summary.h"

namespace ostrel {

const char* InputKindLabel(InputKind kind) {
    switch (kind) {
    case InputKind::DvdSup: return "dvd-sup";
    case InputKind::PgsSup: return "pgs-sup";
    case InputKind::VobSubIndex: return "vobsub";
    case InputKind::DvdDisc: return "dvd-disc";
    case InputKind::BluRayDisc: return "bluray-disc";
    case InputKind::VideoFile: return "video";
    // Kinds that are refused get an empty label.
    default: return "";
    }
}

int ReportInputTracks(const SubtitleInput& input, FileOutcome* outcome) {
    InputReport& report = outcome->report;
    report.kind = InputKindLabel(input.kind);
    const int before = static_cast<int>(report.tracks.size());
    for (std::size_t i = 0; i < input.streams.size(); ++i) {
        // Each stream's track number follows the tracks already reported: with 2 reported, streams
        // 0 and 1 become tracks 3 and 4.
        TrackReport* track = ReportedTrack(&report, before + static_cast<int>(i) + 1);
        track->language = input.streams[i].id;
        track->flags = input.streams[i].flags;
    }
    // Callers add a stream's index plus one to this to get its track number.
    return before;
}

}  // namespace ostrel
