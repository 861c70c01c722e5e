// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub's module: ".sup" to VobSub and VobSub to ".sup", unit by
// unit; a PGS stream's pictures made into units on the way.
#include "vobsub/vobsub_convert.h"

#include <cstdio>
#include <span>
#include <vector>

#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "platform/file_system.h"
#include "reader/each_stream.h"
#include "reader/subtitle_input.h"
#include "supkit/vobsub_units.h"
#include "vobsub/vobsub_options.h"

namespace ostrel {

namespace {

constexpr char DvdSupExtension[] = ".dvd.sup";
constexpr const char* IndexCompanions[] = {".sub"};

// Writes the files together; a failure names the first of them and the system's reason.
void WriteOutputs(std::span<const platform::WholeFile> files, FileOutcome* outcome) {
    const platform::IoStatus written = platform::ReplaceFilesTogether(files);
    if (!written.ok) NoteProblem(outcome, "cannot write \"" + files.front().path + "\": " + written.reason);
}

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
void PgsToDvdSup(const OptionList& options, SubtitleInput* input, FileOutcome* outcome) {
    const OutputRequest request{input->outputBase, input->streams.front().outputBase, DvdSupExtension,
                                OutputUse::Regenerated, {}};
    const std::string supPath = OutputPath(options, request, outcome);
    std::printf("%s --> %s\n", input->path.c_str(), supPath.c_str());
    if (WouldReplaceInput(*input, supPath)) return NoteFileProblem(outcome, "will not replace its own input", supPath);
    std::vector<std::uint8_t> sup;
    InputUnit unit;
    while (ReadInputUnit(input, 0, &unit)) {
        if (IsWholeUnit(unit)) AppendSupBlock(&sup, unit);
        else NoteLostPicture(*input, unit, outcome);
    }
    const platform::WholeFile files[] = {{supPath, sup}};
    WriteOutputs(files, outcome);
}

// One VobSub of all the input's streams: a ".sup"'s one stream under the
// language of "-lang:", a disc's streams under their own ids.
void InputToVobSub(const OptionList& options, SubtitleInput* input, FileOutcome* outcome) {
    IndexOptions settings;
    std::string problem;
    if (!InputIndexOptions(options, *input, &settings, &problem)) return NoteProblem(outcome, problem);
    // A PGS stream's pictures are scaled to the index's frame.
    input->pgs.choice.dvd = DvdFrame{settings.width, settings.height};
    if (input->isPgs && HasOption(&options, "sup")) return PgsToDvdSup(options, input, outcome);
    const OutputRequest request{input->outputBase, input->outputBase, ".idx", OutputUse::HandEdited, IndexCompanions};
    const std::string indexPath = OutputPath(options, request, outcome);
    std::string subPath = indexPath;
    ChangeExtension(&subPath, ".sub");
    std::printf("%s --> %s\n", input->path.c_str(), indexPath.c_str());
    if (WouldReplaceInput(*input, indexPath) || WouldReplaceInput(*input, subPath))
        return NoteFileProblem(outcome, "will not replace its own input", input->path);

    VobSubOutput output;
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
        }
    }
    if (HeldNoBlock(*input)) return;  // not a ".sup" at all: nothing to write
    if (input->isPgs && !settings.paletteGiven) output.index.palette = input->pgs.blocks.palette;

    const std::string indexText = FormatVobSubIndex(output.index);
    // The ".sub" first: the index names it.
    const platform::WholeFile files[] = {
        {subPath, output.sub},
        {indexPath, {reinterpret_cast<const std::uint8_t*>(indexText.data()), indexText.size()}}};
    WriteOutputs(files, outcome);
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

void VobSubStreamToSup(const OptionList& options, SubtitleInput* input, std::size_t s, FileOutcome* outcome) {
    const InputStream& stream = input->streams[s];
    const std::string supPath =
        OutputPath(options, {input->outputBase, stream.outputBase, ".sup", OutputUse::Regenerated, {}}, outcome);
    std::printf("%s --> %s\n", input->path.c_str(), supPath.c_str());
    if (WouldReplaceInput(*input, supPath)) return NoteFileProblem(outcome, "will not replace its own input", supPath);
    std::vector<std::uint8_t> sup;
    sup.reserve(input->subSize);
    InputUnit unit;
    while (ReadInputUnit(input, s, &unit)) AppendSupBlock(&sup, unit);
    const platform::WholeFile file{supPath, sup};
    WriteOutputs({&file, 1}, outcome);
    // A ".sup" has no palette: the line gives it back to this program.
    std::printf("  index options: %s\n", IndexOptionsText(StreamIndexOptions(*input, stream)).c_str());
}

// A VobSub's streams each to a ".sup", as a disc's are with "-sup"; a
// ".sup", a PGS stream or a disc to one VobSub.
void ConvertInput(const OptionList& options, SubtitleInput* input, FileOutcome* outcome) {
    const bool toSup = input->isVobSub && (!input->isDisc || HasOption(&options, "sup") != 0);
    if (!toSup) return InputToVobSub(options, input, outcome);
    for (std::size_t stream = 0; stream < input->streams.size(); ++stream)
        VobSubStreamToSup(options, input, stream, outcome);
}

}  // namespace

FileOutcome ConvertVobSub(const OptionList& options, const char* fullPath, const char* /*fileName*/) {
    return HandleEachInput(options, fullPath, ConvertInput);
}

}  // namespace ostrel
