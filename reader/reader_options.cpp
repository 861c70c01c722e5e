// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the programs that read sub-picture streams into text or
// HTML, and the check of a frame rate value.
#include "reader/reader_options.h"

#include <cstdlib>

#include "reader/disc_input.h"
#include "reader/video_file_reading.h"
#include "supkit/frame_time.h"

namespace ostrel {

// The whole value must parse as a number: "29.97" passes, "25fps" fails on the text left after it,
// and "" fails without strtod being called. The range check comes only after this.
std::string FrameRateValueProblem(const std::string& value) {
    const char* text = value.c_str();
    char* end = nullptr;
    const double rate = value.empty() ? 0 : std::strtod(text, &end);
    if (value.empty() || end == text || *end != '\0') return "not a number of frames per second (25, 29.97 ...)";
    if (!IsUsableFrameRate(rate)) {
        // The limit is shown as MaxFrameRate truncated to a whole number.
        return "a frame rate must be above 0 and at most " + std::to_string(static_cast<long>(MaxFrameRate));
    }
    return {};
}

// The order is the screens, "bitmap", and the frame-rate options, then the disc options, then the
// library options.
std::vector<OptionSpec> ReaderOptions() {
    std::vector<OptionSpec> options = {
        {"h", false, nullptr},    {"help", false, nullptr}, {"version", false, nullptr},
        {"bitmap", false, nullptr}, {"fr", true, FrameRateValueProblem}, {"pal", false, nullptr},
        {"ntsc", false, nullptr},
    };
    for (const OptionSpec& option : DiscOptions()) options.push_back(option);
    for (const OptionSpec& option : LibraryOptions()) options.push_back(option);
    return options;
}

std::vector<OptionSpec> DiscOptions() {
    // "title" and "track" take values checked by their own functions; "list" takes none.
    return {{"title", true, TitleValueProblem}, {"list", false, nullptr}, {"track", true, TrackValueProblem}};
}

}  // namespace ostrel
