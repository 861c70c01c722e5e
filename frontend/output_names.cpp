// SPDX-License-Identifier: GPL-3.0-or-later
// Naming outputs: -o:, -d:, devices, and the next free name.
#include "frontend/output_names.h"

#include <cstdio>

#include "frontend/path_text.h"
#include "platform/file_system.h"

namespace ostrel {
namespace {

constexpr char NamedOutputPrefix[] = "o:";
constexpr char OutputFolderPrefix[] = "d:";
constexpr std::size_t MaxPathBytes = 4096;

std::string NameOption(const OptionList& options) {
    std::string value;
    GetOptionValue(&options, NamedOutputPrefix, &value, MaxPathBytes);
    return value;
}

std::string ExtensionOf(const std::string& path) {
    std::string stem = path;
    ChangeExtension(&stem, "");
    return path.substr(stem.size());
}

// The stream's tag in its base: ".en" in movie.en.idx read from movie.idx;
// empty for the input itself.
std::string StreamTag(const OutputRequest& request) {
    std::string stem = request.inputPath;
    ChangeExtension(&stem, "");
    const std::string extension = ExtensionOf(request.inputPath);
    const std::string& base = request.streamBase;
    if (base.size() < stem.size() + extension.size() || base.compare(0, stem.size(), stem) != 0) return "";
    return base.substr(stem.size(), base.size() - stem.size() - extension.size());
}

// -o:NAME, with the stream's tag before its extension.
std::string NamedPath(const std::string& name, const OutputRequest& request) {
    std::string stem = name;
    ChangeExtension(&stem, "");
    return stem + StreamTag(request) + ExtensionOf(name);
}

// The folder the outputs go to, with its separator; empty for beside the input.
std::string OutputFolder(const OptionList& options, const std::string& inputPath) {
    std::string folder;
    if (GetOptionValue(&options, OutputFolderPrefix, &folder, MaxPathBytes) != 0 && !folder.empty())
        return folder.back() == '/' ? folder : folder + "/";
    if (platform::IsDeviceOrPipe(inputPath)) return "./";
    return "";
}

bool IsTakenWithCompanions(const std::string& path, std::span<const char* const> companions) {
    if (platform::PathIsTaken(path)) return true;
    for (const char* companion : companions) {
        std::string other = path;
        ChangeExtension(&other, companion);
        if (platform::PathIsTaken(other)) return true;
    }
    return false;
}

}  // namespace

std::string OutputFolderProblem(const std::string& value) {
    if (platform::IsFolder(value)) return {};
    return "-d: takes a folder that exists";
}

std::string OutputNameProblem(const std::string& value) {
    if (value.empty() || value.back() == '/' || platform::IsFolder(value)) return "-o: takes a file name";
    return {};
}

std::vector<OptionSpec> OutputOptions() {
    return {{"o", true, OutputNameProblem}, {"d", true, OutputFolderProblem}};
}

bool NamesOutput(const OptionList& options) { return !NameOption(options).empty(); }

std::string FreeOutputName(const std::string& path, std::span<const char* const> companions) {
    const std::string extension = ExtensionOf(path);
    std::string candidate = path;
    for (int n = 1; IsTakenWithCompanions(candidate, companions); ++n) {
        char number[16];
        std::snprintf(number, sizeof number, ".%02d", n);
        candidate = path;
        ChangeExtension(&candidate, (number + extension).c_str());
    }
    return candidate;
}

std::string OutputPath(const OptionList& options, const OutputRequest& request, FileOutcome* outcome) {
    const std::string name = NameOption(options);
    if (!name.empty()) return NamedPath(name, request);
    std::string path = request.streamBase;
    ChangeExtension(&path, request.extension);
    const std::string folder = OutputFolder(options, request.inputPath);
    if (!folder.empty()) path = folder + FileNamePart(path);
    if (request.use == OutputUse::Regenerated) return path;
    const std::string free = FreeOutputName(path, request.companions);
    if (free != path && outcome != nullptr)
        outcome->notes.push_back("\"" + path + "\" is kept: the output is \"" + free + "\"");
    return free;
}

}  // namespace ostrel
