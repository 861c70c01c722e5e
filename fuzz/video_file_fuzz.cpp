// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a video file (Matroska, MP4, MPEG-TS, an MPEG program
// stream) read by libavformat from bytes in memory through a custom reader,
// then the same bytes as a file through the shared input: every picture
// subtitle track opened as its part and each of its units read, PGS and DVB
// pictures made into blocks on a small frame, "-list" text made of the
// tracks. One input does a bounded amount of work: the containers' own
// packets are as large as the input, and at most MaxUnits units are parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/media_container.h"
#include "reader/subtitle_input.h"
#include "reader/video_file_reading.h"

namespace {

using namespace ostrel;

constexpr std::size_t MaxUnits = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    const platform::MediaContents inMemory = platform::ReadMediaContainerBytes(bytes);
    if (inMemory.opened) (void)VideoFileListingText("input.mkv", inMemory);

    const std::string path = fuzz::WriteScratchFile("input.vob", bytes).string();
    FileOutcome outcome;
    InputSource source = OpenInput(OptionList{}, path, &outcome);
    std::size_t units = 0;
    for (const InputPart& part : source.parts) {
        SubtitleInput input;
        if (!OpenInputPart(&source, part, &input, &outcome)) continue;
        input.pgs.choice.dvd = DvdFrame{360, 288};
        InputUnit unit;
        SubtitleBlock block;
        while (units < MaxUnits && ReadInputUnit(&input, 0, &unit, &block)) ++units;
    }
    return 0;
}
