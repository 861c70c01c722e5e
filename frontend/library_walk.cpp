// SPDX-License-Identifier: GPL-3.0-or-later
// Walking the folders of a library run, and telling its inputs from the
// outputs that an earlier run wrote beside them.
#include "frontend/library_walk.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <strings.h>

#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "platform/folder_list.h"

namespace ostrel {
namespace {

// The files that are inputs of a library run, by extension.
constexpr const char* InputExtensions[] = {".mkv", ".mks", ".webm", ".mp4", ".mov", ".m4v", ".ts",
                                           ".m2ts", ".mts", ".mpg", ".sup", ".idx"};
// The folders of a disc, never walked into.
constexpr const char* DiscInnerFolders[] = {"VIDEO_TS", "BDMV", "STREAM"};
constexpr char DvdFolder[] = "VIDEO_TS";
constexpr char BluRayFolder[] = "BDMV";
// A tag an output puts before its extension: a language, "dvd", "forced",
// a stream or title number. At most this many, each this long at most.
constexpr std::size_t MostTags = 3;
constexpr std::size_t MostTagLength = 8;
// The extension an input's outputs are named with to find their stem.
constexpr char StemMark[] = ".x";

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool IsDiscInnerFolder(const std::string& name) {
    return std::any_of(std::begin(DiscInnerFolders), std::end(DiscInnerFolders),
                       [&name](const char* inner) { return SameName(name, inner); });
}

// Which kind of disc folder this is, by its entries: "DVD", "Blu-ray" or none.
const char* DiscKind(const std::string& name, const std::vector<platform::FolderEntry>& entries) {
    if (SameName(name, DvdFolder)) return "DVD";
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.folder) continue;
        if (SameName(entry.name, DvdFolder)) return "DVD";
        if (SameName(entry.name, BluRayFolder)) return "Blu-ray";
    }
    return nullptr;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

struct Walk {
    const WalkRules& rules;
    WalkResult* result;
    std::set<std::pair<unsigned long long, unsigned long long>> seen;  // folders walked (device, inode)
};

void WalkOne(Walk* walk, const platform::FolderEntry& folder) {
    const auto key = std::make_pair(folder.identity.device, folder.identity.inode);
    if (!walk->seen.insert(key).second) return;  // reached again through a link
    std::vector<platform::FolderEntry> entries;
    const platform::IoStatus listed = platform::ListFolder(folder.path, &entries);
    if (!listed.ok) {
        walk->result->problems.push_back("cannot read the folder " + Quoted(folder.path) + ": " + listed.reason);
        return;
    }
    if (const char* disc = DiscKind(folder.name, entries)) {
        if (walk->rules.readsFolder != nullptr && walk->rules.readsFolder(folder.path)) {
            walk->result->inputs.push_back({folder.path, true, folder.modified});
        } else {
            walk->result->problems.push_back(Quoted(folder.path) + " is a " + disc +
                                             " folder that this program cannot read: left out");
        }
        return;
    }
    for (const platform::FolderEntry& entry : entries) {
        if (entry.folder) {
            if (!IsDiscInnerFolder(entry.name)) WalkOne(walk, entry);
        } else if (entry.file && IsLibraryInputName(entry.name)) {
            walk->result->inputs.push_back({entry.path, false, entry.modified});
        }
    }
}

// True when `rest` is ".tag" repeated one to MostTags times.
bool IsTagRun(const std::string& rest) {
    if (rest.empty() || rest.front() != '.') return false;
    std::size_t tags = 0;
    std::size_t start = 0;
    while (start < rest.size()) {
        const std::size_t next = rest.find('.', start + 1);
        const std::size_t length = (next == std::string::npos ? rest.size() : next) - start - 1;
        if (length == 0 || length > MostTagLength || ++tags > MostTags) return false;
        for (std::size_t i = start + 1; i < start + 1 + length; ++i) {
            const char c = rest[i];
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                               c == '_';
            if (!plain) return false;
        }
        if (next == std::string::npos) break;
        start = next;
    }
    return true;
}

}  // namespace

bool IsLibraryInputName(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    return std::any_of(std::begin(InputExtensions), std::end(InputExtensions),
                       [&extension](const char* known) { return SameName(extension, known); });
}

void WalkFolder(const std::string& root, const WalkRules& rules, WalkResult* result) {
    Walk walk{rules, result, {}};
    platform::FolderEntry folder = platform::DescribePath(root);
    folder.path = root;
    WalkOne(&walk, folder);
}

bool IsOutputNameOf(const WalkRules& rules, const std::string& input, const std::string& candidate) {
    const std::string extension = ExtensionOf(candidate);
    const bool written = std::any_of(rules.outputExtensions.begin(), rules.outputExtensions.end(),
                                     [&extension](const std::string& own) { return SameName(extension, own.c_str()); });
    if (!written || input == candidate) return false;
    static const OptionList noOptions;
    const std::string planned = OutputName(rules.options != nullptr ? *rules.options : noOptions, input, input,
                                           extension.c_str(), true, nullptr);
    if (planned == candidate) return true;
    const std::string stem = planned.substr(0, planned.size() - extension.size());
    if (candidate.size() <= stem.size() + extension.size() || candidate.compare(0, stem.size(), stem) != 0) return false;
    return IsTagRun(candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size()));
}

void SettleInputs(const WalkRules& rules, std::vector<FoundInput>* inputs) {
    std::sort(inputs->begin(), inputs->end(), [](const FoundInput& a, const FoundInput& b) { return a.path < b.path; });
    inputs->erase(std::unique(inputs->begin(), inputs->end(),
                              [](const FoundInput& a, const FoundInput& b) { return a.path == b.path; }),
                  inputs->end());
    // Each file input by the name its outputs take without their extension,
    // so that a candidate is checked against the inputs of its own stem
    // alone, not against every input of the library.
    static const OptionList noOptions;
    const OptionList& options = rules.options != nullptr ? *rules.options : noOptions;
    std::unordered_map<std::string, std::vector<std::size_t>> byStem;
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        if ((*inputs)[i].folder) continue;
        const std::string& path = (*inputs)[i].path;
        const std::string planned = OutputName(options, path, path, StemMark, true, nullptr);
        byStem[planned.substr(0, planned.size() - ExtensionOf(planned).size())].push_back(i);
    }
    std::vector<bool> isOutput(inputs->size(), false);
    for (std::size_t c = 0; c < inputs->size(); ++c) {
        const FoundInput& candidate = (*inputs)[c];
        if (candidate.folder) continue;
        // The candidate's name without its extension, then without each tag.
        std::string stem = candidate.path.substr(0, candidate.path.size() - ExtensionOf(candidate.path).size());
        for (std::size_t tags = 0; tags <= MostTags && !isOutput[c]; ++tags) {
            const auto found = byStem.find(stem);
            if (found != byStem.end()) {
                for (const std::size_t i : found->second) {
                    const FoundInput& input = (*inputs)[i];
                    if (i == c) continue;
                    // Each the other's output name (movie.sup and movie.idx
                    // for OstrelVobSub): the older is the input.
                    if (candidate.modified < input.modified) continue;
                    if (candidate.modified == input.modified && c < i) continue;
                    if (IsOutputNameOf(rules, input.path, candidate.path)) isOutput[c] = true;
                }
            }
            const std::size_t dot = stem.rfind('.');
            const std::size_t slash = stem.rfind('/');
            if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) break;
            stem.erase(dot);
        }
    }
    std::vector<FoundInput> kept;
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        if (!isOutput[i]) kept.push_back((*inputs)[i]);
    }
    *inputs = std::move(kept);
}

}  // namespace ostrel
