// Opening an input and handing its streams to a reading program.
#include "reader/each_stream.h"

#include <string>

namespace ostrel {

FileOutcome HandleEachStream(const OptionList& options, const char* fullPath, StreamHandler handler) {
    FileOutcome outcome;
    SubtitleInput input;
    if (!OpenSubtitleInput(fullPath != nullptr ? fullPath : "", &input, &outcome)) return outcome;
    for (std::size_t stream = 0; stream < input.streams.size(); ++stream) handler(options, &input, stream, &outcome);
    return outcome;
}

}  // namespace ostrel
