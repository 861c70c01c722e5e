// SPDX-License-Identifier: GPL-3.0-or-later
// What a run found in one input, beyond its problems: what kind of input it
// is, its tracks, what the text recogniser read, the outputs placed. The
// handlers fill what they know; the driver prints it as the input's summary
// when the run reports in JSON (json_events.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One track (stream) of an input, numbered from 1 in the input's order.
struct TrackReport {
    int number = 0;
    std::string language;             // its language id ("en"); empty when unknown
    std::vector<std::string> flags;   // "forced", "default", ... as the input marks the track
    std::string ocrLanguage;          // the engine's languages it was read with (OstrelOCR)
    std::string ocrEvidence;          // why: "-lang:", "the track's language", or the evidence of the first pictures
    std::optional<std::size_t> entries;   // entries written (OstrelOCR)
    std::optional<std::size_t> doubtful;  // entries with a doubtful word (OstrelOCR)
};

struct InputReport {
    std::string kind;                  // "dvd-sup", "pgs-sup", "vobsub", "dvd-disc" ...; empty when not known
    std::vector<TrackReport> tracks;
    std::vector<std::string> outputs;  // the outputs placed, in order
    // The input holds nothing the program reads, which is no fault of it (a
    // film without picture subtitles): noted, and the run's status stays 0.
    bool nothingToRead = false;
    // The input was left alone: its outputs exist (-skip).
    bool skipped = false;
    // The track being worked on (0: none), and for each problem noted the
    // track it was noted for.
    int currentTrack = 0;
    std::vector<int> problemTracks;
};

// The track numbered `number`, added when missing.
TrackReport* ReportedTrack(InputReport* report, int number);

}  // namespace ostrel
