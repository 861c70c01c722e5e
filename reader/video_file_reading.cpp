// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a video file's picture subtitle tracks into streams of units.
#include "reader/video_file_reading.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "frontend/path_text.h"
#include "reader/disc_files.h"
#include "reader/disc_input.h"
#include "reader/language_codes.h"
#include "reader/pgs_reading.h"
#include "reader/vobsub_reading.h"
#include "supkit/pgs_dvd_pictures.h"
#include "supkit/vobsub_index.h"

namespace ostrel {
namespace {

using platform::MediaContents;
using platform::MediaPacket;
using platform::MediaPicture;
using platform::MediaTrack;
using platform::MediaTrackData;
using platform::MediaTrackKind;

constexpr char AllTracks[] = "all";
// Compared against "-track:" by IsAll; when the option is absent, is "all", or cannot be parsed,
// every track is requested.
constexpr std::size_t MaxTrackDigits = 5;
// Packet and picture times are in 90 kHz ticks: 900000 ticks are 10000 ms, shown by TimeText as
// "0:00:10.000".
constexpr std::int64_t TicksPerMs = 90;
// What a DVD track's codec data is read as: an index's head.
constexpr char IndexFirstLine[] = "# VobSub index file, v7 (do not modify this line!)\n";
// A PGS segment in a track's packet: its type and 16-bit size, then its
// data; in a ".sup" the same behind "PG" and two time stamps.
constexpr std::size_t PacketSegmentHead = 3;
// A display set's palette is indexed by one byte, so at most 256 entries; entry 0 stays the
// transparent one, leaving 255 for the areas' colours.
constexpr int DvbMaxColours = 256;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Only these three kinds become parts, and only they claim a name tag in VideoTrackOutputBases.
bool IsPictureTrack(const MediaTrack& track) {
    return track.kind == MediaTrackKind::Dvd || track.kind == MediaTrackKind::Pgs ||
           track.kind == MediaTrackKind::Dvb;
}

// Negative ticks count as 0; hours are not padded. For example, 339300000 ticks are 3770000 ms,
// that is 1 h, 2 min and 50 s, giving "1:02:50.000".
std::string TimeText(std::int64_t ticks) {
    const std::int64_t ms = std::max<std::int64_t>(ticks, 0) / TicksPerMs;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// `in track N at H:MM:SS.mmm (byte P) of "<path>"`.
std::string Place(const std::string& path, const MediaTrack& track, std::int64_t time, std::int64_t position) {
    std::string place = "in track " + std::to_string(track.id) + " at " + TimeText(time);
    // A negative position means it is not known and leaves the byte out.
    if (position >= 0) place += " (byte " + std::to_string(position) + ")";
    return place + " of " + Quoted(path);
}

// What "-track:" asks for: every track, or those named.
struct TrackRequest {
    // Stays true when no list is given or the list does not parse, so every track is then taken.
    bool all = true;
    // The numbers in the order given, duplicates kept.
    std::vector<int> ids;
};

bool IsAll(const std::string& value) {
    // Compares the length first, then each character with bit 0x20 set, which lowercases ASCII
    // letters, so "ALL" and "All" match too.
    if (value.size() != sizeof AllTracks - 1) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if ((value[i] | 0x20) != AllTracks[i]) return false;
    return true;
}

// The ids of a comma list; false when it is none.
bool ParseTrackList(const std::string& value, std::vector<int>* ids) {
    std::size_t from = 0;
    while (true) {
        // With no further comma, find gives npos and min turns it into the end, so the last part
        // runs to the end of the value.
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string part = value.substr(from, comma - from);
        // An empty part rejects "", "3,", ",3" and "3,,4". A non-digit rejects "-1" and " 3".
        if (part.empty() || part.size() > MaxTrackDigits ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // At most five digits, so stoi neither throws nor overflows.
        ids->push_back(std::stoi(part));
        if (comma == value.size()) return true;
        from = comma + 1;
    }
}

TrackRequest ReadTrackRequest(const OptionList& options) {
    TrackRequest request;
    std::string value;
    // GetOptionValue gives 0 when "-track:" is not given.
    if (GetOptionValue(&options, "track:", &value) == 0 || IsAll(value)) return request;
    request.all = !ParseTrackList(value, &request.ids);
    return request;
}

bool Requested(const TrackRequest& request, int id) {
    return request.all || std::find(request.ids.begin(), request.ids.end(), id) != request.ids.end();
}

// The language a track's outputs and its stream carry: two letters where
// there are, as a file name can hold it.
std::string TrackLanguage(const MediaTrack& track) {
    // After the two-letter form, each character that is not an ASCII letter, digit or '-' becomes
    // '_', so the tag can sit in a file name. An empty result makes VideoTrackOutputBases use the
    // track id.
    std::string language = FileNameOf(TwoLetterLanguage(track.language));
    for (char& c : language) {
        const bool fit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!fit) c = '_';
    }
    return language;
}

// The number of entries a track holds, for the listing: sub-pictures, PGS
// pictures put on screen, DVB screens that show something, text entries.
std::size_t EntryCount(const MediaTrack& track, const MediaTrackData& data);

// --- DVD tracks -----------------------------------------------------------

// The index head the track's codec data gives: frame size and palette.
VobSubIndex TrackIndex(const MediaTrack& track) {
    VobSubIndex index;
    // With no codec data the index stays default-built, so hasPalette is unset and
    // OpenPictureTrack adds the note about the default palette.
    if (track.extradata.empty()) return index;
    // The index's first line is put before the codec data so that ParseVobSubIndex reads it as an
    // index; its problems are dropped.
    std::string text = IndexFirstLine;
    text.append(track.extradata.begin(), track.extradata.end());
    std::vector<LocatedProblem> ignored;
    ParseVobSubIndex(text, &index, &ignored);
    // Any stream lines are cleared; OpenPictureTrack adds the track's single stream itself.
    index.streams.clear();
    return index;
}

// The track's packets as units; a packet shorter than its unit's size word
// is noted and left out, bytes after the unit (padding) dropped.
VobSubUnitStream DvdUnits(const std::string& path, const MediaTrack& track, const MediaTrackData& data,
                          FileOutcome* outcome) {
    VobSubUnitStream units{TrackLanguage(track), 0, {}};
    for (const MediaPacket& packet : data.packets) {
        // The unit's size is the packet's first two bytes, big-endian: 0x01 0x2C gives 300. A
        // packet of fewer than two bytes gets size 0 and is rejected below.
        const std::size_t size = packet.bytes.size() < 2 ? 0 : std::size_t{packet.bytes[0]} << 8 | packet.bytes[1];
        if (size < 4 || size > packet.bytes.size() || packet.corrupt) {
            // "cut short" when the packet holds fewer bytes than its size word says; "damaged" for
            // a size under 4 or a packet the demuxer marked corrupt.
            NoteProblem(outcome, (packet.bytes.size() < size ? "sub-picture unit cut short " : "damaged sub-picture unit ") +
                                     Place(path, track, packet.time, packet.position));
            continue;
        }
        // Only the first `size` bytes are kept; anything after them is dropped.
        std::vector<std::uint8_t> bytes(packet.bytes.begin(), packet.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        // The time is truncated to 32 bits, and an unknown (negative) position is stored as 0.
        units.units.push_back({static_cast<std::uint32_t>(packet.time), 0,
                               static_cast<std::uint64_t>(std::max<std::int64_t>(packet.position, 0)), 0,
                               std::move(bytes)});
    }
    return units;
}

// --- PGS tracks -----------------------------------------------------------

// The track's packets as a PGS ".sup": each segment behind "PG" and the
// packet's time. `starts` gets the offset of each packet's first segment.
std::vector<std::uint8_t> PgsSupOf(const MediaTrackData& data, std::vector<std::uint64_t>* starts) {
    std::vector<std::uint8_t> sup;
    for (const MediaPacket& packet : data.packets) {
        // Recorded before the packet's segments, so `starts` never decreases; an empty packet gets
        // the same offset as the next one.
        starts->push_back(sup.size());
        const auto pts = static_cast<std::uint32_t>(packet.time);
        std::size_t at = 0;
        while (at < packet.bytes.size()) {
            // Each segment gets a 10-byte head: "PG", the packet's time as a big-endian 32-bit
            // PTS, then a zero DTS.
            sup.insert(sup.end(), {'P', 'G', static_cast<std::uint8_t>(pts >> 24), static_cast<std::uint8_t>(pts >> 16),
                                   static_cast<std::uint8_t>(pts >> 8), static_cast<std::uint8_t>(pts), 0, 0, 0, 0});
            // The segment takes the rest of the packet, cut down to 3 plus its 16-bit size when a
            // full head is there. For example, 0x16 0x00 0x13 gives 19 data bytes, so 22 in all. A
            // tail under 3 bytes is taken whole. Length is at least 1, so the loop always
            // advances.
            std::size_t length = packet.bytes.size() - at;
            if (length >= PacketSegmentHead)
                length = std::min(length, PacketSegmentHead + (std::size_t{packet.bytes[at + 1]} << 8 | packet.bytes[at + 2]));
            sup.insert(sup.end(), packet.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       packet.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
    }
    return sup;
}

void NotePgsProblems(const std::string& path, const MediaTrack& track, const MediaTrackData& data,
                     const std::vector<std::uint64_t>& starts, const PgsStream& stream, FileOutcome* outcome) {
    for (const LocatedProblem& problem : stream.problems) {
        // The packet holding a problem is the last one starting at or before its offset. For
        // starts {0, 40, 90}, offset 55 points upper_bound at 90, so k is 1.
        const auto packet = std::upper_bound(starts.begin(), starts.end(), problem.offset);
        const std::size_t k = packet == starts.begin() ? 0 : static_cast<std::size_t>(packet - starts.begin()) - 1;
        // k reaches the packet count only when the track has no packets; the problem then gets no
        // time or byte.
        if (k >= data.packets.size()) {
            NoteProblem(outcome, problem.text + " in track " + std::to_string(track.id) + " of " + Quoted(path));
            continue;
        }
        NoteProblem(outcome, problem.text + " " + Place(path, track, data.packets[k].time, data.packets[k].position));
    }
}

// --- DVB tracks -----------------------------------------------------------

PgsColour ColourOf(std::uint32_t argb) {
    // Splits the ARGB word into bits 16-23, 8-15 and 0-7, then the top byte 24-31, in that order.
    return PgsColour{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                     static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

// A screen as a display set: its areas as objects under one palette (the
// areas' colours merged; those past 256 take the nearest kept).
PgsDisplaySet ScreenSet(const MediaPicture& picture, std::int64_t time, int width, int height) {
    PgsDisplaySet set;
    set.pts = static_cast<std::uint32_t>(time);
    set.dts = set.pts;
    // Each screen is one complete display set, with DTS equal to PTS.
    set.ended = true;
    set.composition.width = static_cast<std::uint16_t>(width);
    set.composition.height = static_cast<std::uint16_t>(height);
    // Merged ARGB colour to palette entry. Entries are numbered in the order colours are first
    // seen; the map's own order is by colour value.
    std::map<std::uint32_t, std::uint8_t> entries;
    entries[0] = 0;  // entry 0: transparent
    for (const platform::MediaPictureArea& area : picture.areas) {
        // Maps an area's own palette index to the merged entry; 0 by default.
        std::vector<std::uint8_t> remap(area.palette.size(), 0);
        for (std::size_t i = 0; i < area.palette.size(); ++i) {
            // Any colour with alpha 0 becomes 0, so all transparent colours share entry 0.
            const std::uint32_t argb = (area.palette[i] >> 24) == 0 ? 0 : area.palette[i];
            auto found = entries.find(argb);
            // A new colour gets the entry count before insertion (1, 2, and so on) while fewer
            // than 256 are held. After that, an unseen colour finds no entry and is mapped to
            // entry 0.
            if (found == entries.end() && entries.size() < DvbMaxColours)
                found = entries.emplace(argb, static_cast<std::uint8_t>(entries.size())).first;
            remap[i] = found == entries.end() ? 0 : found->second;
        }
        std::vector<std::uint8_t> indices(area.indices.size());
        for (std::size_t i = 0; i < area.indices.size(); ++i)
            indices[i] = area.indices[i] < remap.size() ? remap[area.indices[i]] : 0;
        // Needs width and height of at least 1, which DvbStream ensures.
        const int x = std::clamp(area.x, 0, width - 1);
        const int y = std::clamp(area.y, 0, height - 1);
        // An area that does not fit after clamping is dropped, not cropped: at width 720, an area
        // at x 700 that is 40 wide is left out.
        if (area.width > width - x || area.height > height - y) continue;
        set.shown.push_back(ShowWholeObject(x, y, area.width, area.height, std::move(indices)));
    }
    // Fills set.colours at each used entry; entries never assigned keep their default.
    for (const auto& [argb, entry] : entries) set.colours[entry] = ColourOf(argb);
    return set;
}

// The decoded screens as a PGS stream: a set per screen, and a clearing set
// where a screen's time-out comes before the next screen.
PgsStream DvbStream(const MediaTrackData& data) {
    PgsStream stream;
    // The frame size is clamped to 1..PgsMaxFrameSide, so ScreenSet's clamp ranges are valid even
    // when the decoder gives no size.
    const int width = std::clamp(data.frameWidth, 1, PgsMaxFrameSide);
    const int height = std::clamp(data.frameHeight, 1, PgsMaxFrameSide);
    for (std::size_t i = 0; i < data.pictures.size(); ++i) {
        const MediaPicture& picture = data.pictures[i];
        stream.sets.push_back(ScreenSet(picture, picture.time, width, height));
        // An unknown (negative) position is stored as offset 0.
        stream.sets.back().offset = static_cast<std::uint64_t>(std::max<std::int64_t>(picture.position, 0));
        // True for the last screen, or when the next screen starts after this one ends. With end
        // 5000, a next screen at 5000 gets no clearing set; a next screen at 6000 gets one at
        // 5000.
        const bool endsFirst = i + 1 == data.pictures.size() || data.pictures[i + 1].time > picture.end;
        // Only a screen with a known end and something on it needs clearing; an empty screen
        // already clears.
        if (picture.end >= 0 && !picture.areas.empty() && endsFirst) {
            // An empty picture yields a set with no objects, only the transparent entry.
            stream.sets.push_back(ScreenSet(MediaPicture{}, picture.end, width, height));
            // The clearing set takes the offset of the screen it ends.
            stream.sets.back().offset = stream.sets[stream.sets.size() - 2].offset;
        }
    }
    return stream;
}

std::size_t EntryCount(const MediaTrack& track, const MediaTrackData& data) {
    switch (track.kind) {
    case MediaTrackKind::Dvd: return data.packets.size();
    case MediaTrackKind::Pgs: {
        std::vector<std::uint64_t> starts;
        // Builds the whole track's ".sup", parses it and reduces it for a 576-line DVD frame, so
        // the listing counts the pictures a conversion would keep; `starts` is unused here.
        return ReduceForDvd(ReadPgsStream(PgsSupOf(data, &starts)), DvdFrame576).pictures.size();
    }
    case MediaTrackKind::Dvb:
        return static_cast<std::size_t>(std::count_if(data.pictures.begin(), data.pictures.end(),
                                                      [](const MediaPicture& p) { return !p.areas.empty(); }));
    // Text and other kinds count their packets.
    default: return data.packetCount;
    }
}

// --- the input ------------------------------------------------------------

void PrintListing(const std::string& path, const MediaContents& contents) {
    const std::string text = VideoFileListingText(path, contents);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::vector<InputPart> VideoParts(const OptionList& options, InputProbe* probe, FileOutcome* outcome) {
    const std::string& path = probe->path;
    // The file the probe opened is released; the container is read by its path.
    probe->file.reset();
    NoteOptionNotApplying(outcome, options, "title:", Quoted(path) + ", which is no DVD-Video disc");
    const bool list = HasOption(&options, "list") != 0;
    const TrackRequest request = ReadTrackRequest(options);
    auto video = std::make_shared<VideoFileTracks>();
    video->contents = platform::ReadMediaContainer(
        path, [&](const MediaTrack& track) { return list || Requested(request, track.id); });
    const MediaContents& contents = video->contents;
    if (!contents.opened) {
        NoteProblem(outcome, "cannot read " + Quoted(path) + ": " +
                                 (contents.problems.empty() ? std::string("unknown") : contents.problems.front()));
        return {};
    }
    for (const std::string& problem : contents.problems) NoteProblem(outcome, Quoted(path) + ": " + problem);
    // One base per track of `contents`, aligned by index with `tracks` and `data`.
    video->outputBases = VideoTrackOutputBases(path, contents);
    // Kept in the probe so that OpenTrack can open each part from this single reading.
    probe->video = video;
    if (list) {
        PrintListing(path, contents);
        // "-list" only prints; it returns no parts to read.
        return {};
    }
    std::vector<InputPart> parts;
    for (std::size_t i = 0; i < contents.tracks.size(); ++i) {
        const MediaTrack& track = contents.tracks[i];
        if (!Requested(request, track.id)) continue;
        if (IsPictureTrack(track)) {
            // The part holds the track's index in `contents.tracks`, not its id; OpenTrack checks
            // that index.
            parts.push_back(InputPart{0, static_cast<int>(i)});
        } else if (outcome != nullptr) {
            outcome->notes.push_back("track " + std::to_string(track.id) + " of " + Quoted(path) + " is " +
                                     (track.kind == MediaTrackKind::Text ? "text" : "no picture") + " (" +
                                     track.codec + "): passed over");
        }
    }
    for (const int id : request.ids) {
        const bool known = std::any_of(contents.tracks.begin(), contents.tracks.end(),
                                       [&](const MediaTrack& track) { return track.id == id; });
        // Each listed id that matches no track is a problem.
        if (!known) NoteProblem(outcome, Quoted(path) + " has no subtitle track " + std::to_string(id) + " (see -list)");
    }
    // Most films of a library have no picture subtitles: that is said, and
    // is no fault of the film.
    if (parts.empty() && request.all && outcome != nullptr) NoteNothingToRead(outcome, Quoted(path) + ": no picture subtitles");
    return parts;
}

bool OpenTrack(InputProbe* probe, InputPart part, SubtitleInput* input, FileOutcome* outcome) {
    // A missing video reading or an index out of range fails without a note.
    if (probe->video == nullptr || part.track < 0 ||
        static_cast<std::size_t>(part.track) >= probe->video->contents.tracks.size())
        return false;
    const auto t = static_cast<std::size_t>(part.track);
    // The track's data is handed over and emptied by OpenPictureTrack, so a part can be opened
    // only once with its packets.
    return OpenPictureTrack(input->path, probe->video->contents.tracks[t], &probe->video->contents.data[t],
                            probe->video->outputBases[t], input, outcome);
}

bool ReadTrackUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    // isPgs is set by OpenPictureTrack for PGS and DVB tracks; DVD tracks read through their
    // gathered VobSub units.
    return input->isPgs ? ReadPgsUnit(input, stream, unit, block) : ReadGatheredUnit(input, stream, unit, block);
}

}  // namespace

bool IsVideoFileProbe(const InputProbe& probe) {
    // A probe whose file did not open is never a video file.
    if (!probe.opened) return false;
    // A program stream: a disc's VOB or an MPEG file given alone, read when
    // it holds subtitle streams (a VobSub's ".sub" is not taken).
    if (probe.content == FileKind::VobSubPacks)
        return IsLoneDvdVobProbe(probe) && platform::HoldsPictureSubtitleTracks(probe.path);
    return probe.content == FileKind::Other && platform::LooksLikeMediaContainer(probe.path);
}

// The part list, the opening of a part and the reading of its units.
const InputReading VideoFileReading{VideoParts, OpenTrack, ReadTrackUnit};

bool OpenPictureTrack(const std::string& path, const MediaTrack& track, MediaTrackData* read,
                      const std::string& outputBase, SubtitleInput* input, FileOutcome* outcome) {
    MediaTrackData& data = *read;
    // The input's single stream, numbered 0 and named with the output base.
    input->streams.push_back({TrackLanguage(track), 0, outputBase, {}});
    if (track.forced) input->streams.back().flags.push_back("forced");
    if (track.isDefault) input->streams.back().flags.push_back("default");
    // One counter for the single stream, as ReadGatheredUnit and the PGS reader index these per
    // stream.
    input->nextSupPosition.assign(1, 0);
    if (track.kind == MediaTrackKind::Dvd) {
        input->isVobSub = true;
        input->index = TrackIndex(track);
        if (!input->index.hasPalette && outcome != nullptr)
            outcome->notes.push_back("track " + std::to_string(track.id) + " of " + Quoted(path) +
                                     " gives no palette: the default palette is used");
        input->units.push_back(DvdUnits(path, track, data, outcome));
        // The packets are freed once copied into units.
        data.packets.clear();
        // Gives the index the single stream the units belong to, under the input stream's id.
        input->index.streams.push_back({input->streams.front().id, 0, {}});
        input->nextUnit.assign(1, 0);
        // Every packet was rejected or the track had none: this is a failure of the file, and the
        // status says so.
        if (input->units.front().units.empty()) {
            NoteProblem(outcome, "track " + std::to_string(track.id) + " of " + Quoted(path) + " holds no subtitles");
            if (outcome != nullptr) outcome->status = FileStatus::Failed;
            return false;
        }
        return true;
    }
    input->isPgs = true;
    if (track.kind == MediaTrackKind::Pgs) {
        // Corrupt packets are noted but still go into the ".sup", for the PGS parser to read what
        // it can.
        for (const MediaPacket& packet : data.packets)
            if (packet.corrupt) NoteProblem(outcome, "damaged packet " + Place(path, track, packet.time, packet.position));
        std::vector<std::uint64_t> starts;
        const std::vector<std::uint8_t> sup = PgsSupOf(data, &starts);
        // The size of the ".sup" built from the packets, not of the video file.
        input->pgs.byteCount = sup.size();
        input->pgs.stream = ReadPgsStream(sup);
        NotePgsProblems(path, track, data, starts, input->pgs.stream, outcome);
    } else {
        input->pgs.stream = DvbStream(data);
    }
    // Frees the caller's packets and pictures; the stream now holds all that is needed.
    data = MediaTrackData{};
    return true;
}

bool ReadPictureTrackUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    return ReadTrackUnit(input, stream, unit, block);
}

std::string TrackValueProblem(const std::string& value) {
    // The same parsing ReadTrackRequest uses, so a value accepted here is never turned into "every
    // track" there.
    std::vector<int> ids;
    if (IsAll(value) || ParseTrackList(value, &ids)) return {};
    return "-track: takes a track number (as -list shows it), a comma list of them, or all";
}

std::string VideoFileListingText(const std::string& path, const MediaContents& contents) {
    // Counts every track the container reading returned, picture or not.
    const std::size_t count = contents.tracks.size();
    std::string text = "File " + Quoted(path) + " (" + contents.format + "): " + std::to_string(count) +
                       (count == 1 ? " subtitle track\n" : " subtitle tracks\n");
    for (std::size_t i = 0; i < count; ++i) {
        const MediaTrack& track = contents.tracks[i];
        std::string line = "  Track " + std::to_string(track.id) + ": " + platform::MediaTrackKindName(track.kind);
        if (track.kind == MediaTrackKind::Text) line += " (" + track.codec + ")";
        const std::string language = TwoLetterLanguage(track.language);
        line += ", " + (language.empty() ? std::string("no language") : language);
        if (!track.title.empty()) line += ", " + Quoted(track.title);
        if (track.forced) line += ", forced";
        if (track.isDefault) line += ", default";
        // `contents.data` is aligned by index with `tracks`.
        const std::size_t entries = EntryCount(track, contents.data[i]);
        line += ", " + std::to_string(entries) + (entries == 1 ? " entry" : " entries");
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> VideoTrackOutputBases(const std::string& path, const MediaContents& contents) {
    std::string stem = path;
    // Removing the extension leaves the stem; what it removed is kept as `extension`. With
    // "Film.mkv", stem is "Film" and extension is ".mkv".
    ChangeExtension(&stem, "");
    const std::string extension = path.substr(stem.size());
    std::vector<std::string> tags;
    for (const MediaTrack& track : contents.tracks) {
        std::string tag = TrackLanguage(track);
        // With no language, the id is the tag, for example "3".
        if (tag.empty()) tag = std::to_string(track.id);
        if (track.forced) tag += ".forced";
        tags.push_back(tag);
    }
    // The first picture track of a tag keeps it alone; the others add their id.
    std::vector<std::string> bases;
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::string tag = tags[i];
        if (IsPictureTrack(contents.tracks[i])) {
            // A repeated tag gets the track's id: a second "en" picture track with id 4 becomes
            // "en.4". Only picture tracks are checked.
            if (std::find(taken.begin(), taken.end(), tag) != taken.end())
                tag += "." + std::to_string(contents.tracks[i].id);
            // The plain tag is recorded, so a third track with that tag adds its own id too.
            taken.push_back(tags[i]);
        }
        // For "Film.mkv" and a forced English track, this gives "Film.en.forced.mkv"; outputs
        // later replace its extension.
        bases.push_back(stem + "." + tag + extension);
    }
    return bases;
}

}  // namespace ostrel
