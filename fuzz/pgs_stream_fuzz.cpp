// Fuzz target: a Blu-ray presentation graphics (PGS) stream read from bytes
// in memory into display sets, each set's screen composed, and, for one
// input in PageEvery (by its size), OstrelHTML's page of the stream written
// from a scratch file: the page goes through files and costs seven times
// what the rest does, and would slow the search down as much.
//
// One input does a bounded amount of work. The reader keeps every set's
// screen, decoded: a few kilobytes that define one large object and show it
// in set after set ask for gigabytes. Inputs are read only when every object
// they declare has at most MaxObjectPixels pixels, they place at most
// MaxPlacements objects in all, and every frame has at most MaxFramePixels
// pixels (a composed screen can be as large as its frame). What lies beyond
// only repeats what smaller objects, fewer sets and smaller frames reach,
// and would slow the search down.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "htmlview/pgs_page.h"
#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"

namespace {

using namespace ostrel;

constexpr std::uint64_t MaxObjectPixels = std::uint64_t{1} << 16;
constexpr std::uint64_t MaxFramePixels = std::uint64_t{1} << 20;
constexpr std::size_t MaxPlacements = 64;
constexpr std::size_t PageEvery = 8;
constexpr std::size_t SizeFieldsAt = 4;        // in an object's payload: after id, version, sequence flags
constexpr std::size_t FirstPartAt = 3;         // the sequence flags
constexpr std::size_t ObjectCountAt = 10;      // in a composition's payload
constexpr std::size_t FrameFieldsSize = 4;     // a composition's width and height
constexpr std::uint8_t FirstInSequence = 0x80;

unsigned WordAt(fuzz::Input bytes, std::size_t at) { return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]); }

// True when the stream's declared sizes and placements stay within the
// bounds above (what the reader would reject anyway counts as within).
bool WithinBounds(fuzz::Input bytes) {
    std::size_t placements = 0;
    for (std::size_t at = 0; bytes.size() - at >= PgsSegmentHeadSize;) {
        const std::uint8_t type = bytes[at + 10];
        const std::size_t size = WordAt(bytes, at + 11);
        const fuzz::Input payload = bytes.subspan(at + PgsSegmentHeadSize, std::min(size, bytes.size() - at - PgsSegmentHeadSize));
        at += PgsSegmentHeadSize + payload.size();
        if (type == PgsObjectType && payload.size() >= SizeFieldsAt + 7 && (payload[FirstPartAt] & FirstInSequence) &&
            std::uint64_t{WordAt(payload, SizeFieldsAt + 3)} * WordAt(payload, SizeFieldsAt + 5) > MaxObjectPixels)
            return false;
        if (type != PgsCompositionType) continue;
        if (payload.size() >= FrameFieldsSize &&
            std::uint64_t{WordAt(payload, 0)} * WordAt(payload, 2) > MaxFramePixels)
            return false;
        if (payload.size() > ObjectCountAt) placements += payload[ObjectCountAt];
        if (placements > MaxPlacements) return false;
    }
    return true;
}

void CheckStream(const PgsStream& stream, std::size_t size) {
    for (const PgsProblem& problem : stream.problems)
        fuzz::Require(problem.offset < size, "every problem lies inside the stream");
    for (const PgsDisplaySet& set : stream.sets) {
        for (const PgsShownObject& object : set.shown) {
            fuzz::Require(object.width > 0 && object.height > 0 &&
                              object.pixels.size() == static_cast<std::size_t>(object.width) * object.height,
                          "a shown object has its pixels");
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
    const FileOutcome outcome = WritePgsReport(OptionList{{"fr:23.976"}}, path.string());
    fuzz::Require(outcome.status != FileStatus::Failed, "the viewer never fails a file");
    fuzz::ClearScratchFolder();
    return 0;
}
