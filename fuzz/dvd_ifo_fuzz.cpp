// Fuzz target: a DVD-Video disc's IFO tables, as far as this suite handles
// what they say. Inputs whose tables claim more bytes than their IFO holds
// are skipped (see TableLengthsFit): they test the disc library's memory
// requests, not this suite. IFOs on which the library itself fails (it
// frees some tables twice when a read past their file's end fails) are
// refused by the disc reader's trial read in a child process, as in the
// programs. The input is cut before each "DVDVIDEO-VTS" (the first bytes of
// a title set's IFO): the part before the first cut becomes VIDEO_TS.IFO,
// each part after one VTS_nn_0.IFO, and each title set gets a small VOB of
// empty sectors. The disc is opened, listed, and its titles' cells are
// walked as the shared input walks them, then the main title is read
// through the shared input.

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

// False when a table of the IFO says it runs past the IFO's end: the disc
// library then asks for as much memory as the table claims (gigabytes, which
// the system grants and the fuzzer's limit does not) before its read fails.
// Such inputs test the library, not this suite.
bool TableLengthsFit(ostrel::fuzz::Input ifo, bool manager) {
    const auto check = [&](const TablePointer& table) {
        // The library counts the byte in 32 bits, wrapping as they do.
        const std::uint32_t sector = BigEndian32(ifo, table.at);
        const std::uint32_t head = sector * static_cast<std::uint32_t>(ostrel::platform::DvdSectorSize);
        return sector == 0 || head >= ifo.size() ||
               std::uint64_t{head} + BigEndian32(ifo, head + table.lastByteAt) < ifo.size();
    };
    if (manager) return std::all_of(std::begin(ManagerTables), std::end(ManagerTables), check);
    return std::all_of(std::begin(TitleSetTables), std::end(TitleSetTables), check);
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
    if (!TableLengthsFit(bytes.first(starts.empty() ? bytes.size() : starts[0]), true)) return false;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        if (!TableLengthsFit(bytes.subspan(starts[i], end - starts[i]), false)) return false;
    }
    std::filesystem::create_directories(ostrel::fuzz::ScratchFolder() / "DISC" / "VIDEO_TS");
    ostrel::fuzz::WriteScratchFile("DISC/VIDEO_TS/VIDEO_TS.IFO", bytes.first(starts.empty() ? bytes.size() : starts[0]));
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
