// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a Blu-ray disc's playlist into streams of units.
#include "reader/bluray_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontend/path_text.h"
#include "platform/file_system.h"
#include "platform/media_container.h"
#include "reader/disc_input.h"
#include "reader/dvd_listing.h"
#include "reader/language_codes.h"
#include "reader/video_file_reading.h"

namespace ostrel {

using platform::BluRayClip;
using platform::BluRayDiscInfo;
using platform::BluRayPlaylist;
using platform::MediaContents;
using platform::MediaPacket;
using platform::MediaTrack;
using platform::MediaTrackData;

// What the reading of a disc keeps in the probe for the opening of each part.
struct BluRayTracks {
    // Holds the disc handle and its info; clip reads go through that handle, so this struct is
    // kept alive by the probe's shared pointer for as long as parts are opened.
    platform::BluRayOpenResult opened;
    bool library = false;           // a library run (-r): outputs beside the disc's folder
    // -1 until a playlist is read; OpenStream compares it with a part's playlist so that all parts
    // of one playlist share a single read, and a part of another playlist reassigns `tracks` and
    // `data`.
    int readPlaylist = -1;          // the playlist whose streams were read into `tracks`
    std::vector<MediaTrack> tracks;  // per PGS stream of its stream table
    // Parallel to `tracks`: entry k gathers the packets of PGS stream k from every clip of the
    // playlist, already on the playlist's clock.
    std::vector<MediaTrackData> data;
};

namespace {

constexpr char AllPlaylists[] = "all";
constexpr char FallbackName[] = "BLURAY";
constexpr char DiscFolderName[] = "BDMV";
// The extension a disc's output names carry, for the outputs to replace.
constexpr char DiscOutputExtension[] = ".bd";
// Time stamps are taken modulo this period, so arithmetic across a wrap stays within 0 .. 2^33 -
// 1.
constexpr std::int64_t ClockPeriod = std::int64_t{1} << 33;  // a transport stream's 90 kHz clock wraps here
// Longer digit strings are ignored rather than parsed, which keeps std::atoi within int range (at
// most 99999).
constexpr std::size_t MaxPlaylistDigits = 5;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The disc's name as its folder or image names it.
std::string FolderName(const BluRayDiscInfo& disc) {
    // For a folder this is the folder holding BDMV; for an image it is the image file's name. Only
    // the image loses its extension ("Film.iso" gives "Film"), and a name whose only dot is its
    // first character is kept whole.
    std::string name = LastPart(disc.image ? disc.path : DiscHolderFolder(disc.path, DiscFolderName), nullptr);
    if (disc.image) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    return name;
}

// Linear search by playlist number; null when the disc has no such playlist.
const BluRayPlaylist* FindPlaylist(const BluRayDiscInfo& disc, int number) {
    for (const BluRayPlaylist& playlist : disc.playlists)
        if (playlist.number == number) return &playlist;
    return nullptr;
}

// What "-title:" asks for: every playlist, one by number, or (neither) the main one.
struct PlaylistRequest {
    bool all = false;
    int number = -1;
};

// Without "-title:" both fields stay unset, meaning the main playlist. "all" matches in any ASCII
// case (sizeof counts the terminator, hence the - 1). One to five digits give a number; anything
// else, such as "abc" or "123456", also leaves the request unset and so falls back to the main
// playlist.
PlaylistRequest ReadPlaylistRequest(const OptionList& options) {
    PlaylistRequest request;
    std::string value;
    if (GetOptionValue(&options, "title:", &value) == 0) return request;
    if (value.size() == sizeof AllPlaylists - 1 && SameIgnoringCase(value, AllPlaylists)) {
        request.all = true;
    } else if (!value.empty() && value.size() <= MaxPlaylistDigits &&
               std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        request.number = std::atoi(value.c_str());
    }
    return request;
}

// Builds the list for an error message: "only playlist 800" for one, "playlists 1, 800" for two,
// "no playlists" for none.
std::string PlaylistNumbers(const BluRayDiscInfo& disc) {
    if (disc.playlists.empty()) return "no playlists";
    std::string text = disc.playlists.size() == 1 ? "only playlist " : "playlists ";
    for (std::size_t i = 0; i < disc.playlists.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(disc.playlists[i].number);
    return text;
}

// The PGS streams a playlist carries: those its first play item's stream
// table names.
const std::vector<platform::BluRayPgsStream>& PgsStreams(const BluRayPlaylist& playlist) {
    // A static empty vector lets a playlist with no clips return a reference without a temporary.
    static const std::vector<platform::BluRayPgsStream> none;
    return playlist.clips.empty() ? none : playlist.clips.front().pgs;
}

// A stream's name tag: its language (two letters where there are), else
// "s" and its number; the number is added where a tag repeats.
std::vector<std::string> StreamTags(const BluRayPlaylist& playlist) {
    // Characters other than ASCII letters, digits and '-' become '_'. A repeat is only checked
    // against earlier tags: two streams whose language maps to "en" give "en" and "en.2", and a
    // third stream without a language gives "s3".
    std::vector<std::string> tags;
    const auto& streams = PgsStreams(playlist);
    for (std::size_t k = 0; k < streams.size(); ++k) {
        std::string tag = FileNameOf(TwoLetterLanguage(streams[k].language));
        for (char& c : tag) {
            const bool fit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!fit) c = '_';
        }
        if (tag.empty()) tag = "s" + std::to_string(k + 1);
        if (std::find(tags.begin(), tags.end(), tag) != tags.end()) tag += "." + std::to_string(k + 1);
        tags.push_back(tag);
    }
    return tags;
}

// The stem of the outputs of a playlist (before a stream's tag).
std::string OutputStem(const BluRayTracks& tracks, int playlist) {
    const BluRayDiscInfo& disc = tracks.opened.info;
    std::string name;
    // A library run names outputs after the folder holding BDMV; an image never takes that path.
    // Otherwise the disc's metadata name, then its folder or image name, then "BLURAY" are tried
    // in order.
    if (tracks.library && !disc.image) {
        name = LibraryDiscStem(disc.path, DiscFolderName, FallbackName);
    } else {
        name = FileNameOf(disc.name);
        if (name.empty()) name = FileNameOf(FolderName(disc));
        if (name.empty()) name = FallbackName;
    }
    // Only a playlist other than the main one is marked: playlist 800 on a disc whose main
    // playlist is 1 gives "Film.t800".
    if (playlist != disc.mainPlaylist) name += ".t" + std::to_string(playlist);
    return name;
}

void PrintListing(const BluRayDiscInfo& disc) {
    const std::string text = BluRayListingText(disc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once so the listing is out before the run returns with no parts.
    std::fflush(stdout);
}

// The playlists the run reads, or none with the reason noted.
std::vector<const BluRayPlaylist*> ChosenPlaylists(const OptionList& options, const BluRayDiscInfo& disc,
                                                   FileOutcome* outcome) {
    // With "all", every playlist with PGS streams is chosen and none is a problem. Otherwise the
    // asked number, or the main playlist, must exist and carry PGS streams; when it does not, the
    // result is empty and the reason is noted, listing the disc's playlist numbers only when a
    // number was asked.
    const PlaylistRequest request = ReadPlaylistRequest(options);
    std::vector<const BluRayPlaylist*> chosen;
    if (request.all) {
        for (const BluRayPlaylist& playlist : disc.playlists)
            if (!PgsStreams(playlist).empty()) chosen.push_back(&playlist);
        if (chosen.empty()) NoteProblem(outcome, "no playlist of " + Quoted(disc.path) + " has PGS subtitle streams");
        return chosen;
    }
    const int number = request.number >= 0 ? request.number : disc.mainPlaylist;
    const BluRayPlaylist* playlist = FindPlaylist(disc, number);
    if (playlist == nullptr) {
        if (request.number >= 0)
            NoteProblem(outcome, Quoted(disc.path) + " has no playlist " + std::to_string(number) + " (it has " +
                                     PlaylistNumbers(disc) + ")");
        else
            NoteProblem(outcome, "no playlist of " + Quoted(disc.path) + " can be read");
        return chosen;
    }
    if (PgsStreams(*playlist).empty()) {
        NoteProblem(outcome, "playlist " + std::to_string(number) + " of " + Quoted(disc.path) +
                                 " has no PGS subtitle streams");
        return chosen;
    }
    chosen.push_back(playlist);
    return chosen;
}

std::vector<InputPart> BluRayParts(const OptionList& options, InputProbe* probe, FileOutcome* outcome) {
    // The probe's own file handle is dropped; everything after this reads through the disc handle.
    probe->file.reset();
    auto tracks = std::make_shared<BluRayTracks>();
    tracks->opened = platform::OpenBluRayDisc(probe->path);
    tracks->library = HasOption(&options, "r") != 0;
    // Problems from opening are noted even when the disc opens.
    for (const std::string& problem : tracks->opened.problems) NoteProblem(outcome, problem);
    if (tracks->opened.disc == nullptr) return {};
    const BluRayDiscInfo& disc = tracks->opened.info;
    // Stored before the listing and the encryption check, so an encrypted disc can still be listed
    // with "-list".
    probe->bluray = tracks;
    if (HasOption(&options, "list") != 0) {
        PrintListing(disc);
        return {};
    }
    if (disc.encrypted) {
        NoteProblem(outcome, "the Blu-ray disc " + Quoted(disc.path) +
                                 " is encrypted (AACS) and cannot be read without decryption, which is not done here");
        return {};
    }
    std::vector<InputPart> parts;
    // One part per stream of each chosen playlist: `title` is the playlist number and `track` the
    // stream's index k in its stream table.
    for (const BluRayPlaylist* playlist : ChosenPlaylists(options, disc, outcome))
        for (std::size_t k = 0; k < PgsStreams(*playlist).size(); ++k)
            parts.push_back(InputPart{playlist->number, static_cast<int>(k)});
    return parts;
}

// A clip's container, read from its file (a folder's) or its bytes (an image's).
MediaContents ReadClip(platform::BluRayDisc* disc, const BluRayClip& clip, const std::vector<int>& pids,
                       std::string* name, std::string* problem) {
    // Only tracks whose packet id is among `pids` are kept, so other streams of the clip are not
    // collected.
    const auto wanted = [&pids](const MediaTrack& track) {
        return std::find(pids.begin(), pids.end(), track.pid) != pids.end();
    };
    const std::string file = platform::BluRayClipFilePath(disc, clip);
    *name = file.empty() ? clip.streamPath : file;
    if (!file.empty()) return platform::ReadMediaContainer(file, wanted);
    std::shared_ptr<platform::BluRayFile> opened = platform::OpenBluRayClipFile(disc, clip);
    if (opened == nullptr) {
        *problem = "cannot open it in the image";
        return {};
    }
    platform::MediaByteSource source;
    source.size = platform::BluRayFileSize(opened.get());
    // The lambdas hold a copy of the shared pointer, so the clip file stays open for as long as
    // the source may read or seek.
    source.read = [opened](std::uint8_t* buffer, std::int64_t size) {
        return platform::ReadBluRayFile(opened.get(), buffer, size);
    };
    source.seek = [opened](std::int64_t position) { return platform::SeekBluRayFile(opened.get(), position); };
    return platform::ReadMediaContainerSource(std::move(source), wanted);
}

// Reads the playlist's clips in order into one track per PGS stream, each
// packet placed on the playlist's clock.
void ReadPlaylist(BluRayTracks* tracks, const BluRayPlaylist& playlist, FileOutcome* outcome) {
    const BluRayDiscInfo& disc = tracks->opened.info;
    const auto& streams = PgsStreams(playlist);
    tracks->readPlaylist = playlist.number;
    tracks->tracks.assign(streams.size(), MediaTrack{});
    tracks->data.assign(streams.size(), MediaTrackData{});
    std::vector<int> pids;
    for (std::size_t k = 0; k < streams.size(); ++k) {
        MediaTrack& track = tracks->tracks[k];
        track.id = static_cast<int>(k + 1);
        track.pid = streams[k].pid;
        track.kind = platform::MediaTrackKind::Pgs;
        track.codec = "hdmv_pgs_subtitle";
        track.language = streams[k].language;
        pids.push_back(streams[k].pid);
    }
    const std::string place = "playlist " + std::to_string(playlist.number) + " of " + Quoted(disc.path);
    // Example at 90 kHz: clips of 900000 and 450000 ticks put the second clip's packets from
    // 900000 on, 10 s into the playlist.
    std::int64_t offset = 0;  // where the clip begins on the playlist's clock
    for (const BluRayClip& clip : playlist.clips) {
        // A clip whose out-time is before its in-time adds no length.
        const std::int64_t length = std::max<std::int64_t>(clip.outTime - clip.inTime, 0);
        const std::int64_t clipOffset = offset;
        // Advanced before the existence check, so a missing clip still takes up its length and
        // later clips keep their places.
        offset += length;
        if (!platform::BluRayClipExists(tracks->opened.disc.get(), clip)) {
            const std::string file = platform::BluRayClipFilePath(tracks->opened.disc.get(), clip);
            NoteProblem(outcome, place + " names the clip " + clip.clipId + ", whose file " +
                                     Quoted(file.empty() ? clip.streamPath : file) + " is missing");
            continue;
        }
        // The play item's own stream table says which packet id each stream has in this clip.
        std::vector<int> clipPids = pids;
        // Index k keeps meaning stream k of the playlist's table; a clip whose table is shorter
        // keeps the first play item's packet ids for the remaining streams.
        for (std::size_t k = 0; k < clipPids.size() && k < clip.pgs.size(); ++k) clipPids[k] = clip.pgs[k].pid;
        std::string name;
        std::string problem;
        MediaContents contents = ReadClip(tracks->opened.disc.get(), clip, clipPids, &name, &problem);
        if (!contents.opened) {
            // The message prefers ReadClip's own problem, then the container's first, then
            // "unknown"; the clip is skipped and the others are still read.
            if (problem.empty() && !contents.problems.empty()) problem = contents.problems.front();
            NoteProblem(outcome, "cannot read the clip " + Quoted(name) + " of " + place + ": " +
                                     (problem.empty() ? std::string("unknown") : problem));
            continue;
        }
        // These problems did not stop the clip from opening; they are noted and its packets are
        // still used.
        for (const std::string& said : contents.problems) NoteProblem(outcome, Quoted(name) + ": " + said);
        for (std::size_t t = 0; t < contents.tracks.size(); ++t) {
            // A track's position in `clipPids` is its stream index; tracks with any other packet
            // id are ignored.
            const auto stream = std::find(clipPids.begin(), clipPids.end(), contents.tracks[t].pid);
            if (stream == clipPids.end()) continue;
            MediaTrackData& into = tracks->data[static_cast<std::size_t>(stream - clipPids.begin())];
            for (MediaPacket& packet : contents.data[t].packets) {
                // The packet's own time stamp, then its time from the clip's in-time.
                std::int64_t time = ((packet.time + contents.start) % ClockPeriod - clip.inTime) % ClockPeriod;
                // C++ % keeps the sign of the dividend, so a negative difference is lifted into 0
                // .. period - 1: an in-time of 2^33 - 90 and a stamp of 10 after the wrap give
                // 100.
                if (time < 0) time += ClockPeriod;
                // The upper half of the period stands for negative times: a stamp of 500 against
                // an in-time of 1000 gives 2^33 - 500 and is dropped. A time equal to the length
                // is kept.
                if (time >= ClockPeriod / 2 || time > length) continue;  // before the in-time, or past the out-time
                // The packet is moved out of the clip's contents, which are not used afterwards.
                packet.time = clipOffset + time;
                into.packets.push_back(std::move(packet));
            }
        }
    }
}

bool OpenStream(InputProbe* probe, InputPart part, SubtitleInput* input, FileOutcome* outcome) {
    BluRayTracks* tracks = probe->bluray.get();
    if (tracks == nullptr) return false;
    const BluRayPlaylist* playlist = FindPlaylist(tracks->opened.info, part.title);
    if (playlist == nullptr || part.track < 0 || static_cast<std::size_t>(part.track) >= PgsStreams(*playlist).size())
        return false;
    // The playlist is read lazily on the first part that needs it; later parts of the same
    // playlist reuse `data`.
    if (tracks->readPlaylist != playlist->number) ReadPlaylist(tracks, *playlist, outcome);
    const auto k = static_cast<std::size_t>(part.track);
    const std::string stem = OutputStem(*tracks, playlist->number);
    input->title = playlist->number;
    // The stem without the stream tag; `base` below adds it, so stem "Film.t800" and tag "de" give
    // "Film.t800.de.bd".
    input->outputBase = stem + DiscOutputExtension;
    const std::string base = stem + "." + StreamTags(*playlist)[k] + DiscOutputExtension;
    // A stream with no packets in any clip is not opened; a problem is noted and false is
    // returned.
    if (tracks->data[k].packets.empty()) {
        NoteProblem(outcome, "PGS stream " + std::to_string(k + 1) + " of playlist " + std::to_string(playlist->number) +
                                 " of " + Quoted(tracks->opened.info.path) + " holds no subtitles");
        return false;
    }
    return OpenPictureTrack(input->path, tracks->tracks[k], &tracks->data[k], base, input, outcome);
}

}  // namespace

bool IsBluRayInputProbe(const InputProbe& probe) {
    // Either a folder laid out as a Blu-ray or an image that opens as one.
    return platform::LooksLikeBluRayFolder(probe.path) || platform::IsBluRayImage(probe.path);
}

// Parts and opening are this file's own; units are read by the same function as a video file's PGS
// track.
const InputReading BluRayReading{BluRayParts, OpenStream, ReadPictureTrackUnit};

std::string BluRayListingText(const BluRayDiscInfo& disc) {
    const std::size_t count = disc.playlists.size();
    std::string text = "Blu-ray disc " + Quoted(disc.path) + (disc.encrypted ? " (encrypted: AACS)" : "") + ": " +
                       std::to_string(count) + (count == 1 ? " playlist\n" : " playlists\n");
    for (const BluRayPlaylist& playlist : disc.playlists) {
        // The duration is clamped into 0 .. UINT32_MAX before it is formatted, so a negative or
        // oversized value cannot wrap.
        std::string line = "  Playlist " + std::to_string(playlist.number) + ": " +
                           DvdLengthText(static_cast<std::uint32_t>(std::clamp<std::int64_t>(playlist.duration, 0, UINT32_MAX))) +
                           ", " + std::to_string(playlist.clips.size()) +
                           (playlist.clips.size() == 1 ? " clip (" : " clips (");
        for (std::size_t i = 0; i < playlist.clips.size(); ++i) line += (i == 0 ? "" : ", ") + playlist.clips[i].clipId;
        line += ")";
        // "(the longest)" is added when the main playlist was not named by the disc itself.
        if (playlist.number == disc.mainPlaylist) line += disc.mainKnown ? ", main" : ", main (the longest)";
        text += line + "\n";
        const auto& streams = PgsStreams(playlist);
        for (std::size_t k = 0; k < streams.size(); ++k) {
            const std::string language = TwoLetterLanguage(streams[k].language);
            char pid[16];
            // The packet id is shown as four upper-case hex digits: 4608 gives "0x1200".
            std::snprintf(pid, sizeof pid, "0x%04X", static_cast<unsigned>(streams[k].pid));
            text += "    PGS stream " + std::to_string(k + 1) + ": " +
                    (language.empty() ? std::string("no language") : language) + " (PID " + pid + ")\n";
        }
    }
    return text;
}

}  // namespace ostrel
