// SPDX-License-Identifier: GPL-3.0-or-later
// A title's cells walked chunk by chunk, its sub-picture packets gathered
// into units per physical stream and timed on the title's clock.
#include "reader/dvd_title_units.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <span>

#include "supkit/dvd_palette.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_packs.h"

namespace ostrel {
namespace {

using platform::DvdCell;
using platform::DvdSectorSize;

// Time stamps are 33 bits wide, so their differences are wrapped with this mask; HalfClock, half
// that range, is where a difference is read as negative.
constexpr std::uint64_t ThirtyThreeBits = (std::uint64_t{1} << 33) - 1;
constexpr std::uint64_t HalfClock = std::uint64_t{1} << 32;

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A problem text of the pack reader without its own " at offset ..." (it
// counted from the chunk, not the file).
std::string BareProblemText(const std::string& text) {
    // rfind takes the last " at offset ", the one the pack reader added.
    const std::size_t at = text.rfind(" at offset ");
    return at == std::string::npos ? text : text.substr(0, at);
}

// The unit being gathered for one physical stream.
struct PendingUnit {
    // `active` while packets are being gathered; `sector` and `cellIndex` are those of the unit's
    // first packet, used for its place and its timing.
    bool active = false;
    VobSubUnit unit;
    std::uint32_t sector = 0;
    std::size_t cellIndex = 0;
};

// Reads one title.
struct TitleWalk {
    platform::DvdDisc* disc = nullptr;
    const platform::DvdTitle* title = nullptr;
    std::uint32_t chunkSectors = DvdChunkSectors;
    DvdTitleUnits* out = nullptr;

    platform::DvdTitleVobsPtr vobs;
    // Holds one entry per subtitle stream of the title, so packets of any other physical id are
    // ignored.
    std::map<int, PendingUnit> pending;             // by physical id: the streams read
    std::map<int, std::vector<DvdTitleUnit>> done;  // by physical id
    std::vector<std::uint32_t> cellStarts;          // title time of each cell's start
    std::vector<std::optional<std::uint64_t>> cellAnchors;  // each cell's first VOBU start PTM
    std::uint64_t scrambledSectors = 0;
    std::uint32_t firstScrambled = 0;
    std::string discPath;                           // for messages

    // Maps a title-relative sector to its VOB file and byte offset for messages.
    std::string Place(std::uint32_t sector, std::uint64_t byteInSector = 0) const {
        const platform::DvdFilePlace place = platform::DvdSectorPlace(vobs.get(), sector);
        return "at offset " + Hex(place.offset + byteInSector) + " of \"" + place.file + "\"";
    }

    // "stream 0x21 of title 1"
    std::string StreamText(int physicalId) const {
        return "stream " + Hex(VobSubSubstreamBase + static_cast<unsigned>(physicalId)) + " of " +
               platform::DvdTitleName(*title);
    }

    void Problem(const std::string& text) const { out->problems.push_back(text + " in \"" + discPath + "\""); }

    // The title time of a unit that starts in cell `cellIndex` with `pts`.
    std::uint32_t TitleTime(std::size_t cellIndex, std::uint64_t pts) const {
        const std::optional<std::uint64_t>& anchor = cellAnchors[cellIndex];
        const std::int64_t start = cellStarts[cellIndex];
        // A cell without an anchor puts all its units at the cell's start.
        if (!anchor) return static_cast<std::uint32_t>(start);
        // The gap from the cell's anchor is wrapped to 33 bits and read as signed: with anchor
        // 100, pts 90 and cell start 5000, `ahead` is 2^33-10, the offset -10 and the time 4990;
        // results below 0 are held at 0.
        const std::uint64_t ahead = (pts - *anchor) & ThirtyThreeBits;
        const std::int64_t offset = ahead >= HalfClock ? static_cast<std::int64_t>(ahead) - (std::int64_t{1} << 33)
                                                       : static_cast<std::int64_t>(ahead);
        return static_cast<std::uint32_t>(std::max<std::int64_t>(0, start + offset));
    }

    void Drop(int physicalId, PendingUnit* unit, VobSubUnitStatus status) const {
        // The problem names the unit's first sector; the slot is then cleared for the next unit.
        Problem(std::string(VobSubUnitStatusText(status)) + ": the unit of " + StreamText(physicalId) + " " +
                Place(unit->sector));
        *unit = PendingUnit{};
    }

    void Finish(int physicalId, PendingUnit* unit) {
        DvdTitleUnit record;
        record.pts = unit->unit.pts;
        record.startTime = TitleTime(unit->cellIndex, unit->unit.pts);
        record.sector = unit->sector;
        // The cell's own number is recorded, not its index in the title.
        record.cell = title->cells[unit->cellIndex].number;
        record.bytes = std::move(unit->unit.bytes);
        done[physicalId].push_back(std::move(record));
        *unit = PendingUnit{};
    }

    // One sub-picture packet of a stream being read, in disc order.
    void TakePacket(const VobSubPacket& packet, std::span<const std::uint8_t> payload, std::uint32_t sector,
                    std::size_t cellIndex) {
        const int physicalId = packet.substream - VobSubSubstreamBase;
        auto found = pending.find(physicalId);
        if (found == pending.end()) return;
        PendingUnit& unit = found->second;
        // A packet without PTS continues a unit, so with none open it is noted and dropped.
        if (!unit.active && !packet.hasPts) {
            Problem("a packet of " + StreamText(physicalId) + " that starts no unit " + Place(sector));
            return;
        }
        // A new PTS while a unit is open means that unit was cut: it is dropped as truncated and
        // the packet starts a new one.
        if (unit.active && packet.hasPts) Drop(physicalId, &unit, VobSubUnitStatus::Truncated);
        const bool first = !unit.active;
        if (first) {
            unit.active = true;
            unit.sector = sector;
            unit.cellIndex = cellIndex;
        }
        const VobSubUnitStatus status = AddVobSubUnitPacket(&unit.unit, packet, payload, first);
        // Truncated from AddVobSubUnitPacket here means more packets are still awaited; Ok
        // completes the unit and any other status drops it.
        if (status == VobSubUnitStatus::Ok) Finish(physicalId, &unit);
        else if (status != VobSubUnitStatus::Truncated) Drop(physicalId, &unit, status);
    }

    // Units still open when the packs stop following each other.
    void CutOpenUnits() {
        for (auto& [physicalId, unit] : pending)
            if (unit.active) Drop(physicalId, &unit, VobSubUnitStatus::Truncated);
    }

    void TakeChunk(std::span<const std::uint8_t> bytes, std::uint32_t firstSector, std::size_t cellIndex) {
        // Each whole sector is checked; firstScrambled records the first scrambled sector of the
        // whole title, as the count is only 0 once.
        std::vector<bool> scrambled(bytes.size() / DvdSectorSize);
        for (std::size_t i = 0; i < scrambled.size(); ++i) {
            scrambled[i] = platform::DvdSectorIsScrambled(bytes.subspan(i * DvdSectorSize, DvdSectorSize));
            if (scrambled[i] && scrambledSectors++ == 0) firstScrambled = firstSector + static_cast<std::uint32_t>(i);
        }
        const VobSubPackets packets = ScanVobSubPacks(bytes);
        for (const LocatedProblem& problem : packets.problems) {
            // The chunk-relative offset is split into sector and byte within the sector so Place
            // gives the file offset.
            const auto sector = static_cast<std::uint32_t>(problem.offset / DvdSectorSize);
            Problem(BareProblemText(problem.text) + " " + Place(firstSector + sector, problem.offset % DvdSectorSize));
        }
        for (const VobSubPacket& packet : packets.packets) {
            const std::size_t sector = packet.packOffset / DvdSectorSize;
            // Packets whose pack lies in a scrambled sector are skipped, only counted.
            if (scrambled[sector]) continue;
            TakePacket(packet, bytes.subspan(packet.payloadOffset, packet.payloadSize),
                       firstSector + static_cast<std::uint32_t>(sector), cellIndex);
        }
    }

    // Reads one cell; false when the VOBs end or fail before it does.
    bool ReadCell(std::size_t cellIndex) {
        const DvdCell& cell = title->cells[cellIndex];
        std::vector<std::uint8_t> chunk;
        // A 64-bit sector keeps "lastSector + 1" from wrapping; with cell sectors 100 to 1000 and
        // chunks of 512, reads are 512 then 389 sectors.
        for (std::uint64_t sector = cell.firstSector; sector <= cell.lastSector;) {
            const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkSectors, cell.lastSector - sector + 1));
            const long read = platform::ReadDvdSectors(vobs.get(), static_cast<std::uint32_t>(sector), want, &chunk);
            if (read < 0) {
                Problem("cannot read cell " + std::to_string(cell.number) + " of " + platform::DvdTitleName(*title) +
                        " " + Place(static_cast<std::uint32_t>(sector)));
                return false;
            }
            // The cell's first sector must be a navigation pack, whose start PTM anchors the
            // cell's clock.
            if (sector == cell.firstSector && read > 0) {
                const auto nav = platform::ReadDvdNavTimes(std::span(chunk).first(DvdSectorSize));
                if (nav) {
                    cellAnchors[cellIndex] = nav->startPtm;
                } else {
                    Problem("no navigation pack at the start of cell " + std::to_string(cell.number) + " of " +
                            platform::DvdTitleName(*title) + " " + Place(cell.firstSector));
                    AnchorWithoutNavigation(cellIndex);
                }
            }
            if (read > 0) TakeChunk(chunk, static_cast<std::uint32_t>(sector), cellIndex);
            // A short read means the VOBs end early: noted at the first sector not read, and the
            // cell stops.
            if (static_cast<std::uint32_t>(read) < want) {
                const platform::DvdFilePlace place =
                    platform::DvdSectorPlace(vobs.get(), static_cast<std::uint32_t>(sector + read));
                Problem("\"" + place.file + "\" ends before cell " + std::to_string(cell.number) + " of " +
                        platform::DvdTitleName(*title) + " does (at offset " + Hex(place.offset) + ")");
                return false;
            }
            sector += want;
        }
        return true;
    }

    // A cell without a navigation pack keeps the clock of the cell before
    // when their time stamps go on; else its units are put at its start.
    void AnchorWithoutNavigation(std::size_t cellIndex) {
        // The first cell or one whose time stamps restart keeps no anchor; otherwise the anchor is
        // the previous anchor plus the previous cell's length, wrapped, when that cell had one.
        if (cellIndex == 0 || title->cells[cellIndex].timeStampsRestart) return;
        if (const auto& before = cellAnchors[cellIndex - 1])
            cellAnchors[cellIndex] = (*before + title->cells[cellIndex - 1].length) & ThirtyThreeBits;
    }

    void Run() {
        std::string problem;
        vobs = platform::OpenDvdTitleVobs(disc, title->titleSet, &problem);
        if (vobs == nullptr) {
            out->problems.push_back(problem);
            return;
        }
        std::uint32_t start = 0;
        // Cell starts accumulate: lengths 100 and 250 give starts 0 and 100.
        for (const DvdCell& cell : title->cells) {
            cellStarts.push_back(start);
            start += cell.length;
        }
        cellAnchors.resize(title->cells.size());
        for (std::size_t i = 0; i < title->cells.size(); ++i) {
            const bool read = ReadCell(i);
            // Open units carry on only into a cell that begins at the very next sector; otherwise
            // they are cut, and a failed read ends the walk.
            const bool follows = i + 1 < title->cells.size() &&
                                 title->cells[i + 1].firstSector == title->cells[i].lastSector + 1;
            if (!read || !follows) CutOpenUnits();
            if (!read) break;
        }
        // Scrambling is reported once, with the count and the first scrambled sector.
        if (scrambledSectors > 0) {
            out->scrambled = true;
            Problem(platform::DvdTitleName(*title) +
                    " is scrambled (CSS) and cannot be read without descrambling, which is not done here: " +
                    std::to_string(scrambledSectors) + " of its sectors, the first " + Place(firstScrambled));
        }
    }
};

std::string StreamId(const platform::DvdSubtitleStream& stream) {
    // Without a language the id is "s" with the stream number, e.g. "s2".
    if (!stream.language.empty()) return stream.language;
    return "s" + std::to_string(stream.number);
}

// Counts units in which any of the control headers UsedHeaderCount reports is marked forced.
int CountForcedShows(const std::vector<DvdTitleUnit>& units) {
    int count = 0;
    for (const DvdTitleUnit& unit : units) {
        SubtitleBlock block;
        ParseSubPictureUnit(unit.bytes, &block);
        const std::size_t headers = UsedHeaderCount(block);
        if (std::any_of(block.headers.begin(), block.headers.begin() + static_cast<std::ptrdiff_t>(headers),
                        [](const ControlHeader& header) { return header.forced; }))
            ++count;
    }
    return count;
}

}  // namespace

int DvdPhysicalStreamFor(const platform::DvdSubtitleStream& stream, platform::DvdAspect aspect) {
    return aspect == platform::DvdAspect::Wide ? stream.wideId : stream.fourThreeId;
}

DvdTitleUnits ReadDvdTitleUnits(platform::DvdDisc* disc, const platform::DvdTitle& title,
                                std::uint32_t chunkSectors) {
    DvdTitleUnits result;
    result.title = title.number;
    TitleWalk walk;
    walk.disc = disc;
    walk.discPath = platform::DvdDiscPath(disc);
    walk.title = &title;
    // At least one sector per chunk, so ReadCell always advances.
    walk.chunkSectors = std::max<std::uint32_t>(chunkSectors, 1);
    walk.out = &result;
    // The streams to gather are seeded before Run, keyed by the physical id for the title's
    // aspect.
    for (const platform::DvdSubtitleStream& stream : title.subtitles)
        walk.pending[DvdPhysicalStreamFor(stream, title.aspect)] = PendingUnit{};
    // An unreadable title or one without cells still gets its streams, with no units.
    if (title.readable && !title.cells.empty()) walk.Run();

    const std::array<std::uint32_t, 16> palette = DvdPaletteToRgb(title.palette);
    for (const platform::DvdSubtitleStream& stream : title.subtitles) {
        DvdUnitStream out;
        out.number = stream.number;
        out.physicalId = DvdPhysicalStreamFor(stream, title.aspect);
        out.language = stream.language;
        out.languageExtension = stream.languageExtension;
        out.id = StreamId(stream);
        out.palette = palette;
        out.frameWidth = title.frameWidth;
        out.frameHeight = title.frameHeight;
        // operator[] gives an empty list for a stream without units.
        out.units = walk.done[out.physicalId];
        out.forcedShows = CountForcedShows(out.units);
        result.streams.push_back(std::move(out));
    }
    return result;
}

}  // namespace ostrel
