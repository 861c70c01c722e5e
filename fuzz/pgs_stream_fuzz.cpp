// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a Blu-ray presentation graphics (PGS) stream read from bytes
// in memory into display sets, each set's screen composed, and, for one
// input in PageEvery (by its size), OstrelHTML's page of the stream written
// from a scratch file: the page goes through files and costs seven times
// what the rest does, and would slow the search down as much.
//
// One input does a bounded amount of work. The reader bounds what it holds
// itself (each object's code kept once, shared by the sets that show it,
// what the objects decode to within an epoch's and the stream's budget), but
// composing costs each placement up to its frame's pixels (and reading past
// its object's code): inputs are read only when every frame has at most
// MaxFramePixels pixels and the placements, each counted at its frame's
// pixels, come to at most MaxComposedPixels. What lies beyond only repeats
// what fewer sets and smaller frames reach, and would slow the search down.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frontend/output_gate.h"
#include "fuzz/fuzz_support.h"
#include "htmlview/html_report.h"
#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"

namespace {

using namespace ostrel;

constexpr std::uint64_t MaxFramePixels = std::uint64_t{1} << 20;
constexpr std::uint64_t MaxComposedPixels = std::uint64_t{1} << 26;
constexpr std::size_t PageEvery = 8;
constexpr std::size_t ObjectCountAt = 10;      // in a composition's payload
constexpr std::size_t FrameFieldsSize = 4;     // a composition's width and height

unsigned WordAt(fuzz::Input bytes, std::size_t at) { return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]); }

// True when the stream's frames and placements stay within the bounds above
// (what the reader would reject anyway counts as within).
bool WithinBounds(fuzz::Input bytes) {
    std::uint64_t composed = 0;
    for (std::size_t at = 0; bytes.size() - at >= PgsSegmentHeadSize;) {
        const std::uint8_t type = bytes[at + 10];
        const std::size_t size = WordAt(bytes, at + 11);
        const fuzz::Input payload = bytes.subspan(at + PgsSegmentHeadSize, std::min(size, bytes.size() - at - PgsSegmentHeadSize));
        at += PgsSegmentHeadSize + payload.size();
        if (type != PgsCompositionType || payload.size() < FrameFieldsSize) continue;
        const std::uint64_t framePixels = std::uint64_t{WordAt(payload, 0)} * WordAt(payload, 2);
        if (framePixels > MaxFramePixels) return false;
        if (payload.size() > ObjectCountAt) composed += framePixels * payload[ObjectCountAt];
        if (composed > MaxComposedPixels) return false;
    }
    return true;
}

void CheckStream(const PgsStream& stream, std::size_t size) {
    for (const LocatedProblem& problem : stream.problems)
        fuzz::Require(problem.offset < size, "every problem lies inside the stream");
    for (const PgsDisplaySet& set : stream.sets) {
        for (const PgsShownObject& object : set.shown) {
            fuzz::Require(object.width > 0 && object.height > 0 && object.object != nullptr && object.cropX >= 0 &&
                              object.cropY >= 0 && object.cropX + object.width <= object.object->width &&
                              object.cropY + object.height <= object.object->height,
                          "a shown object lies within its object");
        }
        const PgsScreen screen = ComposePgsScreen(set);
        if (screen.Empty()) continue;
        fuzz::Require(screen.x + screen.width <= set.composition.width &&
                          screen.y + screen.height <= set.composition.height &&
                          screen.pixels.size() == static_cast<std::size_t>(screen.width) * screen.height,
                      "the composed screen lies in the frame");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input bytes(data, size);
    if (!WithinBounds(bytes)) return 0;
    CheckStream(ReadPgsStream(bytes), size);
    if (size % PageEvery != 0) return 0;
    const auto path = fuzz::WriteScratchFile("in.sup", bytes);
    const FileOutcome outcome = RunFileHandler(WriteHtmlReport, OptionList{{"fr:23.976"}}, path.string());
    fuzz::Require(fuzz::FailsOnlyWithoutSubtitles(outcome), "the viewer fails a file only when it holds no subtitles");
    fuzz::ClearScratchFolder();
    return 0;
}
