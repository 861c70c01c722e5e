// SPDX-License-Identifier: GPL-3.0-or-later
// A disc's titles chosen, listed and read for the shared input.
#include "reader/disc_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/bluray_disc.h"
#include "platform/dvd_disc.h"
#include "platform/file_system.h"
#include "reader/dvd_listing.h"
#include "supkit/dvd_palette.h"

namespace ostrel {
namespace {

// Matched by IsAll in any letter case, where "sizeof AllTitles - 1" is its three letters without
// the terminator; FallbackName is the stem used when neither the volume label nor the folder
// yields a usable name.
constexpr char AllTitles[] = "all";
constexpr char FallbackName[] = "DVD";
constexpr char VideoFolderName[] = "VIDEO_TS";

// What "-title:" asks for: every title, one by number, or (neither) the main title.
struct TitleRequest {
    bool all = false;
    // 0 stands for the main title; ReadTitleRequest leaves it 0 when the value is not a number
    // from 1 on.
    int number = 0;
};

// Takes one to three decimal digits, so at most 999: "007" gives 7, "1000" is refused by its
// length before atoi runs, and "0" or "00" are written as 0 but refused by the final check; a
// value with a non-digit leaves `number` untouched.
bool ParseTitleNumber(const std::string& value, int* number) {
    if (value.empty() || value.size() > 3 || !std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    *number = std::atoi(value.c_str());
    return *number >= 1;
}

// OR with 0x20 folds ASCII capitals to lower case, so "ALL", "All" and "all" all match.
bool IsAll(const std::string& value) {
    if (value.size() != sizeof AllTitles - 1) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if ((value[i] | 0x20) != AllTitles[i]) return false;
    return true;
}

TitleRequest ReadTitleRequest(const OptionList& options) {
    TitleRequest request;
    std::string value;
    // Without "-title:" the request stays all=false, number=0, which later stages read as the main
    // title.
    if (GetOptionValue(&options, "title:", &value) == 0) return request;
    request.all = IsAll(value);
    // A value that is not a number leaves number 0; TitleValueProblem is what reports such a
    // value.
    if (!request.all) ParseTitleNumber(value, &request.number);
    return request;
}

bool HasTitleRequest(const OptionList& options) {
    std::string value;
    // Only the option's presence counts here, whatever its value.
    return GetOptionValue(&options, "title:", &value) != 0;
}

// Notes each problem that the outcome does not hold yet: a disc opened once
// per title says what is wrong with it once.
void NoteOnce(FileOutcome* outcome, const std::vector<std::string>& problems) {
    for (const std::string& problem : problems)
        if (std::find(outcome->problems.begin(), outcome->problems.end(), problem) == outcome->problems.end())
            NoteProblem(outcome, problem);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const platform::DvdTitle* FindTitle(const platform::DvdDiscInfo& disc, int number) {
    // Titles are matched by their number field rather than their position in the list; the pointer
    // returned points into `disc.titles`.
    for (const platform::DvdTitle& title : disc.titles)
        if (title.number == number) return &title;
    return nullptr;
}

// The disc's name as a folder names it: the folder above VIDEO_TS, or an
// image's name without ".iso".
std::string FolderName(const std::string& path) {
    // LastPart drops trailing slashes, so "Film/VIDEO_TS/" yields "VIDEO_TS" with "Film" as its
    // parent, and the name becomes "Film".
    std::string parent;
    std::string name = LastPart(path, &parent);
    if (SameIgnoringCase(name, VideoFolderName)) name = LastPart(parent, nullptr);
    // The extension is cut only for a path that is not a folder, so "FILM.iso" gives "FILM" while
    // a folder "Film.2001" keeps its dot; "dot > 0" keeps a name like ".disc" whole.
    if (!platform::IsFolder(path)) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    return name;
}

std::string OutputName(const platform::DvdDiscInfo& disc, int title, int mainTitle, bool library) {
    std::string name;
    // A library run with a folder puts outputs beside the disc; otherwise the stem is the volume
    // label, then the folder's name, then "DVD", each made fit by FileNameOf.
    if (library && platform::IsFolder(disc.path)) {
        name = LibraryDiscStem(disc.path, VideoFolderName, FallbackName);
    } else {
        name = FileNameOf(disc.volumeLabel);
        if (name.empty()) name = FileNameOf(FolderName(disc.path));
        if (name.empty()) name = FallbackName;
    }
    // Compared against the main title's number, so the main title gets no suffix even when named
    // by "-title:"; title 3 gets ".t03" and title 120 gets ".t120".
    if (title != mainTitle) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".t%02d", title);
        name += suffix;
    }
    return name;
}

std::string TitleRange(const platform::DvdDiscInfo& disc) {
    if (disc.titles.empty()) return "no titles";
    if (disc.titles.size() == 1) return "only title 1";
    // Built from the count of titles, e.g. 12 titles give "titles 1 to 12".
    return "titles 1 to " + std::to_string(disc.titles.size());
}

// The title to read, or null with the reason noted.
const platform::DvdTitle* ChosenTitle(const platform::DvdDiscInfo& disc, int number, FileOutcome* outcome) {
    // 0 is resolved to the main title here; DvdMainTitle gives 0 only when no title is readable.
    if (number == 0) {
        number = DvdMainTitle(disc);
        if (number == 0) {
            NoteProblem(outcome, "no title of " + Quoted(disc.path) + " can be read");
            return nullptr;
        }
    }
    // The checks run in order (exists, readable, has subtitle streams), and each refusal notes one
    // problem and returns null.
    const platform::DvdTitle* title = FindTitle(disc, number);
    if (title == nullptr) {
        NoteProblem(outcome, Quoted(disc.path) + " has no title " + std::to_string(number) + " (it has " +
                                 TitleRange(disc) + ")");
    } else if (!title->readable) {
        NoteProblem(outcome, "cannot read " + platform::DvdTitleName(*title) + " of " + Quoted(disc.path) +
                                 ": its title set's tables are damaged");
        title = nullptr;
    } else if (title->subtitles.empty()) {
        NoteProblem(outcome, platform::DvdTitleName(*title) + " of " + Quoted(disc.path) + " has no subtitle streams");
        title = nullptr;
    }
    return title;
}

// Prints the listing; the units of the titles "-title:" names are read for it.
void PrintListing(const OptionList& options, const platform::DvdOpenResult& opened, FileOutcome* outcome) {
    std::vector<DvdTitleUnits> read;
    // With "-title:all" every readable title is read, with a number only that one; unreadable
    // titles are skipped, and the listing says just "cannot be read" for them.
    if (HasTitleRequest(options)) {
        const TitleRequest request = ReadTitleRequest(options);
        for (const platform::DvdTitle& title : opened.info.titles) {
            if (!title.readable || (!request.all && title.number != request.number)) continue;
            read.push_back(ReadDvdTitleUnits(opened.disc.get(), title));
            NoteOnce(outcome, read.back().problems);
        }
        // A number naming no title is noted, yet the listing is still printed.
        if (!request.all && FindTitle(opened.info, request.number) == nullptr)
            NoteProblem(outcome, Quoted(opened.info.path) + " has no title " + std::to_string(request.number) +
                                     " (it has " + TitleRange(opened.info) + ")");
    }
    const std::string text = DvdListingText(opened.info, read);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once so the whole listing is out before the run goes on.
    std::fflush(stdout);
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const char* b) {
    const std::string other = b;
    // Sizes are compared first so std::equal never runs past the end of `other`.
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

std::string LastPart(std::string path, std::string* parent) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    // "/mnt/FILM/VIDEO_TS/" gives "VIDEO_TS" with parent "/mnt/FILM"; "/VIDEO_TS" and "VIDEO_TS"
    // both give an empty parent.
    if (parent != nullptr) *parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DiscHolderFolder(const std::string& path, const char* discFolderName) {
    std::string parent;
    const std::string name = LastPart(path, &parent);
    // The parent is empty only when the disc folder sits at the root or is named bare, hence "/"
    // or "." in its place.
    if (SameIgnoringCase(name, discFolderName)) {
        if (!parent.empty()) return parent;
        return path.front() == '/' ? "/" : ".";  // "/VIDEO_TS", "VIDEO_TS"
    }
    // Any other path is taken as the holder itself, with its trailing slashes trimmed.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

std::string LibraryDiscStem(const std::string& path, const char* discFolderName, const char* fallback) {
    // E.g. "Film (2001)/VIDEO_TS" gives the holder "Film (2001)" and the stem "Film (2001)/Film
    // (2001)"; a holder "." gives an empty name after FileNameOf and so "./DVD".
    const std::string holder = DiscHolderFolder(path, discFolderName);
    std::string name = FileNameOf(LastPart(holder, nullptr));
    if (name.empty()) name = fallback;
    return holder + "/" + name;
}

std::string FileNameOf(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Each unfit byte becomes '_' one for one; bytes from 0x80 up are kept, so UTF-8 names
        // survive, e.g. "A:B." gives "A_B".
        const bool unfit = byte < 0x20 || byte == 0x7F || std::string("/\\:*?\"<>|").find(c) != std::string::npos;
        out += unfit ? '_' : c;
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    return out;
}

// A Blu-ray folder is recognised by its own probe first; a DVD counts only as a folder or a device
// or pipe, so an ".iso" file is not taken here.
bool IsDiscFolder(const std::string& path) {
    if (platform::LooksLikeBluRayFolder(path)) return true;
    return (platform::IsFolder(path) || platform::IsDeviceOrPipe(path)) && platform::LooksLikeDvdDisc(path);
}

std::string TitleValueProblem(const std::string& value) {
    int number = 0;
    // The same rules the reading uses: "all" in any letter case, or 1 to 999.
    if (IsAll(value) || ParseTitleNumber(value, &number)) return {};
    return "-title: takes a title number from 1 to 999, or all";
}

bool TitlesNeedNoDisc(const OptionList& options) {
    // False both for "-list" and for "-title:all"; HasOption gives nonzero when the option is
    // present.
    return HasOption(&options, "list") == 0 && !ReadTitleRequest(options).all;
}

std::vector<int> DiscTitlesToRead(const OptionList& options, const platform::DvdOpenResult* opened,
                                  FileOutcome* outcome) {
    const TitleRequest request = ReadTitleRequest(options);
    // The single requested number (0 for the main title) is returned without looking at `opened`.
    if (TitlesNeedNoDisc(options)) return {request.number};
    // An unopened disc gives no titles, with no new note, since OpenDisc already noted why.
    if (opened == nullptr || opened->disc == nullptr) return {};
    if (HasOption(&options, "list") != 0) {
        PrintListing(options, *opened, outcome);
        return {};
    }
    // Reached only for "-title:all": every readable title with subtitle streams, in the disc's
    // order.
    std::vector<int> titles;
    for (const platform::DvdTitle& title : opened->info.titles)
        if (title.readable && !title.subtitles.empty()) titles.push_back(title.number);
    if (titles.empty()) NoteProblem(outcome, "no title of " + Quoted(opened->info.path) + " has subtitle streams");
    return titles;
}

platform::DvdOpenResult OpenDisc(const std::string& path, FileOutcome* outcome) {
    platform::DvdOpenResult opened = platform::OpenDvdDisc(path);
    // NoteOnce keeps a disc that is opened again for the same outcome from repeating its problems.
    NoteOnce(outcome, opened.problems);
    return opened;
}

bool ReadDiscTitle(const platform::DvdOpenResult& opened, int number, bool library, DiscTitle* read,
                   FileOutcome* outcome) {
    // Its failure to open was noted by OpenDisc, so nothing is added here.
    if (opened.disc == nullptr) return false;
    const platform::DvdTitle* title = ChosenTitle(opened.info, number, outcome);
    if (title == nullptr) return false;
    read->outputName = OutputName(opened.info, title->number, DvdMainTitle(opened.info), library);
    // The title's palette is converted to 0xRRGGBB for the index.
    read->palette = DvdPaletteToRgb(title->palette);
    read->frameWidth = title->frameWidth;
    read->frameHeight = title->frameHeight;
    read->units = ReadDvdTitleUnits(opened.disc.get(), *title);
    NoteOnce(outcome, read->units.problems);
    const bool anyUnit = std::any_of(read->units.streams.begin(), read->units.streams.end(),
                                     [](const DvdUnitStream& stream) { return !stream.units.empty(); });
    // Scrambled, or spoiled before a single unit (its VOBs missing): nothing
    // to write that would not mislead.
    return !read->units.scrambled && (anyUnit || read->units.problems.empty());
}

}  // namespace ostrel
