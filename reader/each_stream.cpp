// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an input and handing it, or its streams, to a reading program.
#include "reader/each_stream.h"

#include <string>

#include "reader/input_summary.h"

namespace ostrel {
namespace {

// Calls `work` with each part of the input opened.
template <typename Work>
FileOutcome ForEachPart(const OptionList& options, const char* fullPath, Work work) {
    // One outcome gathers the problems of opening the path, of each part and of the work done on
    // it, so the driver gets them together.
    FileOutcome outcome;
    const std::string path = fullPath != nullptr ? fullPath : "";
    // The path is opened once; its parts, one or a disc's titles as the options ask, are then
    // opened in turn from the same source.
    InputSource source = OpenInput(options, path, &outcome);
    for (const InputPart& part : source.parts) {
        SubtitleInput input;
        // A part that does not open is skipped, and the parts after it are still opened and
        // handled.
        if (!OpenInputPart(&source, part, &input, &outcome)) continue;
        // The part's streams are appended to the report after those of earlier parts; the count
        // reported before them comes back, so track numbers go on across titles.
        const int firstTrack = ReportInputTracks(input, &outcome);
        work(&input, firstTrack, &outcome);
        // Clears the track the work last set, so the next part starts with no track current.
        outcome.report.currentTrack = 0;
    }
    return outcome;
}

}  // namespace

FileOutcome HandleEachStream(const OptionList& options, const char* fullPath, OutputGate* gate,
                             StreamHandler handler) {
    return ForEachPart(options, fullPath, [&](SubtitleInput* input, int firstTrack, FileOutcome* outcome) {
        for (std::size_t stream = 0; stream < input->streams.size(); ++stream) {
            // Track numbers count from 1 and go on across parts: with 3 tracks reported before
            // this part, stream 0 is track 4.
            outcome->report.currentTrack = firstTrack + static_cast<int>(stream) + 1;
            handler(options, input, stream, gate, outcome);
        }
    });
}

FileOutcome HandleEachInput(const OptionList& options, const char* fullPath, OutputGate* gate,
                            InputHandler handler) {
    // The first track's number is not needed when the handler takes all streams at once.
    return ForEachPart(options, fullPath,
                       [&](SubtitleInput* input, int, FileOutcome* outcome) { handler(options, input, gate, outcome); });
}

}  // namespace ostrel
