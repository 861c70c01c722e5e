// SPDX-License-Identifier: GPL-3.0-or-later
// The units of a VobSub's streams: gathered from the index and the packs of
// the ".sub", and laid out into them.
#include "supkit/vobsub_units.h"

#include <cstdio>
#include <limits>

#include "supkit/vobsub_packs.h"

namespace ostrel {
namespace {

// A PTS is trusted only within one millisecond's worth of ticks of the index's timestamp, on
// either side.
constexpr std::int64_t PtsTolerance = TicksPerMillisecond;  // 1 ms either way
// The largest value a uint32 holds; rejecting times above it keeps the cast to startTime below
// from wrapping.
constexpr std::int64_t MaxStartTime = std::numeric_limits<std::uint32_t>::max();

// The unit's time in ticks, by the rule the header gives; -1 when
// it falls outside the 32-bit time stamp of a ".sup" block.
std::int64_t UnitTime(const VobSubUnit& unit, const VobSubIndexEntry& entry) {
    const std::int64_t indexTicks = entry.timestamp * TicksPerMillisecond;
    const std::int64_t delayTicks = entry.delay * TicksPerMillisecond;
    const auto pts = static_cast<std::int64_t>(unit.pts);
    // Both differences are checked rather than an absolute value. A unit with no PTS, or one whose
    // PTS restarted (index at 5000 ms, PTS near 0), falls back to the index's ticks.
    const bool ptsAgrees = unit.hasPts && pts - indexTicks <= PtsTolerance && indexTicks - pts <= PtsTolerance;
    // The delay is added to whichever base was chosen; a sum below zero or above MaxStartTime
    // gives -1.
    const std::int64_t time = (ptsAgrees ? pts : indexTicks) + delayTicks;
    return time < 0 || time > MaxStartTime ? -1 : time;
}

std::string UnitPlace(const VobSubIndexEntry& entry) {
    char text[64];
    // The file position is padded to nine hex digits; the 64-byte buffer also holds a full
    // 16-digit value.
    std::snprintf(text, sizeof text, "unit at filepos %09llX: ", static_cast<unsigned long long>(entry.filePosition));
    return text;
}

// Each index entry is gathered with the stream's index as its stream number. An entry that fails
// is noted by its index line and dropped, so `units` keeps index order but may hold fewer units
// than there are entries.
void GatherStream(const VobSubIndexStream& stream, std::span<const std::uint8_t> sub, const VobSubPackets& packets,
                  VobSubUnitStream* out, std::vector<LocatedProblem>* problems) {
    out->id = stream.id;
    out->index = stream.index;
    for (const VobSubIndexEntry& entry : stream.entries) {
        VobSubUnit unit;
        const VobSubUnitStatus status = GatherVobSubUnit(sub, packets, entry.filePosition, stream.index, &unit);
        if (status != VobSubUnitStatus::Ok) {
            problems->push_back(LineProblem(entry.lineNumber, UnitPlace(entry) + VobSubUnitStatusText(status)));
            continue;
        }
        const std::int64_t time = UnitTime(unit, entry);
        if (time < 0) {
            problems->push_back(LineProblem(entry.lineNumber, UnitPlace(entry) + "time outside the range of a .sup time stamp"));
            continue;
        }
        VobSubStreamUnit& kept = out->units.emplace_back();
        kept.startTime = static_cast<std::uint32_t>(time);
        kept.spare = entry.spare;
        kept.filePosition = entry.filePosition;
        kept.lineNumber = entry.lineNumber;
        // The unit's bytes are moved out, since `unit` is rebuilt on the next entry.
        kept.bytes = std::move(unit.bytes);
    }
}

}  // namespace

std::vector<VobSubUnitStream> GatherVobSubStreams(const VobSubIndex& index, std::span<const std::uint8_t> sub,
                                                  std::vector<LocatedProblem>* problems) {
    // A local sink lets callers pass null `problems`; its notes are then discarded.
    std::vector<LocatedProblem> ignored;
    if (problems == nullptr) problems = &ignored;
    // The packs are scanned once and shared by every stream. Their problems come before any unit's
    // problems.
    const VobSubPackets packets = ScanVobSubPacks(sub);
    problems->insert(problems->end(), packets.problems.begin(), packets.problems.end());
    // Sized to match the index, so output i belongs to index stream i even when it keeps no units.
    std::vector<VobSubUnitStream> streams(index.streams.size());
    for (std::size_t i = 0; i < index.streams.size(); ++i)
        GatherStream(index.streams[i], sub, packets, &streams[i], problems);
    return streams;
}

void AddVobSubUnit(VobSubOutput* output, std::size_t stream, std::span<const std::uint8_t> unit,
                   std::uint32_t startTime, std::uint32_t spare) {
    // A null output or an out-of-range stream adds nothing and reports nothing.
    if (output == nullptr || stream >= output->index.streams.size()) return;
    VobSubIndexStream& target = output->index.streams[stream];
    VobSubIndexEntry entry;
    // The index gets whole milliseconds, rounded down, while the packs get the exact tick time as
    // their PTS.
    entry.timestamp = TruncatedMillisecondsFromTicks(startTime);
    entry.spare = spare;
    // The append returns an offset within the unflushed buffer; adding subWritten gives the place
    // in the whole ".sub". For example, 4096 bytes written plus an offset of 2048 gives filepos
    // 6144.
    entry.filePosition = output->subWritten + AppendVobSubUnit(&output->sub, unit, startTime, target.index);
    target.entries.push_back(entry);
}

}  // namespace ostrel
