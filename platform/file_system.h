// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files and questions about paths: reading a file in one go, the
// environment, and whether a path names a folder, a device or the same file
// as another. Failures carry the system's own reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostrel::platform {

// The result of a file operation: ok, or the system's reason for failing
// ("No such file or directory", "No space left on device").
struct IoStatus {
    bool ok = true;
    std::string reason;  // empty when ok
};

// The whole file at `path` in `bytes`. Fails for anything that is not a
// regular file (a folder, a device, a FIFO).
IoStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

// ReadWholeFile for a file of at most `maxBytes` bytes: a larger one is
// refused ("File too large") before anything is allocated for it.
IoStatus ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>* bytes);

// The first `count` bytes of the file at `path` (fewer when it is shorter).
IoStatus ReadFileHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>* bytes);

// Removes the file; a missing file is no failure.
IoStatus RemoveFile(const std::string& path);

// True when something has the name: a file, a folder, even a dangling link.
bool PathIsTaken(const std::string& path);

// True when `path` names a folder (following links).
bool IsFolder(const std::string& path);

// True when `path` names something other than a regular file or a folder:
// a device, a FIFO, a socket.
bool IsDeviceOrPipe(const std::string& path);

// Which file a path names: its device and inode; `exists` false when none.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);

// True when both paths name the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

// The value of an environment variable; empty when it is not set.
std::string EnvironmentValue(const char* name);

}  // namespace ostrel::platform
