// SPDX-License-Identifier: GPL-3.0-or-later
// Files that nobody sees until they are whole. A staged file is written
// where it will live but without a name (an unnamed temporary file, which
// the system removes by itself when the process ends, however it ends); it
// gets its name only when placed. Where the folder's file system has no
// unnamed files, it is written under a hidden temporary name instead, and
// such names are removed when the program is interrupted (SIGINT, SIGTERM,
// SIGHUP, SIGXFSZ). This is the only place that creates files for output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace ostrel::platform {

// One file being written.
struct StagedFile {
    FileHandle handle = InvalidFile;
    std::string folder;     // the folder it is written in and placed into, with its separator (empty: current)
    std::string temporary;  // its hidden name, where it has one; empty for an unnamed file
    std::int64_t size = 0;  // bytes appended so far
    bool failed = false;    // a write was lost
    std::string reason;     // the system's reason for the first loss

    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();
};

// Starts a file that will be placed at `path` (in that folder). Fails when
// the folder cannot take a new file (missing, not writable, a name too long
// for it) or `path` is a folder or a device.
IoStatus CreateStagedFile(const std::string& path, StagedFile* file);

// Appends bytes; a failure is kept in the file (failed, reason).
void AppendStaged(StagedFile* file, const void* bytes, std::size_t count);

// Says that nothing more will be appended. Where many staged files are open
// at once, this one gives up its descriptor (and is parked under a hidden
// name until placed).
void FinishStagedFile(StagedFile* file);

// How a staged file takes its name.
enum class Placement {
    NewName,  // the name must be free: fails (EEXIST) when another file took it meanwhile
    Replace,  // an older file of the name is replaced whole
};

// Gives the written file its name `path` (in the folder it was created for)
// and closes it. On failure the file is dropped and an older file at `path`
// is unchanged; but for a new name that was taken (EEXIST), which leaves
// the file open for another name.
IoStatus PlaceStagedFile(StagedFile* file, const std::string& path, Placement how);

// Drops the file: nothing of it remains.
void DiscardStagedFile(StagedFile* file);

// Keeps the interruption signals waiting while it lives, so that a set of
// files is placed in full or, with the signal handled after, not at all
// half-way through one rename.
struct InterruptionsHeld {
    InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
    ~InterruptionsHeld();
    unsigned long long saved[16] = {};  // the signal mask before (room for any sigset_t)
};

}  // namespace ostrel::platform
