// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files and path questions on POSIX calls.
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace ostrel::platform {
namespace {

// This is the reason given for sockets, FIFOs and devices, which have no errno of their own here.
constexpr char NotRegularFile[] = "not a regular file";

IoStatus Failure(int error) { return IoStatus{false, std::strerror(error)}; }

// Reads up to `count` bytes from the start of the open file into `bytes`
// (fewer where it is shorter), then closes it.
IoStatus ReadAndClose(FileHandle file, std::size_t count, std::vector<std::uint8_t>* bytes) {
    bytes->resize(count);
    // A zero count skips the read. Otherwise ReadFileAt retries short reads until it has count
    // bytes or reaches end of file.
    const std::int64_t read = count > 0 ? ReadFileAt(file, 0, bytes->data(), count) : 0;
    // errno is saved before CloseFile, because its close call may overwrite it.
    const int error = errno;
    CloseFile(file);
    if (read < 0) {
        bytes->clear();
        return Failure(error);
    }
    // The buffer shrinks to what was read when the file ends early: a file cut from 100 to 60
    // bytes between sizing and reading gives 60 bytes.
    bytes->resize(static_cast<std::size_t>(read));
    return {};
}

}  // namespace

IoStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    // No size can exceed this limit, so this overload never refuses a file for its size.
    return ReadWholeFile(path, std::numeric_limits<std::uint64_t>::max(), bytes);
}

IoStatus ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    struct stat info {};
    // stat runs before opening so that folders and other non-regular files get a specific reason.
    // OpenExistingFile would refuse them without one.
    if (stat(path.c_str(), &info) != 0) return Failure(errno);
    if (S_ISDIR(info.st_mode)) return Failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return IoStatus{false, NotRegularFile};
    const FileHandle file = OpenExistingFile(path.c_str(), false);
    // EACCES is reported when the failed open left errno at zero.
    if (file == InvalidFile) return Failure(errno != 0 ? errno : EACCES);
    const std::int64_t size = FileSizeOf(file);
    if (size < 0) {
        const int error = errno;
        CloseFile(file);
        return Failure(error);
    }
    // This is checked before ReadAndClose resizes the buffer, so an oversized file costs no
    // allocation.
    if (static_cast<std::uint64_t>(size) > maxBytes) {
        CloseFile(file);
        return Failure(EFBIG);
    }
    return ReadAndClose(file, static_cast<std::size_t>(size), bytes);
}

IoStatus ReadFileHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    // There is no stat here; OpenExistingFile alone refuses folders and devices, with a less
    // specific reason.
    const FileHandle file = OpenExistingFile(path.c_str(), false);
    // An empty path fails before any system call and leaves errno as it was; EACCES is reported
    // when errno is zero.
    if (file == InvalidFile) return Failure(errno != 0 ? errno : EACCES);
    return ReadAndClose(file, count, bytes);
}

IoStatus RemoveFile(const std::string& path) {
    // ENOENT counts as success, so removing the same file twice is not an error.
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return Failure(errno);
}

bool PathIsTaken(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link still takes the name.
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsDeviceOrPipe(const std::string& path) {
    struct stat info {};
    // A missing path gives false rather than counting as a device.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return {};
    // Device and inode together identify a file, so comparing two identities tells whether two
    // paths reach the same one.
    return FileIdentity{true, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // Hard links and different spellings of one path compare equal. If either stat fails, the
    // answer is false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace ostrel::platform
