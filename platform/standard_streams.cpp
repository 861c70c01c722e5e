// SPDX-License-Identifier: GPL-3.0-or-later
// Moving standard output aside with the descriptors' duplicates.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace ostrel::platform {
namespace {

constexpr std::size_t LineRoom = std::size_t{1} << 20;

}  // namespace

std::FILE* SetStandardOutputAside() {
    std::fflush(stdout);
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (kept < 0) return nullptr;
    std::FILE* stream = fdopen(kept, "w");
    if (stream == nullptr) {
        close(kept);
        return nullptr;
    }
    // One line is one write as long as it fits: lines of processes that
    // append to one file do not mix.
    std::setvbuf(stream, nullptr, _IOFBF, LineRoom);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

}  // namespace ostrel::platform
