// SPDX-License-Identifier: GPL-3.0-or-later
// Video files (Matroska, MP4/MOV, MPEG transport streams and M2TS, MPEG
// program streams) behind one small interface, read through FFmpeg's
// libavformat: their subtitle tracks, with what the container says of each,
// and the packets of the picture tracks (DVD sub-pictures, PGS segments),
// with DVB subtitles decoded by libavcodec into indexed pictures. Nothing
// else of the file is decoded: the other streams are discarded as soon as
// their first time stamp is known. This is the only place that sees the
// FFmpeg libraries' own types; their log is silenced.
//
// Times are 90 kHz ticks from the start of the file as a player counts it
// (the earliest first time stamp of its streams), across the wrap of a
// 33-bit clock.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ostrel::platform {

enum class MediaTrackKind { Dvd, Pgs, Dvb, Text, Other };

// A subtitle track as the container describes it.
struct MediaTrack {
    int id = 0;                         // the container's stream index, as ffprobe numbers it
    int pid = -1;                       // a transport stream's packet id (its format's own stream id); -1 elsewhere
    MediaTrackKind kind = MediaTrackKind::Other;
    std::string codec;                  // the codec's short name ("dvd_subtitle", "subrip")
    std::string language;               // its language tag as written ("eng", "de"); empty for none or "und"
    std::string title;                  // its name (title tag)
    bool forced = false;
    bool isDefault = false;
    std::vector<std::uint8_t> extradata;  // a DVD track's: "size:" and "palette:" lines, as an index has
    int width = 0;                      // the frame the container gives the track, 0 when none
    int height = 0;
};

// One packet of a picture track.
struct MediaPacket {
    std::int64_t time = 0;        // 90 kHz ticks from the start of the file
    std::int64_t duration = 0;    // ticks; 0 when the container gives none
    std::int64_t position = -1;   // byte offset in the file, -1 when unknown
    bool corrupt = false;         // the container marks it damaged
    std::vector<std::uint8_t> bytes;
};

// One rectangle of a decoded DVB subtitle: palette indices and the palette.
struct MediaPictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;   // width * height
    std::vector<std::uint32_t> palette;  // 0xAARRGGBB per index
};

// A DVB subtitle screen: what is shown from `time` on (nothing: the screen
// is cleared), until `end` when the stream says so (-1: until the next one).
struct MediaPicture {
    std::int64_t time = 0;
    std::int64_t end = -1;
    std::int64_t position = -1;
    std::vector<MediaPictureArea> areas;
};

// What a track holds, once read.
struct MediaTrackData {
    std::vector<MediaPacket> packets;    // DVD and PGS tracks; the count only of the others
    std::vector<MediaPicture> pictures;  // DVB tracks, decoded
    std::size_t packetCount = 0;         // packets seen, of every read track
    int frameWidth = 0;                  // a DVB track's display frame (720x576 when it gives none)
    int frameHeight = 0;
};

// A file's subtitle tracks and, for those asked for, what they hold.
struct MediaContents {
    bool opened = false;                 // libavformat took it as a container of one of the kinds above
    std::string format;                  // the demuxer's name ("matroska,webm", "mpegts", ...)
    std::vector<MediaTrack> tracks;      // its subtitle tracks, in stream order
    std::vector<MediaTrackData> data;    // per track, filled for the tracks read
    std::int64_t fileSize = -1;
    // The clock value (90 kHz ticks) of the file's start, from which the
    // packets' times count: a packet's own time stamp is `start` + its time
    // (on a transport stream's 33-bit clock, modulo its period).
    std::int64_t start = 0;
    bool readByIndex = false;            // the read tracks' blocks were sought by the file's index alone
    // Problems, each naming its place: `cannot read past byte N: <reason>`,
    // a track's packet that cannot be decoded.
    std::vector<std::string> problems;
};

// True when libavformat recognises the file's first bytes (or, for a
// transport stream, its first packets) as one of the containers above.
bool LooksLikeMediaContainer(const std::string& path);

// True when the file, read as a container, holds a subtitle track that is
// a picture track (DVD, PGS or DVB). A program stream names its tracks only
// as their packets come, so this reads it up to its first such packet.
bool HoldsPictureSubtitleTracks(const std::string& path);

// How a file's packets are found: by the index where it lists every block
// of the tracks (Matroska cues, checked against the tracks' statistics),
// else by reading the file whole; or always whole.
enum class MediaReadWay { ByIndexWhereComplete, Whole };

// Reads the file: its subtitle tracks and the packets of those `read`
// accepts (all of them when it is empty). A file that is no container of
// these kinds is not `opened`, with the reason in `problems`. Either way
// gives the same contents.
MediaContents ReadMediaContainer(const std::string& path,
                                 const std::function<bool(const MediaTrack&)>& read = {},
                                 MediaReadWay way = MediaReadWay::ByIndexWhereComplete);

// The same from bytes in memory (a file's whole contents), through a
// custom reader rather than the file system.
MediaContents ReadMediaContainerBytes(std::span<const std::uint8_t> bytes,
                                      const std::function<bool(const MediaTrack&)>& read = {});

// Bytes read through the caller's own reader (a file inside a disc image):
// `read` gives up to `size` bytes at the current place and says how many
// (0 at the end, -1 on an error); `seek` moves to a place from the start
// (false when it cannot); `size` is the whole length.
struct MediaByteSource {
    std::function<std::int64_t(std::uint8_t* buffer, std::int64_t size)> read;
    std::function<bool(std::int64_t position)> seek;
    std::int64_t size = 0;
};

// ReadMediaContainer from such a source.
MediaContents ReadMediaContainerSource(MediaByteSource source, const std::function<bool(const MediaTrack&)>& read = {});

// The name of a kind of track in listings: "DVD", "PGS", "DVB", "text".
const char* MediaTrackKindName(MediaTrackKind kind);

}  // namespace ostrel::platform
