// SPDX-License-Identifier: GPL-3.0-or-later
// The film reader as a module of its own (ostrel_media.so): FFmpeg's
// libraries come with well over a hundred others, which every program
// would load, relocate and map at its start, in every run, where only a run
// that reads a film needs them. platform/media_loading loads the module the
// first time a film is probed or read; the module gives its functions as
// one table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/media_container.h"

namespace ostrel::platform {

// The module's file name, and where it lies: beside the program (the
// build's programs), in the folder above it (the build's test and fuzz
// programs), or in the install's library folder for the suite.
constexpr char MediaModuleName[] = "ostrel_media.so";
// The module's one exported symbol: a function giving the table.
constexpr char MediaModuleEntry[] = "ostrel_media_functions";
// How much of a file's start the probe gives the module.
constexpr std::size_t MediaProbeHeadBytes = 64 * 1024;
// Raised whenever the table changes, so a module of another build is refused.
constexpr int MediaModuleVersion = 1;

struct MediaFunctions {
    int version = 0;
    // The file's first bytes (`head`, read by the caller) name one of the
    // containers read; `path` is the name libavformat may weigh too.
    bool (*headLooksLikeContainer)(const std::string& path, std::vector<std::uint8_t> head) = nullptr;
    bool (*holdsPictureSubtitleTracks)(const std::string& path) = nullptr;
    MediaContents (*readMediaContainer)(const std::string& path, const std::function<bool(const MediaTrack&)>& read,
                                        MediaReadWay way) = nullptr;
    MediaContents (*readMediaContainerBytes)(std::span<const std::uint8_t> bytes,
                                             const std::function<bool(const MediaTrack&)>& read) = nullptr;
    MediaContents (*readMediaContainerSource)(MediaByteSource source,
                                              const std::function<bool(const MediaTrack&)>& read) = nullptr;
};

}  // namespace ostrel::platform

extern "C" {
using OstrelMediaEntry = const ostrel::platform::MediaFunctions* (*)();
}
