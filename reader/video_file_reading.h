// SPDX-License-Identifier: GPL-3.0-or-later
// A video file as an input: Matroska (".mkv", ".mks", ".webm"), MP4/MOV,
// MPEG-TS and M2TS, an MPEG program stream (".mpg", a lone ".VOB" that holds
// subtitle streams), recognised by libavformat's look at its first bytes
// (platform/media_container.h) and read once, its subtitle packets alone.
// Each picture subtitle track the run reads ("-track:N", a comma list, or
// every one) is one part, with one stream:
// - a DVD track's packets are sub-picture units, read as a VobSub stream's
//   units are, under the palette and frame size of the track's codec data
//   (the default palette, with a note, where it gives none);
// - a PGS track's packets hold PGS segments, read as a PGS ".sup"'s
//   display sets are (pgs_input.h);
// - a DVB track's subtitles, decoded, are pictures read like PGS ones.
// Text tracks are listed and passed over. "-list" prints the tracks.
//
// A track's outputs go beside the file, named after it with the track's
// language (two letters where there are), ".forced" for a forced track and
// the track's id for a second track of the same kind: "Film.en.srt",
// "Film.en.forced.srt", "Film.en.4.srt".
#pragma once

#include <string>
#include <vector>

#include "platform/media_container.h"
#include "reader/input_probes.h"

namespace ostrel {

// A video file's tracks as its one reading found them, kept in the probe
// for the opening of each part.
struct VideoFileTracks {
    platform::MediaContents contents;
    std::vector<std::string> outputBases;  // per track: the path its outputs' names replace the extension of
};

bool IsVideoFileProbe(const InputProbe& probe);

extern const InputReading VideoFileReading;

// Opens one picture track of the file at `path` (its packets `data`, read;
// taken by the opening) as the one stream of `input`, named `outputBase`:
// a DVD track as a VobSub stream, a PGS or DVB track as a PGS stream. False
// (the problem noted) when nothing of it can be read. Read its units with
// ReadPictureTrackUnit. The disc readers whose clips are video files read
// their streams through this too.
bool OpenPictureTrack(const std::string& path, const platform::MediaTrack& track, platform::MediaTrackData* data,
                      const std::string& outputBase, SubtitleInput* input, FileOutcome* outcome);
bool ReadPictureTrackUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block);

// Empty when `value` (of "-track:") is "all", a track number or a comma
// list of them, else why not.
std::string TrackValueProblem(const std::string& value);

// The listing of "-list": the file, then one line per subtitle track (id,
// kind, language, name, flags, entries).
std::string VideoFileListingText(const std::string& path, const platform::MediaContents& contents);

// The name tag of each track of `contents` (the language, ".forced", the id
// where tags repeat), as the outputs of `path` carry it before their
// extension: "Film (2001).en.forced.mkv".
std::vector<std::string> VideoTrackOutputBases(const std::string& path, const platform::MediaContents& contents);

}  // namespace ostrel
