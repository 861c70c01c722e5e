// SPDX-License-Identifier: GPL-3.0-or-later
// Naming outputs: -o:, -d:, devices, and numbered names.
#include "frontend/output_names.h"

#include <cstdio>

#include "frontend/path_text.h"
#include "platform/file_system.h"

namespace ostrel {
namespace {

constexpr char NamedOutputPrefix[] = "o:";
constexpr char OutputFolderPrefix[] = "d:";
// Upper bound handed to GetOptionValue for the value of -o: or -d:.
constexpr std::size_t MaxPathBytes = 4096;

// The stream's tag in its base: ".en" in movie.en.idx read from movie.idx;
// empty for the input itself.
std::string StreamTag(const std::string& inputPath, const std::string& base) {
    // The input's stem is the prefix that `base` must share, and the input's extension length is
    // cut from its end. Example: input "movie.idx" gives stem "movie" and extension ".idx"; base
    // "movie.en.idx" gives substr(5, 12 - 5 - 4), which is ".en".
    std::string stem = inputPath;
    ChangeExtension(&stem, "");
    const std::string extension = ExtensionOf(inputPath);
    // The length test keeps the subtraction below from wrapping. A base that does not start with
    // the input's stem has no tag.
    if (base.size() < stem.size() + extension.size() || base.compare(0, stem.size(), stem) != 0) return "";
    return base.substr(stem.size(), base.size() - stem.size() - extension.size());
}

// The folder the outputs go to, with its separator; empty for beside the input.
std::string OutputFolder(const OptionList& options, const std::string& inputPath) {
    std::string folder;
    // The value gets a trailing '/' so that a file name can be appended directly: "subs" becomes
    // "subs/", and "subs/" stays as it is.
    if (GetOptionValue(&options, OutputFolderPrefix, &folder, MaxPathBytes) != 0 && !folder.empty())
        return folder.back() == '/' ? folder : folder + "/";
    // Without -d:, an input that is a device or pipe puts its outputs in the current folder rather
    // than beside the input.
    if (platform::IsDeviceOrPipe(inputPath)) return "./";
    return "";
}

}  // namespace

std::string ExtensionOf(const std::string& path) {
    // Cutting the extension and keeping what was cut gives ".idx" for "movie.en.idx". It gives ""
    // for "dir.v2/file", because that dot lies in a folder name.
    std::string stem = path;
    ChangeExtension(&stem, "");
    return path.substr(stem.size());
}

std::string OutputFolderProblem(const std::string& value) {
    if (platform::IsFolder(value)) return {};
    return "-d: takes a folder that exists";
}

std::string OutputNameProblem(const std::string& value) {
    // A trailing '/' is refused even when no such folder exists, since it can only name a folder.
    if (value.empty() || value.back() == '/' || platform::IsFolder(value)) return "-o: takes a file name";
    return {};
}

std::vector<OptionSpec> OutputOptions() {
    return {{"o", true, OutputNameProblem}, {"d", true, OutputFolderProblem}};
}

std::string NamedOutput(const OptionList& options) {
    std::string value;
    GetOptionValue(&options, NamedOutputPrefix, &value, MaxPathBytes);
    return value;
}

bool NamesOutput(const OptionList& options) { return !NamedOutput(options).empty(); }

std::string OutputName(const OptionList& options, const std::string& inputPath, const std::string& streamBase,
                       const char* extension, bool useName, bool* named) {
    // With `useName` false, -o: is ignored and `named` reports false.
    const std::string name = useName ? NamedOutput(options) : std::string();
    if (named != nullptr) *named = !name.empty();
    if (!name.empty()) {
        std::string stem = name;
        ChangeExtension(&stem, "");
        // The `extension` argument and -d: do not apply here. Example: -o:out.srt, input
        // "movie.idx" and stream base "movie.en.idx" give "out" + ".en" + ".srt".
        return stem + StreamTag(inputPath, streamBase) + ExtensionOf(name);
    }
    std::string path = streamBase;
    ChangeExtension(&path, extension);
    const std::string folder = OutputFolder(options, inputPath);
    // The folder replaces the directory part of the path: stream base "/media/movie.en.idx" with
    // ".srt" and -d:subs gives "subs/movie.en.srt".
    return folder.empty() ? path : folder + FileNamePart(path);
}

std::string NumberedName(const std::string& path, int number) {
    // Zero and negative numbers leave the path unnumbered.
    if (number <= 0) return path;
    char text[16];
    std::snprintf(text, sizeof text, ".%02d", number);
    std::string numbered = path;
    // ".%02d" gives ".03" for 3 and ".100" for 100. It is put before the old extension, so
    // "movie.srt" becomes "movie.03.srt".
    ChangeExtension(&numbered, (text + ExtensionOf(path)).c_str());
    return numbered;
}

}  // namespace ostrel
