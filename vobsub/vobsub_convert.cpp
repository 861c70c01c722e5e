// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub's module: ".sup" to VobSub and VobSub to ".sup", unit by
// unit; a PGS stream's pictures made into units on the way.
#include "vobsub/vobsub_convert.h"

#include <cstdio>
#include <span>
#include <vector>

#include "frontend/output_gate.h"
#include "frontend/path_text.h"
#include "reader/each_stream.h"
#include "reader/subtitle_input.h"
#include "supkit/output_kinds.h"
#include "supkit/vobsub_units.h"
#include "vobsub/vobsub_options.h"

namespace ostrel {

namespace {

constexpr char DvdSupExtension[] = ".dvd.sup";
constexpr std::size_t SubWriteSize = 1 << 20;          // the ".sub" is written out in pieces of about this size
constexpr std::size_t MaxUnitPacksBytes = 36 * 2048;   // the packs of the largest unit (64 KiB in 2 KiB packs)
constexpr OutputCompanion IndexCompanions[] = {{".sub", OutputUse::Kept, ForeignToVobSubPacks, true}};

// A unit whose bytes are all there, as many as its size word says.
bool IsWholeUnit(const InputUnit& unit) {
    return !unit.truncated && unit.bytes.size() >= 2 && unit.bytes.size() == InputUnitSize(unit);
}

// The ".sup" block of a unit: "SP", the time stamp and the spare bytes
// little-endian, then the unit.
void AppendSupBlock(std::vector<std::uint8_t>* out, const InputUnit& unit) {
    out->push_back(BlockMarker >> 8);
    out->push_back(BlockMarker & 0xFF);
    for (const std::uint32_t value : {unit.startTime, unit.spare})
        for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
    out->insert(out->end(), unit.bytes.begin(), unit.bytes.end());
}

// The settings of the index written from `input`: the options', with the
// input's own palette and frame size where the options do not name them.
bool InputIndexOptions(const OptionList& options, const SubtitleInput& input, IndexOptions* settings,
                       std::string* problem) {
    if (!ReadIndexOptions(options, settings, problem)) return false;
    std::string given;
    if (input.index.hasPalette && GetOptionValue(&options, "palette:", &given) == 0)
        settings->palette = input.index.palette;
    if (input.index.width > 0 && input.index.height > 0 && GetOptionValue(&options, "size:", &given) == 0) {
        settings->width = input.index.width;
        settings->height = input.index.height;
    }
    return true;
}

// A unit of a PGS stream that did not become whole is a picture whose unit
// would be larger than its size word can say.
void NoteLostPicture(const SubtitleInput& input, const InputUnit& unit, FileOutcome* outcome) {
    NoteProblem(outcome, "picture too large for a sub-picture unit at byte " + std::to_string(unit.filePosition) +
                             " in \"" + input.path + "\"");
}

// A PGS stream as a DVD ".sup" ("<name>.dvd.sup", beside its input).
void PgsToDvdSup(SubtitleInput* input, OutputGate* gate, FileOutcome* outcome) {
    const OutputRequest request{input->outputBase, input->streams.front().outputBase, DvdSupExtension,
                                OutputUse::Regenerated, {}, ForeignToDvdStream, false};
    OutputFile* output = CreateOutput(gate, request, outcome);
    if (output == nullptr) return;
    AnnounceOutput(*gate, input->path, output->path);
    std::vector<std::uint8_t> sup;
    InputUnit unit;
    while (ReadInputUnit(input, 0, &unit)) {
        if (IsWholeUnit(unit)) AppendSupBlock(&sup, unit);
        else NoteLostPicture(*input, unit, outcome);
    }
    WriteOutput(output, sup);
    FinishOutput(output);
}

// One VobSub of all the input's streams: a ".sup"'s one stream under the
// language of "-lang:", a disc's streams under their own ids.
void InputToVobSub(const OptionList& options, SubtitleInput* input, OutputGate* gate, FileOutcome* outcome) {
    IndexOptions settings;
    std::string problem;
    if (!InputIndexOptions(options, *input, &settings, &problem)) return NoteProblem(outcome, problem);
    // A PGS stream's pictures are scaled to the index's frame.
    input->pgs.choice.dvd = DvdFrame{settings.width, settings.height};
    if (input->isPgs && HasOption(&options, "sup")) return PgsToDvdSup(input, gate, outcome);
    // A PGS stream's index is named after its stream (a video file's track: movie.en.idx).
    const std::string& base = input->isPgs ? input->streams.front().outputBase : input->outputBase;
    const OutputRequest request{input->outputBase, base, ".idx", OutputUse::HandEdited,
                                IndexCompanions, nullptr, false};
    OutputFile* index = CreateOutput(gate, request, outcome);
    if (index == nullptr) return;
    AnnounceOutput(*gate, input->path, index->path);

    // The packs go out as they are made, a few at a time: one pass, and no
    // copy of the whole ".sub" in memory.
    OutputFile* sub = CompanionOf(index, ".sub");
    VobSubOutput output;
    output.sub.reserve(SubWriteSize + MaxUnitPacksBytes);
    const auto writeOut = [&] {
        WriteOutput(sub, output.sub);
        output.subWritten += output.sub.size();
        output.sub.clear();
    };
    output.index.width = settings.width;
    output.index.height = settings.height;
    output.index.palette = settings.palette;
    for (std::size_t s = 0; s < input->streams.size(); ++s) {
        const InputStream& stream = input->streams[s];
        output.index.streams.push_back({stream.id.empty() ? settings.language : stream.id, stream.index, {}});
        InputUnit unit;
        while (ReadInputUnit(input, s, &unit)) {
            if (IsWholeUnit(unit)) AddVobSubUnit(&output, s, unit.bytes, unit.startTime, unit.spare);
            else if (input->isPgs) NoteLostPicture(*input, unit, outcome);
            if (output.sub.size() >= SubWriteSize) writeOut();
        }
    }
    if (input->isPgs && !settings.paletteGiven)
        output.index.palette = input->pgs.blocks.palette;

    writeOut();
    FinishOutput(sub);
    WriteOutput(index, FormatVobSubIndex(output.index));
    FinishOutput(index);
}

// The options that would write this stream's index again from its ".sup".
IndexOptions StreamIndexOptions(const SubtitleInput& input, const InputStream& stream) {
    IndexOptions settings;
    if (IsUsableLanguage(stream.id)) settings.language = stream.id;
    if (input.index.hasPalette) settings.palette = input.index.palette;
    if (input.index.width > 0 && input.index.height > 0) {
        settings.width = input.index.width;
        settings.height = input.index.height;
    }
    return settings;
}

void VobSubStreamToSup(SubtitleInput* input, std::size_t s, OutputGate* gate, FileOutcome* outcome) {
    const InputStream& stream = input->streams[s];
    const OutputRequest request{input->outputBase, stream.outputBase, ".sup", OutputUse::Regenerated, {},
                                ForeignToDvdStream, false};
    OutputFile* output = CreateOutput(gate, request, outcome);
    if (output == nullptr) return;
    AnnounceOutput(*gate, input->path, output->path);
    std::vector<std::uint8_t> sup;
    sup.reserve(input->subSize);
    InputUnit unit;
    while (ReadInputUnit(input, s, &unit)) AppendSupBlock(&sup, unit);
    WriteOutput(output, sup);
    FinishOutput(output);
    // A ".sup" has no palette: the line gives it back to this program.
    std::printf("  index options: %s\n", IndexOptionsText(StreamIndexOptions(*input, stream)).c_str());
}

// A VobSub's streams each to a ".sup", as a disc's are with "-sup"; a
// ".sup", a PGS stream or a disc to one VobSub.
void ConvertInput(const OptionList& options, SubtitleInput* input, OutputGate* gate, FileOutcome* outcome) {
    const bool toSup = input->isVobSub && (input->kind != InputKind::DvdDisc || HasOption(&options, "sup") != 0);
    if (!toSup) {
        if (input->kind == InputKind::DvdSup)
            NoteOptionNotApplying(outcome, options, "sup", "\"" + input->path + "\", which is a DVD stream already");
        return InputToVobSub(options, input, gate, outcome);
    }
    // A VobSub becomes ".sup" files: what sets up an index is not used.
    for (const char* option : {"lang:", "palette:", "size:"})
        NoteOptionNotApplying(outcome, options, option, "\"" + input->path + "\", which becomes a .sup");
    for (std::size_t stream = 0; stream < input->streams.size(); ++stream)
        VobSubStreamToSup(input, stream, gate, outcome);
}

}  // namespace

FileOutcome ConvertVobSub(const OptionList& options, const char* fullPath, OutputGate* gate) {
    return HandleEachInput(options, fullPath, gate, ConvertInput);
}

}  // namespace ostrel
