// SPDX-License-Identifier: GPL-3.0-or-later
// Blu-ray discs read through libbluray.
#include "platform/bluray_disc.h"

#include <libbluray/bluray.h>
#include <libbluray/filesystem.h>
#include <libbluray/log_control.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace ostrel::platform {

namespace fs = std::filesystem;

namespace {

// DiscFolder and IndexFile form the BDMV/index.bdmv path that LooksLikeBluRayFolder tests for.
// StreamFolder and StreamExtension build a clip's stream path from the disc root, so clip "00000"
// becomes "BDMV/STREAM/00000.m2ts".
constexpr char DiscFolder[] = "BDMV";
constexpr char IndexFile[] = "index.bdmv";
constexpr char StreamFolder[] = "BDMV/STREAM/";
constexpr char StreamExtension[] = ".m2ts";
constexpr std::uint8_t PgsCoding = 0x90;  // a stream table's coding type of presentation graphics

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Strings of different length are never equal; otherwise each byte is compared after std::tolower,
// so "bdmv", "Bdmv" and "BDMV" all match.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Does nothing, so every debug line libbluray hands it is dropped.
void QuietLog(const char*) {}

// libbluray writes its debug lines to standard error unless told otherwise.
void SilenceLibrary() {
    // The once_flag sets the handler and mask only on the first call, even when several threads
    // open discs together; later calls return at once.
    static std::once_flag once;
    std::call_once(once, [] {
        bd_set_debug_handler(QuietLog);
        bd_set_debug_mask(0);
    });
}

// The path's last part, separators at its end dropped.
std::string LastPart(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are stripped first (a lone "/" is kept), so "disc/BDMV/" gives "BDMV"; a
    // path with no slash is returned whole.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Any file-system error goes into the ignored error code and counts as "not a folder".
bool IsFolderPath(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// The folder that holds BDMV, for a folder given as either.
std::string DiscRoot(const std::string& path) {
    // A path whose last part is BDMV (any case) is replaced by its parent, or by "." when it has
    // none: "BDMV" gives ".". Any other folder is taken to be the root already.
    if (EqualsIgnoringCase(LastPart(path), DiscFolder)) {
        const fs::path parent = fs::path(path).lexically_normal().parent_path();
        if (parent.filename().empty()) return parent.parent_path().empty() ? "." : parent.parent_path().string();
        return parent.empty() ? "." : parent.string();
    }
    return path;
}

// Only a regular file whose extension is .iso in any case passes; its contents are not looked at
// here.
bool IsImagePath(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored) && EqualsIgnoringCase(fs::path(path).extension().string(), ".iso");
}

// The code takes at most three bytes and stops at the first zero byte, so an unset language gives
// an empty string.
std::string Language(const std::uint8_t* lang) {
    std::string language;
    for (std::size_t i = 0; i < 3 && lang[i] != 0; ++i) language += static_cast<char>(lang[i]);
    return language;
}

// Copies the title's fields into plain records, so nothing of libbluray's outlives the title info
// that OpenBluRayDisc frees right after.
BluRayPlaylist PlaylistOf(const BLURAY_TITLE_INFO& title) {
    BluRayPlaylist playlist;
    playlist.number = static_cast<int>(title.playlist);
    playlist.duration = static_cast<std::int64_t>(title.duration);
    for (std::uint32_t i = 0; i < title.clip_count; ++i) {
        const BLURAY_CLIP_INFO& info = title.clips[i];
        BluRayClip clip;
        // clip_id is a fixed array that may have no terminator; strnlen bounds the copy to the
        // array's size.
        clip.clipId.assign(info.clip_id, strnlen(info.clip_id, sizeof info.clip_id));
        clip.streamPath = StreamFolder + clip.clipId + StreamExtension;
        clip.inTime = static_cast<std::int64_t>(info.in_time);
        clip.outTime = static_cast<std::int64_t>(info.out_time);
        for (std::uint8_t k = 0; k < info.pg_stream_count; ++k) {
            const BLURAY_STREAM_INFO& stream = info.pg_streams[k];
            // Only entries coded as PGS are kept, in stream-table order; other entries among the
            // PG streams are left out.
            if (stream.coding_type == PgsCoding) clip.pgs.push_back({stream.pid, Language(stream.lang)});
        }
        playlist.clips.push_back(std::move(clip));
    }
    return playlist;
}

}  // namespace

struct BluRayDisc {
    BLURAY* bd = nullptr;
    std::string root;  // the folder that holds BDMV; empty for an image
};

// Also handles a disc whose bd_open failed and left bd null: only what was opened is closed.
void BluRayDiscCloser::operator()(BluRayDisc* disc) const {
    if (disc == nullptr) return;
    if (disc->bd != nullptr) bd_close(disc->bd);
    delete disc;
}

// Looks for BDMV/index.bdmv under the root DiscRoot gives. This accepts both the folder holding
// BDMV and BDMV itself.
bool LooksLikeBluRayFolder(const std::string& path) {
    if (!IsFolderPath(path)) return false;
    std::error_code ignored;
    const fs::path root = DiscRoot(path);
    return fs::is_regular_file(root / DiscFolder / IndexFile, ignored);
}

bool IsBluRayImage(const std::string& path) {
    if (!IsImagePath(path)) return false;
    SilenceLibrary();
    // The image is opened only to test it and is closed before returning.
    BLURAY* bd = bd_open(path.c_str(), nullptr);
    if (bd == nullptr) return false;
    const BLURAY_DISC_INFO* info = bd_get_disc_info(bd);
    bool found = info != nullptr && info->bluray_detected != 0;
    // When libbluray does not report a Blu-ray, an image that still has a BDMV/PLAYLIST folder is
    // accepted.
    if (!found) {
        BD_DIR_H* dir = bd_open_dir(bd, "BDMV/PLAYLIST");
        found = dir != nullptr;
        if (dir != nullptr) dir->close(dir);
    }
    bd_close(bd);
    return found;
}

BluRayOpenResult OpenBluRayDisc(const std::string& path) {
    SilenceLibrary();
    BluRayOpenResult result;
    result.info.path = path;
    result.info.image = IsImagePath(path);
    // A folder without BDMV/index.bdmv is refused before libbluray is asked. The result then has a
    // problem naming the path and a null disc.
    if (!result.info.image && !LooksLikeBluRayFolder(path)) {
        result.problems.push_back("no Blu-ray disc in " + Quoted(path) + ": it holds no BDMV/index.bdmv");
        return result;
    }
    BluRayDiscPtr disc(new BluRayDisc);
    // A folder is opened at its root and an image at its own path. For an image, root stays empty,
    // which BluRayClipExists and BluRayClipFilePath use to tell images from folders.
    if (!result.info.image) disc->root = DiscRoot(path);
    disc->bd = bd_open(result.info.image ? path.c_str() : disc->root.c_str(), nullptr);
    // Returning here drops the local disc, whose closer frees it; result.disc stays null.
    if (disc->bd == nullptr) {
        result.problems.push_back("cannot open the Blu-ray disc " + Quoted(path));
        return result;
    }
    const BLURAY_DISC_INFO* info = bd_get_disc_info(disc->bd);
    if (info != nullptr) {
        // Encryption is only recorded; the playlists are still read.
        result.info.encrypted = info->aacs_detected != 0;
        if (info->disc_name != nullptr) result.info.name = info->disc_name;
        // The UDF volume id is a name only for an image, and only when the disc metadata gave
        // none.
        if (result.info.name.empty() && result.info.image && info->udf_volume_id != nullptr)
            result.info.name = info->udf_volume_id;
    }
    // main is compared with each title index i, so it takes effect only when it names a title
    // whose info was read.
    const std::uint32_t count = bd_get_titles(disc->bd, TITLES_ALL, 0);
    const int main = bd_get_main_title(disc->bd);
    for (std::uint32_t i = 0; i < count; ++i) {
        BLURAY_TITLE_INFO* title = bd_get_title_info(disc->bd, i, 0);
        if (title == nullptr) continue;
        result.info.playlists.push_back(PlaylistOf(*title));
        if (static_cast<int>(i) == main) {
            result.info.mainKnown = true;
            result.info.mainPlaylist = static_cast<int>(title->playlist);
        }
        bd_free_title_info(title);
    }
    // Sorting after reading puts info.playlists in number order, whatever order libbluray listed
    // the titles in.
    std::sort(result.info.playlists.begin(), result.info.playlists.end(),
              [](const BluRayPlaylist& a, const BluRayPlaylist& b) { return a.number < b.number; });
    // When no title matched the main index, the longest playlist is taken. For example, 800 (one
    // hour) and 801 (two hours) give 801. On equal durations max_element keeps the first, which is
    // the lowest number. mainKnown stays false, and with no playlists mainPlaylist stays -1.
    if (!result.info.mainKnown && !result.info.playlists.empty()) {
        const auto longest = std::max_element(
            result.info.playlists.begin(), result.info.playlists.end(),
            [](const BluRayPlaylist& a, const BluRayPlaylist& b) { return a.duration < b.duration; });
        result.info.mainPlaylist = longest->number;
    }
    result.disc = std::move(disc);
    return result;
}

// For a folder the file system is asked directly. For an image the file is opened through
// libbluray and closed again at once.
bool BluRayClipExists(BluRayDisc* disc, const BluRayClip& clip) {
    if (disc == nullptr) return false;
    if (!disc->root.empty()) {
        std::error_code ignored;
        return fs::is_regular_file(fs::path(disc->root) / clip.streamPath, ignored);
    }
    BD_FILE_H* file = bd_open_file_dec(disc->bd, clip.streamPath.c_str());
    if (file == nullptr) return false;
    file->close(file);
    return true;
}

// Empty for a null disc or an image, whose clips have no file-system path.
std::string BluRayClipFilePath(const BluRayDisc* disc, const BluRayClip& clip) {
    if (disc == nullptr || disc->root.empty()) return {};
    return (fs::path(disc->root) / clip.streamPath).string();
}

// Wraps libbluray's file handle so its type stays out of the header.
struct BluRayFile {
    BD_FILE_H* file = nullptr;
};

void BluRayFileCloser::operator()(BluRayFile* file) const {
    if (file == nullptr) return;
    if (file->file != nullptr) file->file->close(file->file);
    delete file;
}

BluRayFilePtr OpenBluRayClipFile(BluRayDisc* disc, const BluRayClip& clip) {
    // bd_open_file_dec is used whether the disc is a folder or an image; a null disc gives null.
    BD_FILE_H* file = disc == nullptr ? nullptr : bd_open_file_dec(disc->bd, clip.streamPath.c_str());
    if (file == nullptr) return nullptr;
    BluRayFilePtr opened(new BluRayFile);
    opened->file = file;
    return opened;
}

// Takes the size by seeking to the end, then returns to the earlier position so a read in progress
// is not moved.
std::int64_t BluRayFileSize(BluRayFile* file) {
    const std::int64_t at = file->file->tell(file->file);
    const std::int64_t size = file->file->seek(file->file, 0, SEEK_END);
    file->file->seek(file->file, at, SEEK_SET);
    return size;
}

// libbluray's read result is returned as it is.
std::int64_t ReadBluRayFile(BluRayFile* file, std::uint8_t* buffer, std::int64_t size) {
    return file->file->read(file->file, buffer, size);
}

// Succeeds only when the seek lands exactly on `position`.
bool SeekBluRayFile(BluRayFile* file, std::int64_t position) {
    return file->file->seek(file->file, position, SEEK_SET) == position;
}

}  // namespace ostrel::platform
