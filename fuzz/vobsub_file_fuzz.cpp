// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: OstrelVobSub's whole per-file path. An input that begins with
// a VobSub index's first line is cut where the first MPEG pack starts: the
// text before it becomes "in.idx", the rest "in.sub", and the VobSub is
// converted to ".sup" files. Any other input is written as "in.sup" and
// converted to a VobSub.
//
// One input does a bounded amount of work: the index keeps its first
// MaxStreams streams (each stream is a ".sup" written and renamed), and a
// ".sup" its blocks within fuzz::BoundedSupInput. More streams or blocks only
// repeat what fewer reach, and would slow the search down.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "supkit/vobsub_index.h"
#include "vobsub/vobsub_convert.h"
#include "frontend/output_gate.h"

namespace {

using namespace ostrel;

constexpr std::array<std::uint8_t, 4> PackStart = {0x00, 0x00, 0x01, 0xBA};
constexpr std::size_t MaxStreams = 8;
constexpr std::size_t MaxBlocks = 32;
constexpr std::string_view StreamLine = "\nid:";

// The index text up to its (MaxStreams + 1)th "id:" line.
fuzz::Input BoundedIndex(fuzz::Input index) {
    const std::string_view text(reinterpret_cast<const char*>(index.data()), index.size());
    std::size_t at = 0;
    for (std::size_t streams = 0; streams <= MaxStreams; ++streams) {
        at = text.find(StreamLine, at);
        if (at == std::string_view::npos) return index;
        at += 1;
    }
    return index.first(at - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    const char* name = "in.sup";
    if (LooksLikeVobSubIndex(bytes)) {
        const auto pack = std::search(bytes.begin(), bytes.end(), PackStart.begin(), PackStart.end());
        const auto cut = static_cast<std::size_t>(pack - bytes.begin());
        fuzz::WriteScratchFile("in.sub", bytes.subspan(cut));
        name = "in.idx";
        fuzz::WriteScratchFile(name, BoundedIndex(bytes.first(cut)));
    } else {
        fuzz::WriteScratchFile(name, fuzz::BoundedSupInput(bytes, MaxBlocks));
    }
    const auto path = fuzz::ScratchFolder() / name;
    const FileOutcome outcome = ostrel::RunFileHandler(ConvertVobSub, OptionList{}, path.c_str());
    fuzz::Require(fuzz::FailsOnlyWithoutSubtitles(outcome),
                  "the converter fails a file only when it holds no subtitles");
    fuzz::ClearScratchFolder();
    return 0;
}
