// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files and questions about paths: reading a file in one go, putting a
// file in place whole (written under a temporary name, then renamed), the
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

// Writes `bytes` as the file `path`: first under a temporary name in the
// same folder, then renamed over `path`, so that readers see the old file or
// the new one and never a part. On failure nothing is left behind and an
// older file of that name is unchanged.
IoStatus ReplaceFileWhole(const std::string& path, std::span<const std::uint8_t> bytes);
IoStatus ReplaceFileWhole(const std::string& path, const std::string& text);

// Creates an empty file under a fresh temporary name beside `path` (in the
// same folder, so that PutFileInPlace can rename it), with the permissions a
// new file gets. Its name goes to `temporary`.
IoStatus CreateTemporaryBeside(const std::string& path, std::string* temporary);

// Renames the written `temporary` over `path`. On failure the temporary
// file is removed and an older file at `path` is unchanged.
IoStatus PutFileInPlace(const std::string& temporary, const std::string& path);

// One file of a set written together: its name and its bytes.
struct WholeFile {
    std::string path;
    std::span<const std::uint8_t> bytes;
};

// Writes every file of the set under a temporary name, then renames them
// all: the set appears together or not at all (a file already put in place
// is removed again when a later one fails).
IoStatus ReplaceFilesTogether(std::span<const WholeFile> files);

// Removes the file; a missing file is no failure.
IoStatus RemoveFile(const std::string& path);

// True when something has the name: a file, a folder, even a dangling link.
bool PathIsTaken(const std::string& path);

// True when `path` names a folder (following links).
bool IsFolder(const std::string& path);

// True when `path` names something other than a regular file or a folder:
// a device, a FIFO, a socket.
bool IsDeviceOrPipe(const std::string& path);

// True when both paths name the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

// The value of an environment variable; empty when it is not set.
std::string EnvironmentValue(const char* name);

}  // namespace ostrel::platform
