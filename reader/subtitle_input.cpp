// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an input once, as the table of probes says what it is, and
// reading its streams' units through its kind's reading.
#include "reader/subtitle_input.h"

#include <algorithm>

#include "frontend/path_text.h"
#include "platform/file_system.h"
#include "reader/input_probes.h"

namespace ostrel {
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace
namespace {

// The size word that begins each unit's bytes, read big-endian by InputUnitSize.
constexpr std::int64_t SizeWordSize = 2;

// Only ASCII letters, digits, '-' and '_' are kept in names; '.' is not, so a tag never holds the
// separator that NameStreams puts between name parts.
bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A language id as it can stand in a file name.
std::string NameTag(const std::string& id) {
    // Each other byte becomes '_', keeping the length: "pt BR" becomes "pt_BR". An empty id stays
    // empty.
    std::string tag = id;
    for (char& c : tag)
        if (!IsNameByte(c)) c = '_';
    return tag;
}

// "-list" given with an input that has no titles to list.
void NoteNothingToList(const std::string& path, FileOutcome* outcome) {
    NoteProblem(outcome, "-list lists the titles of a DVD-Video disc; \"" + path + "\" is none");
}

}  // namespace

// For "movie.idx" with ids en, en, fr at indices 0, 1, 2, the outputs are movie.en.0.idx,
// movie.en.1.idx, and movie.fr.idx.
void NameStreams(const std::string& path, std::vector<InputStream>* streams, bool alwaysWithId) {
    if (streams->size() == 1 && !alwaysWithId) {
        streams->front().outputBase = path;
        return;
    }
    std::string stem = path;
    ChangeExtension(&stem, "");
    // The extension is whatever ChangeExtension removed, so it is put back after the added name.
    const std::string extension = path.substr(stem.size());
    std::vector<std::string> tags;
    for (const InputStream& stream : *streams) tags.push_back(NameTag(stream.id));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < streams->size(); ++i) {
        std::string name = tags[i];
        // A tag that is empty or shared with another stream gets the stream's index, so an empty
        // id at index 3 becomes "3".
        const bool repeated = tags[i].empty() || std::count(tags.begin(), tags.end(), tags[i]) > 1;
        if (repeated) name += (name.empty() ? "" : ".") + std::to_string((*streams)[i].index);
        // A name can still clash, as with id "3" and an empty id at index 3. The later stream then
        // also gets its place in the list, becoming "3.1".
        if (std::find(names.begin(), names.end(), name) != names.end()) name += "." + std::to_string(i);
        names.push_back(name);
        (*streams)[i].outputBase = stem + "." + name + extension;
    }
}

InputSource OpenInput(const OptionList& options, const std::string& path, FileOutcome* outcome) {
    InputSource source;
    source.path = path;
    source.probe = std::make_shared<InputProbe>();
    const bool list = HasOption(&options, "list") != 0;
    // ProbeInput is given "-list" so that listing can be taken into account while probing.
    source.row = ProbeInput(path, list, source.probe.get());
    // A null row is noted as having nothing to list, and the source is returned with no parts.
    if (source.row == nullptr) {
        NoteNothingToList(path, outcome);
        return source;
    }
    source.kind = source.row->kind;
    const InputReading* reading = source.row->reading;
    // The row knows the kind but has no reading, so the input is refused with the row's own text
    // and no parts.
    if (reading == nullptr) {
        NoteProblem(outcome, source.row->refusal(path));
        return source;
    }
    if (source.kind != InputKind::VideoFile)
        NoteOptionNotApplying(outcome, options, "track:", Quoted(path) + ", which is no video file");
    // Only a kind with a parts function (titles, tracks) chooses its parts. Under "-list", the
    // others get none; otherwise they get one default part, and a "-title:" option is noted as not
    // applying.
    if (reading->parts != nullptr) {
        source.parts = reading->parts(options, source.probe.get(), outcome);
    } else if (list) {
        NoteNothingToList(path, outcome);
    } else {
        NoteOptionNotApplying(outcome, options, "title:", Quoted(path) + ", which is no DVD-Video disc");
        source.parts.push_back(InputPart{});
    }
    return source;
}

// The shared fields are set before `open`, so the kind's opening can override outputBase (as a
// disc does) and note problems in `outcome`.
bool OpenInputPart(InputSource* source, InputPart part, SubtitleInput* input, FileOutcome* outcome) {
    if (source->row == nullptr || source->row->reading == nullptr) return false;
    input->path = source->path;
    input->outputBase = source->path;
    input->outcome = outcome;
    input->kind = source->kind;
    input->readUnit = source->row->reading->readUnit;
    return source->row->reading->open(source->probe.get(), part, input, outcome);
}

bool OpenSubtitleInput(const std::string& path, SubtitleInput* input, FileOutcome* outcome, InputPart part) {
    InputSource source = OpenInput(OptionList{}, path, outcome);
    // With no options, "-list" is never set, so only a refused input leaves no parts.
    return !source.parts.empty() && OpenInputPart(&source, part, input, outcome);
}

bool ReadInputUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    // This is false for an input that was never opened, since readUnit is then still null.
    if (input == nullptr || unit == nullptr || input->readUnit == nullptr) return false;
    return input->readUnit(input, stream, unit, block);
}

std::uint16_t InputUnitSize(const InputUnit& unit) {
    // The size word is read big-endian from the first two bytes; for example, 0x01 0x2C gives 300.
    return unit.bytes.size() < SizeWordSize ? 0 : static_cast<std::uint16_t>(unit.bytes[0] << 8 | unit.bytes[1]);
}

std::string StreamOutputPath(const InputStream& stream, const char* extension) {
    std::string path = stream.outputBase;
    // The outputBase's extension is replaced, so "movie.en.idx" with ".txt" becomes
    // "movie.en.txt".
    ChangeExtension(&path, extension);
    return path;
}

}  // namespace ostrel
