// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a ".sup", a PGS ".sup", a VobSub index or a disc's title as
// streams of units, and reading them.
#include "reader/subtitle_input.h"

#include <algorithm>
#include <cstdio>

#include "frontend/path_text.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "reader/disc_input.h"
#include "supkit/file_kind.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_packs.h"

namespace ostrel {
namespace {

constexpr std::size_t HeadSize = FileKindHeadBytes;  // enough for the index's first line
constexpr std::int64_t SizeWordSize = 2;
// The extension a disc's output names carry, for the outputs to replace.
constexpr char DiscOutputExtension[] = ".dvd";

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A language id as it can stand in a file name.
std::string NameTag(const std::string& id) {
    std::string tag = id;
    for (char& c : tag)
        if (!IsNameByte(c)) c = '_';
    return tag;
}

std::string AtByte(const char* what, std::int64_t position, const std::string& path) {
    return std::string(what) + " at byte " + std::to_string(position) + " in \"" + path + "\"";
}

// The ".sub" beside the index: the same name with ".sub" (or ".SUB").
std::string FindSubPath(const std::string& indexPath) {
    for (const char* extension : {".sub", ".SUB"}) {
        std::string path = indexPath;
        ChangeExtension(&path, extension);
        if (path != indexPath && platform::CanOpenForReading(path.c_str())) return path;
    }
    std::string path = indexPath;
    ChangeExtension(&path, ".sub");
    return path;
}

// Output bases: the input itself for one stream (unless every stream is to
// carry its id); else "<stem>.<id><ext>", with the stream's index added
// where ids repeat (and its place in the index where even that repeats).
void NameStreams(const std::string& path, std::vector<InputStream>* streams, bool alwaysWithId = false) {
    if (streams->size() == 1 && !alwaysWithId) {
        streams->front().outputBase = path;
        return;
    }
    std::string stem = path;
    ChangeExtension(&stem, "");
    const std::string extension = path.substr(stem.size());
    std::vector<std::string> tags;
    for (const InputStream& stream : *streams) tags.push_back(NameTag(stream.id));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < streams->size(); ++i) {
        std::string name = tags[i];
        const bool repeated = tags[i].empty() || std::count(tags.begin(), tags.end(), tags[i]) > 1;
        if (repeated) name += (name.empty() ? "" : ".") + std::to_string((*streams)[i].index);
        if (std::find(names.begin(), names.end(), name) != names.end()) name += "." + std::to_string(i);
        names.push_back(name);
        (*streams)[i].outputBase = stem + "." + name + extension;
    }
}

void NoteVobSubProblems(const SubtitleInput& input, const std::vector<VobSubProblem>& problems,
                        FileOutcome* outcome) {
    for (const VobSubProblem& problem : problems) {
        if (problem.where == VobSubProblem::Where::Sub)
            NoteProblem(outcome, problem.text + " in \"" + input.subPath + "\"");
        else
            NoteProblem(outcome, problem.text + " in line " + std::to_string(problem.lineNumber) + " of \"" +
                                     input.path + "\"");
    }
}

bool OpenVobSub(const std::vector<std::uint8_t>& text, SubtitleInput* input, FileOutcome* outcome) {
    std::vector<VobSubIndexProblem> lineProblems;
    ParseVobSubIndex({reinterpret_cast<const char*>(text.data()), text.size()}, &input->index, &lineProblems);
    std::vector<VobSubProblem> problems;
    for (const VobSubIndexProblem& line : lineProblems)
        problems.push_back({VobSubProblem::Where::Index, line.lineNumber, line.text});

    input->subPath = FindSubPath(input->path);
    std::vector<std::uint8_t> sub;
    if (!platform::ReadWholeFile(input->subPath, &sub).ok) {
        NoteVobSubProblems(*input, problems, outcome);
        NoteProblem(outcome, "cannot open \"" + input->subPath + "\", the .sub of \"" + input->path + "\"");
        return false;
    }
    input->units = GatherVobSubStreams(input->index, sub, &problems);
    input->subSize = sub.size();
    NoteVobSubProblems(*input, problems, outcome);
    for (const VobSubIndexStream& stream : input->index.streams)
        input->streams.push_back({stream.id, stream.index, ""});
    NameStreams(input->path, &input->streams);
    input->nextUnit.assign(input->streams.size(), 0);
    input->nextSupPosition.assign(input->streams.size(), 0);
    return true;
}

// A disc's title: its units kept as a VobSub's are, its palette and frame
// size in the index.
bool OpenDisc(const std::string& path, InputPart part, SubtitleInput* input, FileOutcome* outcome) {
    input->isVobSub = true;
    input->isDisc = true;
    DiscTitle title;
    if (!ReadDiscTitle(path, part.title, &title, outcome)) return false;
    input->title = title.units.title;
    input->outputBase = title.outputName + DiscOutputExtension;
    input->index.width = title.frameWidth;
    input->index.height = title.frameHeight;
    std::copy(title.palette.begin(), title.palette.end(), input->index.palette.begin());
    input->index.hasPalette = true;
    for (DvdUnitStream& stream : title.units.streams) {
        VobSubUnitStream units{stream.id, stream.number, {}};
        for (DvdTitleUnit& unit : stream.units) {
            const std::uint64_t position = std::uint64_t{unit.sector} * platform::DvdSectorSize;
            units.units.push_back({unit.startTime, 0, position, 0, std::move(unit.bytes)});
        }
        input->index.streams.push_back({stream.id, stream.number, {}});
        input->units.push_back(std::move(units));
        input->streams.push_back({stream.id, stream.number, ""});
    }
    NameStreams(input->outputBase, &input->streams, true);
    input->nextUnit.assign(input->streams.size(), 0);
    input->nextSupPosition.assign(input->streams.size(), 0);
    return true;
}

// Notes where the blocks stopped when they did not take the whole file.
void NoteBytesThatAreNotBlocks(const SubtitleInput& input) {
    const SupFraming& framing = input.supFraming;
    if (framing.cutShortAt >= 0)
        NoteProblem(input.outcome, AtByte("truncated block", framing.cutShortAt, input.path));
    else if (framing.nextBlock < framing.fileSize)
        NoteProblem(input.outcome, AtByte("foreign data", framing.nextBlock, input.path));
}

// Why a file of this kind is no input of the reading programs; empty for
// the kinds they read (a ".sup", a PGS stream, a VobSub index).
std::string ForeignInputProblem(const std::string& path, FileKind kind) {
    const std::string name = "\"" + path + "\"";
    switch (kind) {
        case FileKind::Empty: return name + " is empty: it holds no subtitles";
        case FileKind::VobSubPacks: return name + " is a VobSub .sub: give its .idx";
        case FileKind::PngPicture: return name + " is a PNG picture, not a subtitle stream";
        case FileKind::BmpPicture: return name + " is a BMP picture, not a subtitle stream";
        case FileKind::Text: return name + " is plain text, not a subtitle stream";
        case FileKind::Other: return name + " is not a subtitle stream: it does not begin with a block (\"SP\")";
        case FileKind::SupStream:
        case FileKind::PgsStream:
        case FileKind::VobSubIndex: return {};
    }
    return {};
}

bool ReadSupInputUnit(SubtitleInput* input, InputUnit* unit, SubtitleBlock* block) {
    if (input->supFraming.nextBlock >= 0) return false;  // read to its end already
    const std::int64_t blockStart = input->sup.position;
    SupUnit read;
    bool truncated = false;
    if (ReadSubtitleBlock(&input->sup, block, nullptr, nullptr, &truncated, &read) == 0) {
        input->supFraming.nextBlock = blockStart;
        NoteBytesThatAreNotBlocks(*input);
        return false;
    }
    if (truncated && input->supFraming.cutShortAt < 0) input->supFraming.cutShortAt = blockStart;
    unit->startTime = read.startTime;
    unit->spare = read.spare;
    unit->filePosition = static_cast<std::uint64_t>(blockStart);
    unit->supPosition = static_cast<std::uint32_t>(blockStart);
    unit->bytes = std::move(read.bytes);
    unit->truncated = read.truncated;
    return true;
}

bool ReadVobSubInputUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    if (stream >= input->units.size() || input->nextUnit[stream] >= input->units[stream].units.size()) return false;
    const VobSubStreamUnit& read = input->units[stream].units[input->nextUnit[stream]++];
    unit->startTime = read.startTime;
    unit->spare = read.spare;
    unit->filePosition = read.filePosition;
    unit->supPosition = input->nextSupPosition[stream];
    unit->bytes = read.bytes;
    unit->truncated = false;
    input->nextSupPosition[stream] += BlockHeadSize + static_cast<std::uint32_t>(read.bytes.size());
    if (block != nullptr) {
        block->startTime = unit->startTime;
        block->spare = unit->spare;
        ParseSubPictureUnit(unit->bytes, block);
    }
    return true;
}

bool OpenPgs(SubtitleInput* input, FileOutcome* outcome) {
    std::vector<std::uint8_t> bytes;
    CloseDataFile(&input->sup);
    input->isPgs = true;
    if (!platform::ReadWholeFile(input->path, &bytes).ok) {
        NoteFileProblem(outcome, "cannot read", input->path);
        return false;
    }
    input->pgs.stream = ReadPgsInput(bytes, input->path, outcome);
    input->streams.push_back({"", 0, input->path});
    input->nextSupPosition.assign(1, 0);
    return true;
}

bool ReadPgsInputUnit(SubtitleInput* input, InputUnit* unit, SubtitleBlock* block) {
    PgsReading& pgs = input->pgs;
    if (!pgs.made) {
        pgs.blocks = MakePgsBlocks(pgs.stream, pgs.choice);
        pgs.made = true;
        for (const std::uint64_t offset : pgs.blocks.tooLarge)
            NoteProblem(input->outcome, AtByte("picture too large for a sub-picture", static_cast<std::int64_t>(offset),
                                               input->path));
    }
    if (pgs.next >= pgs.blocks.blocks.size()) return false;
    PgsBlock& made = pgs.blocks.blocks[pgs.next++];
    unit->startTime = made.block.startTime;
    unit->spare = 0;
    unit->filePosition = made.setOffset;
    unit->supPosition = input->nextSupPosition.front();
    unit->truncated = false;
    if (BuildSubPictureUnit(&made.block, &unit->bytes) != UnitStatus::Ok) unit->bytes.clear();
    input->nextSupPosition.front() += BlockHeadSize + static_cast<std::uint32_t>(unit->bytes.size());
    if (block != nullptr) *block = std::move(made.block);
    return true;
}

}  // namespace

bool OpenSubtitleInput(const std::string& path, SubtitleInput* input, FileOutcome* outcome, InputPart part) {
    input->path = path;
    input->outputBase = path;
    input->outcome = outcome;
    if (IsDiscInput(path)) return OpenDisc(path, part, input, outcome);
    OpenDataFile(&input->sup, path.c_str(), OfRead);
    if (!IsDataFileOpen(&input->sup)) {
        NoteFileProblem(outcome, "cannot open", path);
        return false;
    }
    std::uint8_t head[HeadSize] = {};
    const std::uint32_t got = ReadBytes(&input->sup, head, HeadSize);
    SeekDataFile(&input->sup, 0, 0);
    const FileKind kind = KindOfContent({head, got});
    if (kind == FileKind::VobSubIndex) {
        std::vector<std::uint8_t> text;
        CloseDataFile(&input->sup);
        input->isVobSub = true;
        if (!platform::ReadWholeFile(path, &text).ok) {
            NoteFileProblem(outcome, "cannot read", path);
            return false;
        }
        return OpenVobSub(text, input, outcome);
    }
    if (kind == FileKind::PgsStream) return OpenPgs(input, outcome);
    const std::string foreign = ForeignInputProblem(path, kind);
    if (!foreign.empty()) {
        CloseDataFile(&input->sup);
        NoteProblem(outcome, foreign);
        return false;
    }
    input->supFraming.fileSize = DataFileSize(&input->sup);
    input->streams.push_back({"", 0, path});
    return true;
}

bool ReadInputUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    if (input == nullptr || unit == nullptr) return false;
    if (input->isVobSub) return ReadVobSubInputUnit(input, stream, unit, block);
    if (input->isPgs) return stream == 0 && ReadPgsInputUnit(input, unit, block);
    return stream == 0 && ReadSupInputUnit(input, unit, block);
}

std::vector<InputPart> InputParts(const OptionList& options, const std::string& path, FileOutcome* outcome) {
    if (IsDiscInput(path)) {
        std::vector<InputPart> parts;
        for (const int title : DiscTitlesToRead(options, path, outcome)) parts.push_back({title});
        return parts;
    }
    if (HasOption(&options, "list") != 0) {
        NoteProblem(outcome, "-list lists the titles of a DVD-Video disc; \"" + path + "\" is none");
        return {};
    }
    return {InputPart{}};
}

bool HeldNoBlock(const SubtitleInput& input) {
    return !input.isVobSub && !input.isPgs && input.supFraming.nextBlock == 0 && input.supFraming.fileSize > 0;
}

bool WouldReplaceInput(const SubtitleInput& input, const std::string& outputPath) {
    return platform::IsSameFile(outputPath, input.path) ||
           (!input.subPath.empty() && platform::IsSameFile(outputPath, input.subPath));
}

std::uint16_t InputUnitSize(const InputUnit& unit) {
    return unit.bytes.size() < SizeWordSize ? 0 : static_cast<std::uint16_t>(unit.bytes[0] << 8 | unit.bytes[1]);
}

std::string StreamOutputPath(const InputStream& stream, const char* extension) {
    std::string path = stream.outputBase;
    ChangeExtension(&path, extension);
    return path;
}

}  // namespace ostrel
