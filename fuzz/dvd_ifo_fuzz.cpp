// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a DVD-Video disc's IFO tables, as far as this suite handles
// what they say. Inputs whose tables claim more bytes than their IFO holds
// are skipped (see TableLengthsFit): they test the disc library's memory
// requests, not this suite. So are IFOs whose program chains run past
// their end (ProgramChainsFit), on which the library itself fails: it frees
// some tables twice, or reads through a null pointer. The programs survive
// those by reading the tables in a child process first; this target checks
// them itself and turns the child off, which makes a run of an input a
// millisecond or two instead of tens. The input is cut before each
// "DVDVIDEO-VTS" (the first bytes of a title set's IFO): the part before
// the first cut becomes VIDEO_TS.IFO, each part after one VTS_nn_0.IFO, and
// each title set gets a small VOB of empty sectors. The disc is opened,
// listed, and its titles' cells are walked as the shared input walks them,
// then the main title is read through the shared input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/dvd_disc.h"
#include "reader/dvd_listing.h"
#include "reader/dvd_title_units.h"
#include "reader/subtitle_input.h"

namespace {

constexpr char TitleSetMagic[] = "DVDVIDEO-VTS";
constexpr std::size_t MagicSize = sizeof TitleSetMagic - 1;
constexpr int MaxTitleSets = 9;                  // parts after the ninth are left in the ninth
constexpr std::size_t VobSectors = 16;
constexpr std::size_t TitlesWalked = 4;          // the cells of at most this many titles are walked
constexpr std::uint32_t ChunkSectors = 4;

// The tables an IFO's main table points to (big-endian sector numbers at
// these offsets), and where each table's head gives its last byte: at 4,
// or at 0 for the VOBU address maps.
struct TablePointer {
    std::size_t at;
    std::size_t lastByteAt;
};
constexpr TablePointer ManagerTables[] = {{0xC4, 4}, {0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD8, 4}, {0xDC, 0}};
constexpr TablePointer TitleSetTables[] = {{0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD4, 4},
                                           {0xD8, 4}, {0xDC, 0}, {0xE0, 4}, {0xE4, 0}};

std::uint32_t BigEndian32(ostrel::fuzz::Input bytes, std::size_t at) {
    return at + 4 > bytes.size() ? 0
                                 : std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                       std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// False when a table of the IFO says it runs past the IFO's end, or ends
// inside its own head: the disc library then asks for as much memory as the
// table claims, or for nearly 4 GB when the length wraps (which the system
// grants and the fuzzer's limit does not), before its read fails. Such
// inputs test the library, not this suite.
bool TableLengthsFit(ostrel::fuzz::Input ifo, bool manager) {
    const auto check = [&](const TablePointer& table) {
        // The library counts the byte in 32 bits, wrapping as they do.
        const std::uint32_t sector = BigEndian32(ifo, table.at);
        const std::uint32_t head = sector * static_cast<std::uint32_t>(ostrel::platform::DvdSectorSize);
        if (sector == 0 || head >= ifo.size()) return true;
        const std::uint32_t lastByte = BigEndian32(ifo, head + table.lastByteAt);
        const std::uint32_t headSize = static_cast<std::uint32_t>(table.lastByteAt) + 4;
        return lastByte + std::uint64_t{1} >= headSize && std::uint64_t{head} + lastByte < ifo.size();
    };
    if (manager) return std::all_of(std::begin(ManagerTables), std::end(ManagerTables), check);
    return std::all_of(std::begin(TitleSetTables), std::end(TitleSetTables), check);
}

std::uint32_t BigEndian16(ostrel::fuzz::Input bytes, std::size_t at) {
    return at + 2 > bytes.size() ? 0 : std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

// A program chain: its fixed part, and where it gives the byte offsets (from
// its start) of its command table, program map, cell playback and cell
// position tables.
constexpr std::size_t ProgramChainSize = 0xEC;
constexpr std::size_t CommandTableAt = 0xE4, ProgramMapAt = 0xE6, CellPlaybackAt = 0xE8, CellPositionAt = 0xEA;
constexpr std::size_t CommandSize = 8, CellPlaybackSize = 24, CellPositionSize = 4;
constexpr std::size_t MostCommands = 254;  // the library refuses a command table of more

// False when the program chain at byte `chain` of the IFO, or one of its
// tables, runs past the IFO's end, or its command table holds more commands
// than the library takes: the disc library then frees the chain's tables
// twice, which ends the process.
bool ProgramChainFits(ostrel::fuzz::Input ifo, std::size_t chain) {
    if (chain + ProgramChainSize > ifo.size()) return false;
    const std::size_t programs = ifo[chain + 2], cells = ifo[chain + 3];
    const auto fits = [&](std::size_t offsetAt, std::size_t size) {
        const std::size_t offset = BigEndian16(ifo, chain + offsetAt);
        return offset == 0 || chain + offset + size <= ifo.size();
    };
    const std::size_t commands = chain + BigEndian16(ifo, chain + CommandTableAt);
    const std::size_t commandCount =
        BigEndian16(ifo, commands) + BigEndian16(ifo, commands + 2) + BigEndian16(ifo, commands + 4);
    const bool commandsTaken = BigEndian16(ifo, chain + CommandTableAt) == 0 || commandCount <= MostCommands;
    return commandsTaken && fits(CommandTableAt, CommandSize * (1 + commandCount)) && fits(ProgramMapAt, programs) &&
           fits(CellPlaybackAt, cells * CellPlaybackSize) && fits(CellPositionAt, cells * CellPositionSize);
}

// A table of a count and 8-byte entries, each ending with where its part
// begins, from the table's start: whether the entries lie inside the IFO
// and every part passes `partFits`. A table whose head lies past the IFO's
// end is not read at all.
template <typename PartFits>
bool EntryTableFits(ostrel::fuzz::Input ifo, std::size_t table, PartFits partFits) {
    if (table + 8 > ifo.size()) return true;
    const std::size_t entries = BigEndian16(ifo, table);
    if (table + 8 + 8 * entries > ifo.size()) return false;
    for (std::size_t i = 0; i < entries; ++i)
        if (!partFits(ifo, table + BigEndian32(ifo, table + 8 + 8 * i + 4))) return false;
    return true;
}

// A chain table: its entries' parts are program chains.
bool ChainTableFits(ostrel::fuzz::Input ifo, std::size_t table) {
    return EntryTableFits(ifo, table, ProgramChainFits);
}

// The menus' chain tables, one per language: its entries' parts are chain tables.
bool MenuChainTablesFit(ostrel::fuzz::Input ifo, std::size_t table) {
    return EntryTableFits(ifo, table, ChainTableFits);
}

// The byte where the table whose sector number lies at `at` begins; 0 for none.
std::size_t TableStart(ostrel::fuzz::Input ifo, std::size_t at) {
    return std::size_t{BigEndian32(ifo, at)} * ostrel::platform::DvdSectorSize;
}

constexpr std::size_t FirstPlayChainAt = 0x84;     // in VIDEO_TS.IFO's main table: the first-play chain's byte
constexpr std::size_t ManagerMenuChainsAt = 0xC8;  // and the sector of the menus' chain tables
constexpr std::size_t TitleChainsAt = 0xCC;        // in a title set's main table
constexpr std::size_t TitleMenuChainsAt = 0xD0;

// False when a program chain of the IFO, or one of its tables, runs past
// the IFO's end (see ProgramChainFits).
bool ProgramChainsFit(ostrel::fuzz::Input ifo, bool manager) {
    if (manager) {
        const std::uint32_t firstPlay = BigEndian32(ifo, FirstPlayChainAt);
        const std::size_t menus = TableStart(ifo, ManagerMenuChainsAt);
        return (firstPlay == 0 || ProgramChainFits(ifo, firstPlay)) && (menus == 0 || MenuChainTablesFit(ifo, menus));
    }
    const std::size_t titles = TableStart(ifo, TitleChainsAt), menus = TableStart(ifo, TitleMenuChainsAt);
    return (titles == 0 || ChainTableFits(ifo, titles)) && (menus == 0 || MenuChainTablesFit(ifo, menus));
}

// Where each title set's IFO begins in the input.
std::vector<std::size_t> TitleSetStarts(ostrel::fuzz::Input bytes) {
    std::vector<std::size_t> starts;
    const auto* magic = reinterpret_cast<const std::uint8_t*>(TitleSetMagic);
    auto at = bytes.begin();
    while (starts.size() < MaxTitleSets) {
        at = std::search(at, bytes.end(), magic, magic + MagicSize);
        if (at == bytes.end()) break;
        starts.push_back(static_cast<std::size_t>(at - bytes.begin()));
        at += MagicSize;
    }
    return starts;
}

std::string SetFile(int titleSet, const char* suffix) {
    char name[40];
    std::snprintf(name, sizeof name, "DISC/VIDEO_TS/VTS_%02d_%s", titleSet, suffix);
    return name;
}

// Writes the disc; false when one of its IFOs claims more than it holds.
bool WriteDisc(ostrel::fuzz::Input bytes) {
    const std::vector<std::size_t> starts = TitleSetStarts(bytes);
    const ostrel::fuzz::Input manager = bytes.first(starts.empty() ? bytes.size() : starts[0]);
    if (!TableLengthsFit(manager, true) || !ProgramChainsFit(manager, true)) return false;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        const ostrel::fuzz::Input titleSet = bytes.subspan(starts[i], end - starts[i]);
        if (!TableLengthsFit(titleSet, false) || !ProgramChainsFit(titleSet, false)) return false;
    }
    std::filesystem::create_directories(ostrel::fuzz::ScratchFolder() / "DISC" / "VIDEO_TS");
    ostrel::fuzz::WriteScratchFile("DISC/VIDEO_TS/VIDEO_TS.IFO", manager);
    static const std::vector<std::uint8_t> vob(VobSectors * ostrel::platform::DvdSectorSize, 0);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        const int titleSet = static_cast<int>(i) + 1;
        ostrel::fuzz::WriteScratchFile(SetFile(titleSet, "0.IFO").c_str(), bytes.subspan(starts[i], end - starts[i]));
        ostrel::fuzz::WriteScratchFile(SetFile(titleSet, "1.VOB").c_str(), vob);
    }
    return true;
}

}  // namespace

// The disc library sizes its tables from lengths the IFO gives, asks for
// absurd amounts when they are damaged, and copes with the refusal; here the
// allocator refuses them as the system's does, instead of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// The disc library keeps a few blocks of a table it gives up on; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdvdread.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ostrel::fuzz::SilenceStandardOutput();
    ostrel::platform::SetDvdTrialRead(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    if (!WriteDisc(fuzz::Input(data, size))) {
        fuzz::ClearScratchFolder();
        return 0;
    }
    const std::string disc = (fuzz::ScratchFolder() / "DISC").string();

    const platform::DvdOpenResult opened = platform::OpenDvdDisc(disc);
    fuzz::Require(opened.disc != nullptr || opened.info.titles.empty(), "a disc that cannot be opened has no titles");
    const std::string listing = DvdListingText(opened.info);
    std::size_t titleLines = 0;
    for (std::size_t at = listing.find("\nTitle "); at != std::string::npos; at = listing.find("\nTitle ", at + 1))
        ++titleLines;
    fuzz::Require(titleLines == opened.info.titles.size(), "the listing has a line for every title");
    const int main = DvdMainTitle(opened.info);
    fuzz::Require(main == 0 || opened.info.titles.at(static_cast<std::size_t>(main) - 1).readable,
                  "the main title is a readable one");

    for (std::size_t t = 0; t < std::min(TitlesWalked, opened.info.titles.size()); ++t) {
        const platform::DvdTitle& title = opened.info.titles[t];
        const DvdTitleUnits units = ReadDvdTitleUnits(opened.disc.get(), title, ChunkSectors);
        fuzz::Require(units.streams.size() == title.subtitles.size(), "one stream per subtitle stream");
    }

    FileOutcome outcome;
    SubtitleInput input;
    if (OpenSubtitleInput(disc, &input, &outcome)) {
        InputUnit unit;
        for (std::size_t s = 0; s < input.streams.size(); ++s)
            while (ReadInputUnit(&input, s, &unit)) {
            }
    }
    fuzz::ClearScratchFolder();
    return 0;
}
