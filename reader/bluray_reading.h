// SPDX-License-Identifier: GPL-3.0-or-later
// A Blu-ray disc as an input: a folder holding BDMV, the BDMV folder
// itself, or an ".iso" image that libbluray opens as a Blu-ray (a DVD image
// stays a DVD), read through platform/bluray_disc.h. One playlist is read:
// the main one, or the one "-title:N" names by its number (00800.mpls is
// 800); "-title:all" reads every playlist with PGS streams. Each PGS stream
// of the playlist's stream table is one part, with one stream carrying the
// table's language, read as a video file's PGS track is
// (video_file_reading.h): the playlist's clips are demultiplexed in order by
// libavformat, each clip's packets timed from its in-time and placed after
// the durations of the clips before it, so the clock runs on over clip
// boundaries. A clip that is missing is named (a problem) and the others
// are still read. An encrypted disc (AACS) is named and not read. "-list"
// lists the playlists.
//
// Outputs: in a library run (-r) beside the folder holding BDMV, named after
// it ("Film (2001)/Film (2001).en.srt"); else, as a DVD's, in the current
// folder after the disc's name (its metadata's, else its folder's or
// image's), ".tN" for a playlist other than the main one, always with the
// stream's language: "Film (2001).en.srt", "Film (2001).t800.de.srt".
#pragma once

#include <string>

#include "platform/bluray_disc.h"
#include "reader/input_probes.h"

namespace ostrel {

bool IsBluRayInputProbe(const InputProbe& probe);

extern const InputReading BluRayReading;

// The listing of "-list": the disc, then its playlists (number, duration,
// clips, PGS streams with their languages, the main one marked).
std::string BluRayListingText(const platform::BluRayDiscInfo& disc);

}  // namespace ostrel
