// Scratch files and checks for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace ostrel::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr char MemoryFolder[] = "/dev/shm";
constexpr std::int64_t MaxSmallPicturePixels = 1 << 16;

// A new folder under the memory file system, else under the temporary folder.
fs::path MakeScratchFolder() {
    const std::string name = "ostrel-fuzz-" + std::to_string(std::random_device{}());
    std::error_code error;
    for (const fs::path& base : {fs::path(MemoryFolder), fs::temp_directory_path(error)}) {
        if (fs::create_directories(base / name, error)) return base / name;
    }
    return fs::path(name);
}

void RemoveScratchFolder() {
    std::error_code ignored;
    fs::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        fs::path made = MakeScratchFolder();
        std::atexit(RemoveScratchFolder);
        return made;
    }();
    return folder;
}

fs::path WriteScratchFile(const char* name, Input bytes) {
    const fs::path path = ScratchFolder() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void ClearScratchFolder() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder(), ignored))
        fs::remove_all(entry.path(), ignored);
}

void SilenceStandardOutput() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::fclose(stdout);
}

bool IsSmallPicture(const DisplayRect& rect) {
    const std::int64_t width = std::int64_t{rect.right} - rect.left + 1;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top + 1;
    return width * height <= MaxSmallPicturePixels;
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace ostrel::fuzz
