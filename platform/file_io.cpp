// SPDX-License-Identifier: GPL-3.0-or-later
// Raw file access on POSIX file descriptors: open, create, positioned reads
// and writes, size, close.
#include "platform/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace ostrel::platform {
namespace {

// Used only when O_CREAT makes a new file; the process umask then clears bits, so a umask of 0022
// leaves 0644.
constexpr mode_t NewFilePermissions = 0666;  // narrowed by the umask

// fstat on the open descriptor checks the object that was actually opened, not whatever the path
// names at a later moment.
bool IsRegularFile(int descriptor) {
    struct stat info {};
    return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// Opens without blocking, so that a FIFO without a writer cannot stall the
// open; keeps the descriptor only for a regular file, in blocking mode.
FileHandle OpenRegularFile(const char* path, int flags, mode_t permissions) {
    // A null or empty path fails before any system call, so errno is left untouched.
    if (path == nullptr || *path == '\0') return InvalidFile;
    int descriptor;
    do {
        // O_CLOEXEC keeps the descriptor out of child processes, and the open is retried while a
        // signal interrupts it.
        descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK, permissions);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return InvalidFile;
    const int status = fcntl(descriptor, F_GETFL);
    // Clearing the non-blocking flag makes later reads and writes wait as usual. If any of the
    // three checks fails, the descriptor is closed rather than left open.
    if (!IsRegularFile(descriptor) || status < 0 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return InvalidFile;
    }
    return descriptor;
}

}  // namespace

FileHandle OpenExistingFile(const char* path, bool forWriting) {
    return OpenRegularFile(path, forWriting ? O_RDWR : O_RDONLY, 0);
}

FileHandle CreateTruncatedFile(const char* path) {
    return OpenRegularFile(path, O_RDWR | O_CREAT | O_TRUNC, NewFilePermissions);
}

std::int64_t ReadFileAt(FileHandle file, std::int64_t offset, void* buffer, std::size_t count) {
    if (file == InvalidFile || offset < 0) return -1;
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Each pass asks for the bytes still missing, at the offset just past those already read.
        // pread leaves the descriptor's own file position unchanged.
        const ssize_t got = pread(file, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // An error after some bytes have arrived reports the partial count, so -1 means nothing
        // was read at all.
        if (got < 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
        // Zero means end of file, so the result can be smaller than count.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t WriteFileAt(FileHandle file, std::int64_t offset, const void* buffer, std::size_t count) {
    if (file == InvalidFile || offset < 0) return -1;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = pwrite(file, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it ends the loop just as an error does.
        if (put <= 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileSizeOf(FileHandle file) {
    struct stat info {};
    if (file == InvalidFile || fstat(file, &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

void CloseFile(FileHandle file) {
    if (file != InvalidFile) close(file);
}

bool CanOpenForReading(const char* path) {
    const FileHandle file = OpenExistingFile(path, false);
    CloseFile(file);
    // The handle is tested after closing. CloseFile ignores InvalidFile, so a failed open needs no
    // separate path.
    return file != InvalidFile;
}

}  // namespace ostrel::platform
