// SPDX-License-Identifier: GPL-3.0-or-later
// Staged files on Linux: O_TMPFILE in the target folder, linked into place
// through /proc/self/fd; hidden named temporaries where the file system has
// no unnamed files, removed by a signal handler on interruption.
#include "platform/staged_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::platform {
namespace {

constexpr mode_t NewFilePermissions = 0666;  // narrowed by the umask
constexpr char HiddenPrefix[] = ".ostrel-";
constexpr int HiddenNameTries = 100;
constexpr int InterruptionSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
// Unnamed files keep a descriptor each until placed; past this many open at
// once, a finished file is parked under a hidden name to free its descriptor.
constexpr rlim_t DescriptorsKeptFree = 64;

IoStatus Failure(int error) { return IoStatus{false, std::strerror(error)}; }

// The hidden names alive now. Changed only with the interruption signals
// held, so that the handler always sees a whole list.
std::vector<std::string>& HiddenNames() {
    static std::vector<std::string>* names = new std::vector<std::string>();
    return *names;
}

void RemoveHiddenFilesAndDie(int signal) {
    for (const std::string& name : HiddenNames()) unlink(name.c_str());
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void InstallInterruptionHandlers() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int signal : InterruptionSignals) {
            struct sigaction action {};
            sigaction(signal, nullptr, &action);
            if (action.sa_handler == SIG_IGN) continue;  // a run started in the background with nohup
            action = {};
            action.sa_handler = RemoveHiddenFilesAndDie;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
    });
}

void ForgetHidden(const std::string& name) {
    InterruptionsHeld held;
    std::vector<std::string>& names = HiddenNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

mode_t PermissionsUnderUmask() {
    static const mode_t permissions = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return NewFilePermissions & ~mask;
    }();
    return permissions;
}

// How many descriptors staged files may hold open: the process's limit,
// raised to its ceiling once, less a margin for everything else.
rlim_t DescriptorBudget() {
    static const rlim_t budget = [] {
        struct rlimit limit {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return rlim_t{256};
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
            getrlimit(RLIMIT_NOFILE, &limit);
        }
        return limit.rlim_cur > 2 * DescriptorsKeptFree ? limit.rlim_cur - DescriptorsKeptFree : rlim_t{16};
    }();
    return budget;
}

std::atomic<long> openStagedFiles{0};

std::string RandomHiddenName(const std::string& folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06llx", static_cast<unsigned long long>(random() & 0xFFFFFF));
    return folder + HiddenPrefix + suffix;
}

std::string ProcPathOf(FileHandle handle) { return "/proc/self/fd/" + std::to_string(handle); }

// Links the open unnamed file to `path`; fails with EEXIST when it is taken.
int LinkUnnamed(FileHandle handle, const std::string& path) {
    if (linkat(AT_FDCWD, ProcPathOf(handle).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return error;
    if (linkat(handle, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return error;
}

// Gives the unnamed file a fresh hidden name in its folder.
int LinkHidden(StagedFile* file) {
    for (int attempt = 0; attempt < HiddenNameTries; ++attempt) {
        std::string name = RandomHiddenName(file->folder);
        InterruptionsHeld held;
        const int error = LinkUnnamed(file->handle, name);
        if (error == EEXIST) continue;
        if (error != 0) return error;
        HiddenNames().push_back(name);
        file->temporary = std::move(name);
        return 0;
    }
    return EEXIST;
}

IoStatus CreateHidden(StagedFile* file) {
    std::string name = file->folder + HiddenPrefix + "XXXXXX";
    int descriptor;
    {
        InterruptionsHeld held;
        descriptor = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0) HiddenNames().push_back(name);
    }
    if (descriptor < 0) return Failure(errno);
    if (fchmod(descriptor, PermissionsUnderUmask()) != 0) {
        const int error = errno;
        close(descriptor);
        unlink(name.c_str());
        ForgetHidden(name);
        return Failure(error);
    }
    file->handle = descriptor;
    file->temporary = std::move(name);
    return {};
}

void CloseHandle(StagedFile* file) {
    if (file->handle == InvalidFile) return;
    close(file->handle);
    file->handle = InvalidFile;
    --openStagedFiles;
}

void RemoveHidden(StagedFile* file) {
    if (file->temporary.empty()) return;
    unlink(file->temporary.c_str());
    ForgetHidden(file->temporary);
    file->temporary.clear();
}

}  // namespace

InterruptionsHeld::InterruptionsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved);
    sigset_t block;
    sigemptyset(&block);
    for (int signal : InterruptionSignals) sigaddset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, reinterpret_cast<sigset_t*>(saved));
}

InterruptionsHeld::~InterruptionsHeld() {
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved), nullptr);
}

StagedFile::~StagedFile() { DiscardStagedFile(this); }

IoStatus CreateStagedFile(const std::string& path, StagedFile* file) {
    DiscardStagedFile(file);
    InstallInterruptionHandlers();
    file->failed = false;
    file->reason.clear();
    file->size = 0;
    if (IsDeviceOrPipe(path)) return IoStatus{false, "not a regular file"};
    if (IsFolder(path)) return Failure(EISDIR);
    const std::size_t slash = path.rfind('/');
    file->folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string folder = file->folder.empty() ? "." : file->folder;
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longestName > 0 && path.size() - (slash == std::string::npos ? 0 : slash + 1) > static_cast<std::size_t>(longestName))
        return Failure(ENAMETOOLONG);
    if (static_cast<rlim_t>(openStagedFiles.load()) >= DescriptorBudget()) return Failure(EMFILE);
    int descriptor;
    do {
        descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFilePermissions);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) {
        file->handle = descriptor;
        ++openStagedFiles;
        return {};
    }
    // Folders whose file system has no unnamed files (EOPNOTSUPP, EISDIR on
    // older kernels, EINVAL) take a hidden named file; other errors stand.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Failure(errno);
    IoStatus made = CreateHidden(file);
    if (made.ok) ++openStagedFiles;
    return made;
}

void AppendStaged(StagedFile* file, const void* bytes, std::size_t count) {
    if (file == nullptr || count == 0) return;
    if (file->handle == InvalidFile) {
        if (!file->failed) file->reason = std::strerror(EBADF);
        file->failed = true;
        return;
    }
    errno = 0;
    const std::int64_t written = WriteFileAt(file->handle, file->size, bytes, count);
    if (written != static_cast<std::int64_t>(count)) {
        if (!file->failed) file->reason = std::strerror(errno != 0 ? errno : ENOSPC);
        file->failed = true;
    }
    if (written > 0) file->size += written;
}

IoStatus PlaceStagedFile(StagedFile* file, const std::string& path, Placement how) {
    if (file->failed) {
        const IoStatus lost{false, file->reason};
        DiscardStagedFile(file);
        return lost;
    }
    if (file->handle == InvalidFile && file->temporary.empty()) return Failure(EBADF);
    if (IsDeviceOrPipe(path)) {
        DiscardStagedFile(file);
        return IoStatus{false, "not a regular file"};
    }
    if (file->temporary.empty() && how == Placement::NewName) {
        const int error = LinkUnnamed(file->handle, path);
        if (error == EEXIST) return Failure(error);  // still open: another name may be tried
        DiscardStagedFile(file);
        return error == 0 ? IoStatus{} : Failure(error);
    }
    if (file->temporary.empty()) {
        const int error = LinkHidden(file);
        if (error != 0) {
            DiscardStagedFile(file);
            return Failure(error);
        }
    }
    int error = 0;
    {
        InterruptionsHeld held;
        if (how == Placement::NewName) {
            error = link(file->temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        } else if (rename(file->temporary.c_str(), path.c_str()) == 0) {
            ForgetHidden(file->temporary);
            file->temporary.clear();
        } else {
            error = errno;
        }
    }
    if (error == EEXIST && how == Placement::NewName) return Failure(error);
    DiscardStagedFile(file);
    return error == 0 ? IoStatus{} : Failure(error);
}

void FinishStagedFile(StagedFile* file) {
    if (file == nullptr || file->handle == InvalidFile || file->failed) return;
    if (static_cast<rlim_t>(openStagedFiles.load()) < DescriptorBudget() / 2) return;
    if (file->temporary.empty() && LinkHidden(file) != 0) return;
    CloseHandle(file);
}

void DiscardStagedFile(StagedFile* file) {
    if (file == nullptr) return;
    CloseHandle(file);
    RemoveHidden(file);
}

}  // namespace ostrel::platform
