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

constexpr mode_t NewFilePermissions = 0666;  // narrowed by the umask
// A short name, so that an output whose own name is as long as names may be
// still has its temporary.
constexpr char TemporaryName[] = ".ostrel-XXXXXX";
constexpr char NotRegularFile[] = "not a regular file";

IoStatus Failure(int error) { return IoStatus{false, std::strerror(error)}; }

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The permissions a newly created file gets under the current umask.
mode_t PermissionsUnderUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return NewFilePermissions & ~mask;
}

// Writes the file's bytes under a temporary name beside it.
IoStatus WriteTemporary(const WholeFile& file, std::string* temporary) {
    IoStatus status = CreateTemporaryBeside(file.path, temporary);
    if (!status.ok) return status;
    const int descriptor = open(temporary->c_str(), O_WRONLY | O_CLOEXEC);
    bool written = descriptor >= 0 && WriteAll(descriptor, file.bytes.data(), file.bytes.size());
    int error = errno;
    if (descriptor >= 0 && close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return {};
    unlink(temporary->c_str());
    return Failure(error);
}

}  // namespace

IoStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    return ReadWholeFile(path, std::numeric_limits<std::uint64_t>::max(), bytes);
}

IoStatus ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Failure(errno);
    if (S_ISDIR(info.st_mode)) return Failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return IoStatus{false, NotRegularFile};
    const FileHandle file = OpenExistingFile(path.c_str(), false);
    if (file == InvalidFile) return Failure(errno != 0 ? errno : EACCES);
    const std::int64_t size = FileSizeOf(file);
    if (size < 0) {
        const int error = errno;
        CloseFile(file);
        return Failure(error);
    }
    if (static_cast<std::uint64_t>(size) > maxBytes) {
        CloseFile(file);
        return Failure(EFBIG);
    }
    bytes->resize(static_cast<std::size_t>(size));
    const std::int64_t read = size > 0 ? ReadFileAt(file, 0, bytes->data(), bytes->size()) : 0;
    const int error = errno;
    CloseFile(file);
    if (read < 0) {
        bytes->clear();
        return Failure(error);
    }
    bytes->resize(static_cast<std::size_t>(read));
    return {};
}

IoStatus CreateTemporaryBeside(const std::string& path, std::string* temporary) {
    temporary->clear();
    if (IsDeviceOrPipe(path)) return IoStatus{false, NotRegularFile};
    if (IsFolder(path)) return Failure(EISDIR);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longestName > 0 && path.size() - (slash == std::string::npos ? 0 : slash + 1) > static_cast<std::size_t>(longestName))
        return Failure(ENAMETOOLONG);
    *temporary = (slash == std::string::npos ? std::string() : folder) + TemporaryName;
    const int descriptor = mkstemp(temporary->data());
    if (descriptor < 0) return Failure(errno);
    const bool made = fchmod(descriptor, PermissionsUnderUmask()) == 0;
    const int error = errno;
    close(descriptor);
    if (made) return {};
    unlink(temporary->c_str());
    return Failure(error);
}

IoStatus PutFileInPlace(const std::string& temporary, const std::string& path) {
    if (IsDeviceOrPipe(path)) {
        unlink(temporary.c_str());
        return IoStatus{false, NotRegularFile};
    }
    if (rename(temporary.c_str(), path.c_str()) == 0) return {};
    const int error = errno;
    unlink(temporary.c_str());
    return Failure(error);
}

IoStatus ReplaceFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    const WholeFile file{path, bytes};
    return ReplaceFilesTogether({&file, 1});
}

IoStatus ReplaceFilesTogether(std::span<const WholeFile> files) {
    std::vector<std::string> temporaries;
    IoStatus status;
    for (const WholeFile& file : files) {
        if (!status.ok) break;
        std::string temporary;
        status = WriteTemporary(file, &temporary);
        if (status.ok) temporaries.push_back(temporary);
    }
    std::size_t placed = 0;
    while (status.ok && placed < files.size()) {
        status = PutFileInPlace(temporaries[placed], files[placed].path);
        if (status.ok) ++placed;
    }
    if (status.ok) return status;
    // Take back what was put in place; the rest are still temporaries.
    for (std::size_t i = 0; i < temporaries.size(); ++i) unlink(i < placed ? files[i].path.c_str() : temporaries[i].c_str());
    return status;
}

IoStatus ReplaceFileWhole(const std::string& path, const std::string& text) {
    return ReplaceFileWhole(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

IoStatus RemoveFile(const std::string& path) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return Failure(errno);
}

bool PathIsTaken(const std::string& path) {
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsDeviceOrPipe(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace ostrel::platform
