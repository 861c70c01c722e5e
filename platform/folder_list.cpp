// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings through the system's directory stream.
#include "platform/folder_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ostrel::platform {
namespace {

constexpr std::int64_t NanosecondsPerSecond = 1000000000;

FolderEntry Described(const std::string& name, const std::string& path) {
    FolderEntry entry;
    entry.name = name;
    entry.path = path;
    struct stat info {};
    // When stat fails, as for a link to nothing, the entry keeps only its name and path: it is
    // neither folder nor file, has no identity, and its time is 0.
    if (stat(path.c_str(), &info) != 0) return entry;
    entry.folder = S_ISDIR(info.st_mode);
    entry.file = S_ISREG(info.st_mode);
    entry.identity = {true, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    // Seconds are scaled to nanoseconds and the fraction is added: 12 s and 5 ns give 12000000005.
    entry.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * NanosecondsPerSecond + info.st_mtim.tv_nsec;
    return entry;
}

// The folder's path with one separator before a name.
std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // An empty folder gives the bare name. Joining "/" or "a" with "x" gives "/x" or "a/x".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Closes the stream however the listing ends.
struct FolderStream {
    DIR* stream = nullptr;
    ~FolderStream() {
        if (stream != nullptr) closedir(stream);
    }
};

}  // namespace

IoStatus ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
    entries->clear();
    FolderStream folder{opendir(path.c_str())};
    if (folder.stream == nullptr) return IoStatus{false, std::strerror(errno)};
    std::vector<std::string> names;
    while (true) {
        // readdir returns null both at the end and on an error. Only errno, cleared before each
        // call, tells the two apart.
        errno = 0;
        const dirent* entry = readdir(folder.stream);
        if (entry == nullptr) {
            // A read error mid-listing returns with entries still empty, since nothing is added to
            // entries before the loop ends.
            if (errno != 0) return IoStatus{false, std::strerror(errno)};
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // Names are sorted before any stat call, so entries come out in byte order of their names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) entries->push_back(Described(name, Joined(path, name)));
    return {};
}

FolderEntry DescribePath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The name is whatever follows the last '/', so "a/b" gives "b" and a path ending in '/' gives
    // an empty name.
    return Described(slash == std::string::npos ? path : path.substr(slash + 1), path);
}

}  // namespace ostrel::platform
