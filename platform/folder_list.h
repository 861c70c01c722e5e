// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of one folder, for walking a tree of folders: each entry's
// name, whether it is a folder or a regular file (links followed), which
// file it is and when it was last changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace ostrel::platform {

struct FolderEntry {
    std::string name;           // as the folder holds it
    std::string path;           // the folder's path and the name
    bool folder = false;        // a folder, or a link to one
    bool file = false;          // a regular file, or a link to one
    FileIdentity identity;      // of what it names (links followed)
    std::int64_t modified = 0;  // nanoseconds since the epoch
};

// The entries of the folder at `path` in byte order of their names ("." and
// ".." left out; a link that names nothing is neither folder nor file).
// Fails with the system's reason when the folder cannot be read.
IoStatus ListFolder(const std::string& path, std::vector<FolderEntry>* entries);

// What `path` names (links followed): its identity and modification time;
// `exists` false when nothing.
FolderEntry DescribePath(const std::string& path);

}  // namespace ostrel::platform
