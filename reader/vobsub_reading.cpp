// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a VobSub index and its ".sub" into streams of units.
#include "reader/vobsub_reading.h"

#include "frontend/path_text.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_packs.h"

namespace ostrel {
namespace {

// The ".sub" beside the index: the same name with ".sub" (or ".SUB").
std::string FindSubPath(const std::string& indexPath) {
    // Tries ".sub" and then ".SUB", taking the first one that opens.
    for (const char* extension : {".sub", ".SUB"}) {
        std::string path = indexPath;
        ChangeExtension(&path, extension);
        // The check that the name changed keeps an index already named ".sub" from being taken as
        // its own ".sub".
        if (path != indexPath && platform::CanOpenForReading(path.c_str())) return path;
    }
    std::string path = indexPath;
    // When neither opens, the ".sub" name is still returned, so the open failure can name it.
    ChangeExtension(&path, ".sub");
    return path;
}

void NoteVobSubProblems(const SubtitleInput& input, const std::vector<LocatedProblem>& problems,
                        FileOutcome* outcome) {
    for (const LocatedProblem& problem : problems) {
        // Offset problems come from the ".sub"; all others are lines of the index.
        if (problem.place == LocatedProblem::Place::Offset)
            NoteProblem(outcome, problem.text + " in \"" + input.subPath + "\"");
        else
            NoteProblem(outcome, problem.text + " in line " + std::to_string(problem.lineNumber) + " of \"" +
                                     input.path + "\"");
    }
}

// An input that holds nothing to write where subtitles were promised.
void NoteFailure(FileOutcome* outcome, const std::string& problem) {
    NoteProblem(outcome, problem);
    if (outcome != nullptr) outcome->status = FileStatus::Failed;
}

// Leaves out the streams without units, each a failure; false when none is left.
bool KeepStreamsWithUnits(SubtitleInput* input, FileOutcome* outcome) {
    // `streams` and `units` are parallel by index; both are rebuilt together so they stay aligned.
    std::vector<InputStream> streams;
    std::vector<VobSubUnitStream> units;
    for (std::size_t s = 0; s < input->streams.size(); ++s) {
        const InputStream& stream = input->streams[s];
        if (input->units[s].units.empty()) {
            NoteFailure(outcome, "\"" + input->path + "\" stream " + stream.id + " (index " +
                                     std::to_string(stream.index) + ") holds no subtitles");
            continue;
        }
        streams.push_back(stream);
        units.push_back(std::move(input->units[s]));
    }
    input->streams = std::move(streams);
    input->units = std::move(units);
    return !input->streams.empty();
}

bool OpenVobSub(InputProbe* probe, InputPart /*part*/, SubtitleInput* input, FileOutcome* outcome) {
    input->isVobSub = true;
    std::vector<std::uint8_t> text;
    // Reads the index, parses it, finds and reads the ".sub", then gathers units; problems are
    // noted as they accumulate.
    if (!ReadProbedFile(probe, &text)) {
        NoteFileProblem(outcome, "cannot read", input->path);
        return false;
    }
    std::vector<LocatedProblem> problems;
    ParseVobSubIndex({reinterpret_cast<const char*>(text.data()), text.size()}, &input->index, &problems);

    input->subPath = FindSubPath(input->path);
    std::vector<std::uint8_t> sub;
    if (!platform::ReadWholeFile(input->subPath, &sub).ok) {
        // The index's problems are still reported when the ".sub" cannot be read.
        NoteVobSubProblems(*input, problems, outcome);
        NoteProblem(outcome, "cannot open \"" + input->subPath + "\", the .sub of \"" + input->path + "\"");
        return false;
    }
    // The ".sub" problems are added to the same list as the index's, and both are noted together.
    input->units = GatherVobSubStreams(input->index, sub, &problems);
    input->subSize = sub.size();
    NoteVobSubProblems(*input, problems, outcome);
    if (input->index.streams.empty()) {
        NoteFailure(outcome, "\"" + input->path + "\" holds no subtitle stream");
        return false;
    }
    for (const VobSubIndexStream& stream : input->index.streams)
        input->streams.push_back({stream.id, stream.index, "", {}});
    // Named among all the index's streams, so that a stream's outputs keep
    // their names whichever others hold units.
    NameStreams(input->path, &input->streams);
    // Runs after naming, so the per-stream counters below match only the kept streams.
    if (!KeepStreamsWithUnits(input, outcome)) return false;
    input->nextUnit.assign(input->streams.size(), 0);
    input->nextSupPosition.assign(input->streams.size(), 0);
    return true;
}

}  // namespace

bool IsVobSubIndexProbe(const InputProbe& probe) { return probe.content == FileKind::VobSubIndex; }

const InputReading VobSubReading{nullptr, OpenVobSub, ReadGatheredUnit};

bool ReadGatheredUnit(SubtitleInput* input, std::size_t stream, InputUnit* unit, SubtitleBlock* block) {
    // A stream out of range, or one read to its end, gives false.
    if (stream >= input->units.size() || input->nextUnit[stream] >= input->units[stream].units.size()) return false;
    // Advances the stream's cursor; the unit stays in `units`, and its bytes are copied out.
    const VobSubStreamUnit& read = input->units[stream].units[input->nextUnit[stream]++];
    unit->startTime = read.startTime;
    unit->spare = read.spare;
    unit->filePosition = read.filePosition;
    unit->supPosition = input->nextSupPosition[stream];
    unit->bytes = read.bytes;
    unit->truncated = false;
    // supPosition runs as if the units were written one after another as blocks: the first at 0,
    // the next at BlockHeadSize plus the first unit's size.
    input->nextSupPosition[stream] += BlockHeadSize + static_cast<std::uint32_t>(read.bytes.size());
    // The block is optional; without one only `unit` is filled.
    if (block != nullptr) {
        block->startTime = unit->startTime;
        block->spare = unit->spare;
        ParseSubPictureUnit(unit->bytes, block);
    }
    return true;
}

}  // namespace ostrel
