// SPDX-License-Identifier: GPL-3.0-or-later
// Wildcard file search over one directory listing, and absolute path
// resolution, for the file arguments of the command line.
#include "platform/file_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/ascii_text.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;

constexpr char DirectorySeparator = '/';
constexpr char AnyRun = '*';
constexpr char AnyOne = '?';
// Either character makes the last component a pattern instead of a plain name.
constexpr const char* Wildcards = "*?";
// "x.*" also matches "x", and "*.*" every name, as users of "*.*" expect.
constexpr const char* AnyExtension = ".*";

// Glob match of "*" and "?" without regard to ASCII case. Iterative, with
// one backtrack point, so long names cannot make it take exponential time.
bool GlobMatches(const std::string& pattern, const std::string& name) {
    // p and n walk the pattern and the name. starAt is the last '*' seen, and resumeAt is the name
    // position that star currently stops at.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == AnyRun) {
            // A '*' first matches nothing, and its position is saved so that a later mismatch can
            // widen it.
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == AnyOne || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            // On a mismatch after a '*', the star takes one more name character and matching
            // restarts just after it. For "*.txt" against "a.b.txt", the try at the first '.'
            // fails at 'b', so the star grows until it covers "a.b".
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == AnyRun) ++p;
    return p == pattern.size();
}

bool WildcardMatches(const std::string& pattern, const std::string& name) {
    if (GlobMatches(pattern, name)) return true;
    const std::string suffix = AnyExtension;
    // The pattern must be longer than ".*" itself, so a bare ".*" gets no extra rule.
    if (pattern.size() <= suffix.size() || !pattern.ends_with(suffix)) return false;
    // Only names without any dot qualify, and the rest of the pattern must then match the whole
    // name: "*.*" matches "readme" through "*", and "x.*" matches "x" but not "xy".
    return name.find('.') == std::string::npos && GlobMatches(pattern.substr(0, pattern.size() - suffix.size()), name);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    // An error, such as a missing path, counts as not a regular file.
    return fs::is_regular_file(path, error);
}

fs::path ListingFolder(const std::string& directoryPart) {
    // An empty folder part means the current folder. Found files then carry relative paths until
    // AbsolutePath resolves them.
    return directoryPart.empty() ? fs::path(".") : fs::path(directoryPart);
}

FoundFile MakeFoundFile(const std::string& directoryPart, const std::string& name) {
    const fs::path relative = directoryPart.empty() ? fs::path(name) : fs::path(directoryPart) / name;
    return {AbsolutePath(relative.string()), name};
}

// The names of the regular files in the folder, in byte order.
std::vector<std::string> SortedFileNames(const std::string& directoryPart) {
    std::vector<std::string> names;
    const fs::path folder = ListingFolder(directoryPart);
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    // A listing error, at the start or midway, ends the loop and keeps the names gathered so far
    // instead of failing.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code typeError;
        // Entries whose type cannot be read are skipped, because is_regular_file reports false
        // along with the error. Links to regular files count as files.
        if (entry->is_regular_file(typeError)) names.push_back(entry->path().filename().string());
    }
    // std::sort on strings gives byte order, so "Zeta" comes before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<FoundFile> FindByWildcard(const std::string& directoryPart, const std::string& namePattern) {
    std::vector<FoundFile> found;
    for (const std::string& name : SortedFileNames(directoryPart)) {
        if (WildcardMatches(namePattern, name)) found.push_back(MakeFoundFile(directoryPart, name));
    }
    return found;
}

std::vector<FoundFile> FindByName(const std::string& directoryPart, const std::string& name) {
    // An exact name wins. Only when it names no regular file is the listing searched for a
    // case-insensitive match, and the first hit in byte order is taken, so "README" is found
    // before "readme".
    if (IsRegularFile(ListingFolder(directoryPart) / name)) return {MakeFoundFile(directoryPart, name)};
    for (const std::string& candidate : SortedFileNames(directoryPart)) {
        if (EqualsIgnoringAsciiCase(candidate, name)) return {MakeFoundFile(directoryPart, candidate)};
    }
    return {};
}

// The pattern's folder part and its last component: "/x" lists the root
// folder, "a/x" lists "a", "x" the current folder (empty).
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
    const std::size_t separator = pattern.rfind(DirectorySeparator);
    if (separator == std::string::npos) return {std::string(), pattern};
    // A separator at index 0 keeps "/" as the folder, because an empty folder part would mean the
    // current one. "a/b/x" gives "a/b" and "x", and "a/" gives an empty name.
    return {pattern.substr(0, separator == 0 ? 1 : separator), pattern.substr(separator + 1)};
}

}  // namespace

std::vector<FoundFile> FindMatchingFiles(const std::string& pattern) {
    const auto [directoryPart, namePattern] = SplitPattern(pattern);
    // A pattern that ends in a separator names no file, so it matches nothing.
    if (namePattern.empty()) return {};
    if (namePattern.find_first_of(Wildcards) == std::string::npos) return FindByName(directoryPart, namePattern);
    return FindByWildcard(directoryPart, namePattern);
}

std::vector<FoundFile> FindMatchingFolders(const std::string& pattern) {
    const auto [directoryPart, namePattern] = SplitPattern(pattern);
    std::error_code error;
    if (namePattern.find_first_of(Wildcards) == std::string::npos) {
        // Without wildcards, the whole pattern is tested as a folder, following links, and the
        // name returned is its last component.
        if (!fs::is_directory(pattern, error)) return {};
        return {{AbsolutePath(pattern), namePattern}};
    }
    std::vector<FoundFile> found;
    fs::directory_iterator entry(ListingFolder(directoryPart), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code typeError;
        const std::string name = entry->path().filename().string();
        // Entries whose type cannot be read are left out, as in SortedFileNames.
        if (entry->is_directory(typeError) && WildcardMatches(namePattern, name))
            found.push_back(MakeFoundFile(directoryPart, name));
    }
    // Sorting happens after collection because directory_iterator gives no defined order.
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    // If the path cannot be made absolute, it stays as given and is only normalised.
    if (error) absolute = path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is missing still exists. An
    // empty path or an error gives false.
    return !path.empty() && fs::exists(fs::symlink_status(path, error)) && !error;
}

}  // namespace ostrel::platform
