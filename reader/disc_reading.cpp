// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a disc's titles into streams of units, the disc opened once.
#include "reader/disc_reading.h"

#include <algorithm>

#include "reader/disc_input.h"
#include "reader/vobsub_reading.h"

namespace ostrel {
namespace {

// The extension a disc's output names carry, for the outputs to replace.
constexpr char DiscOutputExtension[] = ".dvd";

// Opened on first use and kept on the probe, so DiscParts and every OpenTitle call share one open
// disc; the outcome of the first caller gets the disc's own problems.
const platform::DvdOpenResult& OpenedDisc(InputProbe* probe, FileOutcome* outcome) {
    if (probe->disc == nullptr)
        probe->disc = std::make_unique<platform::DvdOpenResult>(OpenDisc(probe->path, outcome));
    return *probe->disc;
}

std::vector<InputPart> DiscParts(const OptionList& options, InputProbe* probe, FileOutcome* outcome) {
    probe->library = HasOption(&options, "r") != 0;
    // When the titles can be told without the disc, it is not opened here; the first OpenTitle
    // opens it.
    const platform::DvdOpenResult* opened = TitlesNeedNoDisc(options) ? nullptr : &OpenedDisc(probe, outcome);
    std::vector<InputPart> parts;
    // Each title number becomes one part, and a part of 0 stands for the main title.
    for (const int title : DiscTitlesToRead(options, opened, outcome)) parts.push_back({title});
    return parts;
}

// A title: its units kept as a VobSub's are, its palette and frame size in
// the index.
bool OpenTitle(InputProbe* probe, InputPart part, SubtitleInput* input, FileOutcome* outcome) {
    // Set before the read, so it holds even when the title is refused.
    input->isVobSub = true;
    DiscTitle title;
    if (!ReadDiscTitle(OpenedDisc(probe, outcome), part.title, probe->library, &title, outcome)) return false;
    input->title = title.units.title;
    input->outputBase = title.outputName + DiscOutputExtension;
    input->index.width = title.frameWidth;
    input->index.height = title.frameHeight;
    std::copy(title.palette.begin(), title.palette.end(), input->index.palette.begin());
    input->index.hasPalette = true;
    for (DvdUnitStream& stream : title.units.streams) {
        VobSubUnitStream units{stream.id, stream.number, {}};
        for (DvdTitleUnit& unit : stream.units) {
            // A unit's position is its first sector times the sector size, a byte offset within
            // the title's VOBs.
            const std::uint64_t position = std::uint64_t{unit.sector} * platform::DvdSectorSize;
            units.units.push_back({unit.startTime, 0, position, 0, std::move(unit.bytes)});
        }
        input->index.streams.push_back({stream.id, stream.number, {}});
        input->units.push_back(std::move(units));
        input->streams.push_back({stream.id, stream.number, "", {}});
    }
    NameStreams(input->outputBase, &input->streams, true);
    // One read cursor per stream, each starting at 0.
    input->nextUnit.assign(input->streams.size(), 0);
    input->nextSupPosition.assign(input->streams.size(), 0);
    return true;
}

}  // namespace

bool IsDiscInputProbe(const InputProbe& probe) { return platform::LooksLikeDvdDisc(probe.path); }

const InputReading DiscReading{DiscParts, OpenTitle, ReadGatheredUnit};

}  // namespace ostrel
