// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of platform/media_container.h, carried out by the film
// reader module, which is loaded the first time they are called: runs that
// read no film never load FFmpeg's libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/media_container.h"
#include "platform/media_module.h"

#ifndef OSTREL_MODULE_DIR
// The install's library folder, relative to the folder above the program's; a build may set its
// own, and it also appears in Load's "not found" reason.
#define OSTREL_MODULE_DIR "lib/ostrel"
#endif

namespace ostrel::platform {
namespace {

// What Load gives: the module's table when a module was found and accepted, else a null table and
// the reason in problem.
struct LoadedModule {
    const MediaFunctions* functions = nullptr;
    std::string problem;  // why it could not be loaded
};

// The folder of the running program.
std::string ProgramFolder() {
    std::array<char, PATH_MAX> path{};
    // readlink does not end its text with a null character, so one byte is kept free and the
    // returned length alone makes the string.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    std::string folder(path.data(), static_cast<std::size_t>(length));
    // The folder is everything before the last slash; for a program at "/ostrel" the slash is at
    // 0, so the folder is "/" rather than empty. With no slash, or when readlink fails, "." is
    // used.
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
}

LoadedModule Load() {
    LoadedModule loaded;
    const std::string folder = ProgramFolder();
    // Tried in order: beside the program, one folder up, then the install's library folder; the
    // first that loads and gives a table of this build's version wins.
    const std::string places[] = {folder + "/" + MediaModuleName, folder + "/../" + MediaModuleName,
                                  folder + "/../" OSTREL_MODULE_DIR "/" + MediaModuleName};
    // why keeps the last failure's reason, so a module that exists but cannot be loaded reports
    // the loader's error rather than "not found".
    std::string why = "not found beside the program nor in its ../" OSTREL_MODULE_DIR;
    for (const std::string& place : places) {
        if (!PathIsTaken(place)) continue;
        // RTLD_NOW resolves every symbol at once, so a missing FFmpeg library fails here rather
        // than in the middle of a read.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            why = error != nullptr ? error : "it cannot be loaded";
            continue;
        }
        const auto entry = reinterpret_cast<OstrelMediaEntry>(dlsym(module, MediaModuleEntry));
        const MediaFunctions* functions = entry != nullptr ? entry() : nullptr;
        // A module with no entry, no table, or another version is closed and the next place is
        // tried.
        if (functions == nullptr || functions->version != MediaModuleVersion) {
            why = "\"" + place + "\" is of another build";
            dlclose(module);
            continue;
        }
        // Kept loaded for the rest of the run.
        loaded.functions = functions;
        return loaded;
    }
    loaded.problem = std::string("cannot load the film reader (") + MediaModuleName + "): " + why;
    return loaded;
}

// Load runs once, on the first call from any thread; every later call, even after a failure, gets
// the same result without trying again.
const LoadedModule& Module() {
    static std::once_flag once;
    static LoadedModule loaded;
    std::call_once(once, [] { loaded = Load(); });
    return loaded;
}

// Contents that are not opened, whose only problem is why the module could not be loaded.
MediaContents NotLoaded() {
    MediaContents contents;
    contents.problems.push_back(Module().problem);
    return contents;
}

}  // namespace

bool LooksLikeMediaContainer(const std::string& path) {
    std::vector<std::uint8_t> head;
    // An unreadable or empty file is no container, and the module is only loaded once the file has
    // a first byte.
    if (!ReadFileHead(path, MediaProbeHeadBytes, &head).ok || head.empty()) return false;
    const MediaFunctions* functions = Module().functions;
    // Without the module the file is taken for a film, so that its reading
    // says what is missing instead of calling the file unknown.
    if (functions == nullptr) return true;
    return functions->headLooksLikeContainer(path, std::move(head));
}

bool HoldsPictureSubtitleTracks(const std::string& path) {
    const MediaFunctions* functions = Module().functions;
    // Without the module no file counts as holding picture tracks.
    return functions != nullptr && functions->holdsPictureSubtitleTracks(path);
}

MediaContents ReadMediaContainer(const std::string& path, const std::function<bool(const MediaTrack&)>& read,
                                 MediaReadWay way) {
    const MediaFunctions* functions = Module().functions;
    return functions != nullptr ? functions->readMediaContainer(path, read, way) : NotLoaded();
}

MediaContents ReadMediaContainerBytes(std::span<const std::uint8_t> bytes,
                                      const std::function<bool(const MediaTrack&)>& read) {
    const MediaFunctions* functions = Module().functions;
    return functions != nullptr ? functions->readMediaContainerBytes(bytes, read) : NotLoaded();
}

MediaContents ReadMediaContainerSource(MediaByteSource source, const std::function<bool(const MediaTrack&)>& read) {
    const MediaFunctions* functions = Module().functions;
    return functions != nullptr ? functions->readMediaContainerSource(std::move(source), read) : NotLoaded();
}

const char* MediaTrackKindName(MediaTrackKind kind) {
    switch (kind) {
    case MediaTrackKind::Dvd: return "DVD";
    case MediaTrackKind::Pgs: return "PGS";
    case MediaTrackKind::Dvb: return "DVB";
    case MediaTrackKind::Text: return "text";
    // Other, and any value outside the listed kinds, gives "other".
    case MediaTrackKind::Other: break;
    }
    return "other";
}

}  // namespace ostrel::platform
