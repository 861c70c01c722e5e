// SPDX-License-Identifier: GPL-3.0-or-later
// Small subtitle streams for the video file tests, and what ffprobe says of
// the files the real tools make of them: a VobSub (index and ".sub") and a
// PGS ".sup" of a few pictures each, written into a test's folder, then put
// into Matroska, MP4 or M2TS with mkvmerge and ffmpeg by the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace ostrel::fixture {

// The times of the fixtures' subtitles, in ms.
inline constexpr long long FixtureTimesMs[] = {1000, 5000, 9000};

// "<stem>.idx" and "<stem>.sub": one stream (id `id`) of three small
// sub-pictures at FixtureTimesMs, each shown 2 s; the index gives a
// palette unless `palette` is false.
void WriteVobSubFixture(const std::filesystem::path& folder, const std::string& stem, const std::string& id = "en",
                        bool palette = true);

// "<stem>.sup": a PGS stream of a 720x576 frame with a small framed box
// shown at each of FixtureTimesMs for 2 s.
void WritePgsFixture(const std::filesystem::path& folder, const std::string& stem);

// Runs a real tool (mkvmerge, ffmpeg ...) in `folder`; the test fails with
// its output when it does not end with status 0.
void RunTool(const std::string& tool, const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// A packet as ffprobe lists it.
struct ProbedPacket {
    long long ptsMs = 0;  // its time stamp, as the file holds it
    long long size = 0;
    long long position = -1;  // its byte offset in the file
};

// The packets of stream `stream` of `file`.
std::vector<ProbedPacket> ProbedPackets(const std::filesystem::path& file, int stream);

// The file's start time (ffprobe's format start_time) in ms; 0 when it has none.
long long ProbedStartMs(const std::filesystem::path& file);

}  // namespace ostrel::fixture
