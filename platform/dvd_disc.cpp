// SPDX-License-Identifier: GPL-3.0-or-later
// The disc library behind the DVD-Video seam: opening, the IFO tables as
// plain records, sector reads of title VOBs, navigation pack times.
#include "platform/dvd_disc.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef OSTREL_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

#include "platform/ascii_text.h"

namespace ostrel::platform {

// The open disc: the library's handle, and the notes its logger collects
// (the logger's private pointer is this record, which never moves).
struct DvdDisc {
    dvd_reader_t* reader = nullptr;
    dvd_logger_cb logger{};
    std::string path;
    std::vector<std::string> notes;

    ~DvdDisc() {
        if (reader != nullptr) DVDClose(reader);
    }
};

void DvdDiscDeleter::operator()(DvdDisc* disc) const { delete disc; }

struct DvdTitleVobs {
    dvd_file_t* file = nullptr;
    int titleSet = 0;
    std::uint32_t sectors = 0;
    std::vector<std::uint64_t> partSizes;  // bytes of VTS_nn_1.VOB, VTS_nn_2.VOB, ...

    ~DvdTitleVobs() {
        if (file != nullptr) DVDCloseFile(file);
    }
};

void DvdTitleVobsDeleter::operator()(DvdTitleVobs* vobs) const { delete vobs; }

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t SubpictureAvailable = 0x80000000;  // subp_control: the stream exists
constexpr int SubpictureIdMask = 0x1F;
constexpr int FourThreeShift = 24;  // subp_control: 4:3 id in bits 28..24
constexpr int WideShift = 16;       // wide id in bits 20..16
constexpr int LetterboxShift = 8;   // letterbox id in bits 12..8
constexpr int PanScanShift = 0;     // pan&scan id in bits 4..0
constexpr int SubpictureTypeLanguage = 1;
constexpr int VideoFormatPal = 1;
constexpr int AspectWide = 3;
constexpr int FrameRate25 = 1;      // dvd_time_t frame_u: top two bits
constexpr std::uint32_t TicksPerFrame25 = 3600;
constexpr std::uint32_t TicksPerFrame30 = 3003;  // 29.97 frames a second
constexpr std::size_t ScrambleFlagOffset = 0x14;  // the first PES's flag byte, after a 14-byte pack header
constexpr std::uint8_t ScrambleBits = 0x30;
constexpr std::size_t PciStart = 0x2D;            // PCI data after pack, system header and PES head
constexpr std::size_t SystemHeaderAt = 14;
constexpr std::size_t PrivateStream2At = 38;
constexpr std::size_t PciSubstreamAt = 44;
constexpr std::size_t VolumeIdSize = 33;
constexpr std::size_t VolumeSetIdSize = 128;
constexpr std::size_t MaxTitleSets = 99;

// Where the title manager's main table (in VIDEO_TS.IFO) gives the sector
// of its title table, 32-bit big-endian, counted from the file's start.
constexpr std::size_t TitleTablePointer = 0xC4;
constexpr std::size_t TitleTableHeadBytes = 8;  // its count and end before its entries

void CollectNote(void* priv, dvd_logger_level_t level, const char* format, va_list args) {
    auto* disc = static_cast<DvdDisc*>(priv);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    const char* kind = level == DVD_LOGGER_LEVEL_ERROR  ? "error"
                       : level == DVD_LOGGER_LEVEL_WARN ? "warning"
                       : level == DVD_LOGGER_LEVEL_INFO ? "info"
                                                        : "debug";
    disc->notes.push_back(std::string(kind) + ": " + text);
}

int Bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

// hh:mm:ss and frames, BCD, the frame rate in the top two bits of the last byte.
std::uint32_t DvdTimeTicks(const dvd_time_t& time) {
    const std::uint32_t seconds = Bcd(time.hour) * 3600u + Bcd(time.minute) * 60u + Bcd(time.second);
    const std::uint32_t frameTicks = (time.frame_u >> 6) == FrameRate25 ? TicksPerFrame25 : TicksPerFrame30;
    return seconds * static_cast<std::uint32_t>(TicksPerSecond) + Bcd(time.frame_u & 0x3F) * frameTicks;
}

DvdTime DvdTimeRecord(const dvd_time_t& time) {
    return DvdTime{Bcd(time.hour), Bcd(time.minute), Bcd(time.second), Bcd(time.frame_u & 0x3F),
                   (time.frame_u >> 6) == FrameRate25 ? 25 : 30};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SetFileName(int titleSet, const char* suffix) {
    char name[32];
    if (titleSet == 0) std::snprintf(name, sizeof name, "VIDEO_TS.%s", suffix);
    else std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, suffix);
    return name;
}

// Latin-1 to UTF-8, up to the first NUL, trailing blanks dropped.
std::string Latin1Text(const char* text, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size && text[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string VolumeLabel(dvd_reader_t* reader) {
    char id[VolumeIdSize] = {};
    unsigned char setId[VolumeSetIdSize] = {};
    if (DVDUDFVolumeInfo(reader, id, sizeof id, setId, sizeof setId) == 0) return Latin1Text(id, sizeof id);
    if (DVDISOVolumeInfo(reader, id, sizeof id, setId, sizeof setId) == 0) return Latin1Text(id, sizeof id);
    return "";
}

// A folder holds a disc when VIDEO_TS.IFO (or its backup) lies in it or in
// its VIDEO_TS folder, in upper or lower case.
bool FolderHoldsDisc(const fs::path& folder) {
    for (const char* sub : {"", "VIDEO_TS", "video_ts"})
        for (const char* name : {"VIDEO_TS.IFO", "video_ts.ifo", "VIDEO_TS.BUP", "video_ts.bup"}) {
            std::error_code ignored;
            if (fs::is_regular_file(folder / sub / name, ignored)) return true;
        }
    return false;
}

struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoCloser>;

// False when the title manager's IFO (or its backup, `domain`) puts its
// title table where the disc library can seek but not read the table's
// head: the end of the file. The library frees that table twice then, so
// such a file is not handed to it. Other files, and files too short for
// their main table, are left to the library, which says what it makes of
// them.
bool TitleTableHeadIsReadable(dvd_reader_t* reader, dvd_read_domain_t domain) {
    dvd_file_t* file = DVDOpenFile(reader, 0, domain);
    if (file == nullptr) return true;
    const ssize_t blocks = DVDFileSize(file);
    std::array<std::uint8_t, TitleTablePointer + 4> main{};
    const bool read = blocks > 0 && DVDReadBytes(file, main.data(), main.size()) == static_cast<ssize_t>(main.size());
    DVDCloseFile(file);
    if (!read) return true;
    const std::uint64_t size = static_cast<std::uint64_t>(blocks) * DvdSectorSize;  // as the library seeks
    const std::uint8_t* at = main.data() + TitleTablePointer;
    const std::uint32_t sector = std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
    // The library counts the byte in 32 bits, wrapping as they do.
    const std::uint64_t head = sector * static_cast<std::uint32_t>(DvdSectorSize);
    return head > size || head + TitleTableHeadBytes <= size;
}

// Reads the tables of one disc into its records.
struct TableReader {
    DvdDisc* disc = nullptr;
    DvdOpenResult* result = nullptr;
    std::map<int, IfoPtr> titleSets;  // null entries: sets that could not be read

    void Problem(const std::string& text) const { result->problems.push_back(text); }

    // ifoOpen, saying which file was damaged and whether its backup served.
    IfoPtr OpenIfo(int titleSet) const {
        if (titleSet == 0 && (!TitleTableHeadIsReadable(disc->reader, DVD_READ_INFO_FILE) ||
                              !TitleTableHeadIsReadable(disc->reader, DVD_READ_INFO_BACKUP_FILE))) {
            Problem(Quoted(SetFileName(0, "IFO")) + " or its backup " + Quoted(SetFileName(0, "BUP")) + " of " +
                    Quoted(disc->path) + " is cut short at its title table");
            return nullptr;
        }
        const std::size_t notesBefore = disc->notes.size();
        IfoPtr ifo(ifoOpen(disc->reader, titleSet));
        const bool complained = std::any_of(disc->notes.begin() + static_cast<std::ptrdiff_t>(notesBefore),
                                            disc->notes.end(),
                                            [](const std::string& note) {
                                                return note.rfind("error", 0) == 0 || note.rfind("warning", 0) == 0;
                                            });
        if (ifo != nullptr && complained)
            Problem(Quoted(SetFileName(titleSet, "IFO")) + " of " + Quoted(disc->path) +
                    " is damaged; its backup " + Quoted(SetFileName(titleSet, "BUP")) + " was read instead");
        return ifo;
    }

    ifo_handle_t* TitleSet(int number) {
        auto found = titleSets.find(number);
        if (found != titleSets.end()) return found->second.get();
        IfoPtr ifo = OpenIfo(number);
        if (ifo != nullptr && (ifo->vtsi_mat == nullptr || ifo->vts_ptt_srpt == nullptr || ifo->vts_pgcit == nullptr))
            ifo.reset();
        if (ifo == nullptr)
            Problem("cannot read " + Quoted(SetFileName(number, "IFO")) + " nor its backup " +
                    Quoted(SetFileName(number, "BUP")) + " of " + Quoted(disc->path) + ": the titles of title set " +
                    std::to_string(number) + " are left out");
        return titleSets.emplace(number, std::move(ifo)).first->second.get();
    }

    static void ReadVideo(const vtsi_mat_t& mat, DvdTitle* title) {
        const video_attr_t& video = mat.vts_video_attr;
        title->pal = video.video_format == VideoFormatPal;
        title->aspect = video.display_aspect_ratio == AspectWide ? DvdAspect::Wide : DvdAspect::FourThree;
        static constexpr int Widths[] = {720, 704, 352, 352};
        title->frameWidth = Widths[video.picture_size & 3];
        title->frameHeight = title->pal ? 576 : 480;
        if (video.picture_size == 3) title->frameHeight /= 2;
    }

    static void ReadSubtitles(const vtsi_mat_t& mat, const pgc_t& pgc, DvdTitle* title) {
        const int count = std::min<int>(mat.nr_of_vts_subp_streams, 32);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t control = pgc.subp_control[i];
            if ((control & SubpictureAvailable) == 0) continue;
            const subp_attr_t& attr = mat.vts_subp_attr[i];
            DvdSubtitleStream stream;
            stream.number = i;
            if (attr.type == SubpictureTypeLanguage && attr.lang_code != 0) {
                stream.language += static_cast<char>(attr.lang_code >> 8);
                stream.language += static_cast<char>(attr.lang_code & 0xFF);
            }
            stream.languageExtension = attr.code_extension;
            stream.fourThreeId = static_cast<int>(control >> FourThreeShift) & SubpictureIdMask;
            stream.wideId = static_cast<int>(control >> WideShift) & SubpictureIdMask;
            stream.letterboxId = static_cast<int>(control >> LetterboxShift) & SubpictureIdMask;
            stream.panScanId = static_cast<int>(control >> PanScanShift) & SubpictureIdMask;
            title->subtitles.push_back(stream);
        }
    }

    static void ReadCells(const pgc_t& pgc, DvdTitle* title) {
        if (pgc.cell_playback == nullptr) return;
        for (int i = 0; i < pgc.nr_of_cells; ++i) {
            const cell_playback_t& cell = pgc.cell_playback[i];
            // Of an angle block only its first cell plays (the first angle).
            if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL) continue;
            DvdCell record;
            record.number = i + 1;
            record.firstSector = cell.first_sector;
            record.lastSector = cell.last_sector;
            record.length = DvdTimeTicks(cell.playback_time);
            record.timeStampsRestart = cell.stc_discontinuity != 0;
            title->cells.push_back(record);
        }
    }

    static void ReadChapters(int pgcNumber, const ttu_t& ttu, const pgc_t& pgc,
                             DvdTitle* title) {
        if (pgc.program_map == nullptr || pgc.cell_playback == nullptr) return;
        std::vector<int> starts;
        for (int i = 0; i < ttu.nr_of_ptts; ++i) {
            const ptt_info_t& ptt = ttu.ptt[i];
            if (ptt.pgcn != pgcNumber || ptt.pgn < 1 || ptt.pgn > pgc.nr_of_programs)
                continue;  // a chapter in another program chain
            const int firstCell = pgc.program_map[ptt.pgn - 1];
            if (firstCell < 1 || firstCell > pgc.nr_of_cells) continue;  // a damaged map: no such cell
            starts.push_back(firstCell);
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            DvdChapter chapter;
            chapter.number = static_cast<int>(i) + 1;
            chapter.firstCell = starts[i];
            const int end = i + 1 < starts.size() ? starts[i + 1] : pgc.nr_of_cells + 1;
            for (int cell = starts[i]; cell < end && cell <= pgc.nr_of_cells; ++cell) {
                const cell_playback_t& playback = pgc.cell_playback[cell - 1];
                if (playback.block_type == BLOCK_TYPE_ANGLE_BLOCK && playback.block_mode != BLOCK_MODE_FIRST_CELL)
                    continue;
                chapter.length += DvdTimeTicks(playback.playback_time);
            }
            title->chapters.push_back(chapter);
        }
    }

    // The title's first program chain and what hangs on it; false when the
    // tables do not lead to one.
    bool ReadProgramChain(const ifo_handle_t& set, DvdTitle* title) const {
        const vts_ptt_srpt_t& ptts = *set.vts_ptt_srpt;
        if (title->titleInSet < 1 || title->titleInSet > ptts.nr_of_srpts || ptts.title == nullptr) return false;
        const ttu_t& ttu = ptts.title[title->titleInSet - 1];
        if (ttu.nr_of_ptts < 1 || ttu.ptt == nullptr) return false;
        const int pgcNumber = ttu.ptt[0].pgcn;
        const pgcit_t& pgcit = *set.vts_pgcit;
        if (pgcNumber < 1 || pgcNumber > pgcit.nr_of_pgci_srp || pgcit.pgci_srp == nullptr) return false;
        const pgc_t* pgc = pgcit.pgci_srp[pgcNumber - 1].pgc;
        if (pgc == nullptr) return false;
        title->length = DvdTimeTicks(pgc->playback_time);
        title->lengthTime = DvdTimeRecord(pgc->playback_time);
        for (std::size_t i = 0; i < title->palette.size(); ++i) title->palette[i] = pgc->palette[i];  // a packed field
        ReadSubtitles(*set.vtsi_mat, *pgc, title);
        ReadCells(*pgc, title);
        ReadChapters(pgcNumber, ttu, *pgc, title);
        return true;
    }

    void ReadTitle(const title_info_t& info, int number) {
        DvdTitle title;
        title.number = number;
        title.titleSet = info.title_set_nr;
        title.titleInSet = info.vts_ttn;
        title.angles = std::max<int>(info.nr_of_angles, 1);
        ifo_handle_t* set = title.titleSet >= 1 && static_cast<std::size_t>(title.titleSet) <= MaxTitleSets
                                ? TitleSet(title.titleSet)
                                : nullptr;
        if (set == nullptr) {
            title.readable = false;
        } else {
            ReadVideo(*set->vtsi_mat, &title);
            if (!ReadProgramChain(*set, &title)) {
                title.readable = false;
                Problem(Quoted(SetFileName(title.titleSet, "IFO")) + " of " + Quoted(disc->path) +
                        " holds no program chain for " + DvdTitleName(title) + ": it is left out");
            }
        }
        result->info.titles.push_back(std::move(title));
    }

    void Run() {
        IfoPtr manager = OpenIfo(0);
        if (manager == nullptr || manager->tt_srpt == nullptr) {
            Problem("cannot read " + Quoted("VIDEO_TS.IFO") + " nor its backup " + Quoted("VIDEO_TS.BUP") + " of " +
                    Quoted(disc->path) + ": no titles can be found");
            return;
        }
        const tt_srpt_t& titles = *manager->tt_srpt;
        for (int i = 0; i < titles.nr_of_srpts && titles.title != nullptr; ++i) ReadTitle(titles.title[i], i + 1);
    }
};

// Opens the disc and reads its tables into `result`; the open disc, or null
// when the library cannot open it.
DvdDiscPtr ReadDisc(const std::string& path, bool isFolder, DvdOpenResult* result) {
    DvdDiscPtr disc(new DvdDisc);
    disc->path = path;
    disc->logger.pf_log = &CollectNote;
    disc->reader = DVDOpen2(disc.get(), &disc->logger, path.c_str());
    if (disc->reader == nullptr) {
        result->problems.push_back("cannot open " + Quoted(path) + " as a DVD-Video disc");
        result->libraryNotes = disc->notes;
        return nullptr;
    }
    if (!isFolder) result->info.volumeLabel = VolumeLabel(disc->reader);
    TableReader reader{disc.get(), result, {}};
    reader.Run();
    result->libraryNotes = disc->notes;
    return disc;
}

// Whether the tables are first read in a child (SetDvdTrialRead).
std::atomic<bool> trialRead{true};

// The disc library frees some tables twice when a read inside a damaged IFO
// fails (a program chain's command table, for one), which ends the process.
// So the tables are first read by a child process, exactly as they are read
// here, its standard error silenced; false when it does not end normally
// (a signal, an abort, the sanitizer's report). When no child can be made,
// the tables are read here as they are.
bool TablesReadInTrial(const std::string& path, bool isFolder) {
    if (!trialRead) return true;
    const pid_t child = fork();
    if (child < 0) return true;
    if (child == 0) {
        // A crash here is the parent's to report: no inherited handler (a
        // fuzzer's, say) may report it as its own.
        for (const int crash : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(crash, SIG_DFL);
#ifdef OSTREL_ADDRESS_SANITIZER
        __sanitizer_set_death_callback(nullptr);
#endif
        const int nowhere = open("/dev/null", O_WRONLY);
        if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        DvdOpenResult trial;
        ReadDisc(path, isFolder, &trial);
        _exit(0);
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool LooksLikeDvdDisc(const std::string& path) {
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) return FolderHoldsDisc(path);
    if (fs::is_block_file(path, ignored)) return true;  // a drive
    if (fs::exists(path, ignored) && !fs::is_regular_file(path, ignored)) return false;  // a pipe is no image
    return EqualsIgnoringAsciiCase(fs::path(path).extension().string(), ".iso");
}

void SetDvdTrialRead(bool on) { trialRead = on; }

DvdOpenResult OpenDvdDisc(const std::string& path) {
    DvdOpenResult result;
    result.info.path = path;
    std::error_code error;
    const bool isFolder = fs::is_directory(path, error);
    if (!isFolder && !fs::exists(path, error)) {
        result.problems.push_back("cannot open " + Quoted(path) + ": no such file or folder");
        return result;
    }
    if (isFolder && !FolderHoldsDisc(path)) {
        result.problems.push_back("no DVD-Video disc in " + Quoted(path) + ": it holds no VIDEO_TS.IFO");
        return result;
    }

    if (!TablesReadInTrial(path, isFolder)) {
        result.problems.push_back(Quoted(path) + " cannot be read: its .IFO tables are damaged");
        return result;
    }
    DvdDiscPtr disc = ReadDisc(path, isFolder, &result);
    if (disc != nullptr && (!result.info.titles.empty() || result.problems.empty())) result.disc = std::move(disc);
    return result;
}

std::string DvdDiscPath(const DvdDisc* disc) { return disc == nullptr ? std::string() : disc->path; }

DvdTitleVobsPtr OpenDvdTitleVobs(DvdDisc* disc, int titleSet, std::string* problem) {
    char first[32];
    std::snprintf(first, sizeof first, "VTS_%02d_1.VOB", titleSet);
    dvd_file_t* file = disc == nullptr ? nullptr : DVDOpenFile(disc->reader, titleSet, DVD_READ_TITLE_VOBS);
    if (file == nullptr) {
        if (problem != nullptr)
            *problem = "cannot open " + Quoted(first) + " of " + Quoted(disc == nullptr ? "" : disc->path) +
                       ": the titles of title set " + std::to_string(titleSet) + " cannot be read";
        return nullptr;
    }
    DvdTitleVobsPtr vobs(new DvdTitleVobs);
    vobs->file = file;
    vobs->titleSet = titleSet;
    const ssize_t size = DVDFileSize(file);
    vobs->sectors = size > 0 ? static_cast<std::uint32_t>(size) : 0;
    dvd_stat_t stat{};
    if (DVDFileStat(disc->reader, titleSet, DVD_READ_TITLE_VOBS, &stat) == 0)
        for (int i = 0; i < stat.nr_parts && i < 9; ++i)
            vobs->partSizes.push_back(static_cast<std::uint64_t>(stat.parts_size[i]));
    return vobs;
}

std::uint32_t DvdTitleVobsSectors(const DvdTitleVobs* vobs) { return vobs == nullptr ? 0 : vobs->sectors; }

long ReadDvdSectors(DvdTitleVobs* vobs, std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>* out) {
    out->clear();
    if (vobs == nullptr) return -1;
    if (first >= vobs->sectors) return 0;
    count = std::min(count, vobs->sectors - first);
    out->resize(static_cast<std::size_t>(count) * DvdSectorSize);
    const ssize_t read = DVDReadBlocks(vobs->file, static_cast<int>(first), count, out->data());
    if (read < 0) {
        out->clear();
        return -1;
    }
    out->resize(static_cast<std::size_t>(read) * DvdSectorSize);
    return static_cast<long>(read);
}

DvdFilePlace DvdSectorPlace(const DvdTitleVobs* vobs, std::uint32_t sector) {
    DvdFilePlace place;
    std::uint64_t offset = static_cast<std::uint64_t>(sector) * DvdSectorSize;
    std::size_t part = 0;
    if (vobs != nullptr)
        while (part + 1 < vobs->partSizes.size() && offset >= vobs->partSizes[part]) offset -= vobs->partSizes[part++];
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", vobs == nullptr ? 0 : vobs->titleSet, static_cast<int>(part) + 1);
    place.file = name;
    place.offset = offset;
    return place;
}

bool DvdSectorIsScrambled(std::span<const std::uint8_t> sector) {
    return sector.size() > ScrambleFlagOffset && (sector[ScrambleFlagOffset] & ScrambleBits) != 0;
}

std::optional<DvdNavTimes> ReadDvdNavTimes(std::span<const std::uint8_t> sector) {
    auto startCode = [&](std::size_t at, std::uint8_t id) {
        return sector[at] == 0 && sector[at + 1] == 0 && sector[at + 2] == 1 && sector[at + 3] == id;
    };
    if (sector.size() < DvdSectorSize || !startCode(0, 0xBA) || !startCode(SystemHeaderAt, 0xBB) ||
        !startCode(PrivateStream2At, 0xBF) || sector[PciSubstreamAt] != PS2_PCI_SUBSTREAM_ID)
        return std::nullopt;
    std::vector<unsigned char> copy(sector.begin(), sector.end());  // the reader takes a non-const buffer
    pci_t pci{};
    navRead_PCI(&pci, copy.data() + PciStart);
    return DvdNavTimes{pci.pci_gi.vobu_s_ptm, pci.pci_gi.vobu_e_ptm};
}

std::string DvdSubtitleUseName(std::uint8_t languageExtension) {
    switch (static_cast<DvdSubtitleUse>(languageExtension)) {
        case DvdSubtitleUse::NotSpecified: return "not specified";
        case DvdSubtitleUse::Normal: return "normal";
        case DvdSubtitleUse::Large: return "large";
        case DvdSubtitleUse::Children: return "children";
        case DvdSubtitleUse::NormalCaptions: return "normal captions";
        case DvdSubtitleUse::LargeCaptions: return "large captions";
        case DvdSubtitleUse::ChildrenCaptions: return "children's captions";
        case DvdSubtitleUse::Forced: return "forced only";
        case DvdSubtitleUse::Director: return "director's comments";
        case DvdSubtitleUse::LargeDirector: return "large director's comments";
        case DvdSubtitleUse::ChildrenDirector: return "director's comments for children";
    }
    return "extension " + std::to_string(languageExtension);
}

std::string DvdTitleName(const DvdTitle& title) { return "title " + std::to_string(title.number); }

}  // namespace ostrel::platform
