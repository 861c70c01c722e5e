// SPDX-License-Identifier: GPL-3.0-or-later
// The video file tests' streams and ffprobe's readings.
#include "support/video_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/sup_fixture.h"
#include "support/vobsub_fixture.h"
#include "tools/pgs_fixture.h"

namespace ostrel::fixture {
namespace {

// Times here are in 90 kHz ticks, so 1000 ms becomes 90000 ticks.
constexpr std::uint32_t TicksPerMs = 90;
// 176 * 1024 = 180224 ticks, which is about 2.002 s at 90000 ticks per second.
constexpr std::uint16_t TwoSeconds = 176;  // a hide delay word: 176 * 1024 ticks
constexpr int FrameWidth = 720;
constexpr int FrameHeight = 576;

// This copies the index text line by line, dropping each line that starts with "palette:" (rfind
// at position 0 is a prefix test). Every kept line ends in "\n", even if the input's last line had
// none.
std::string WithoutPaletteLine(const std::string& index) {
    std::istringstream in(index);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("palette:", 0) != 0) out += line + "\n";
    return out;
}

// One epoch-start display set. The 64x24 framed box sits at (328, 500), so its centre column, 328
// + 32 = 360, is the middle of the 720-wide frame. Its window covers exactly the box, and grey
// entries 1 and 2 are defined for it. `number` becomes the composition number.
PgsFixtureSet BoxSet(std::uint32_t pts, std::uint16_t number) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = FrameWidth;
    set.composition.height = FrameHeight;
    set.composition.frameRate = 0x10;
    set.composition.number = number;
    set.composition.state = PgsEpochStart;
    const PgsFixtureObject box{1, 64, 24, FramedPixels(64, 24, 1, 2), 1};
    set.composition.objects = {Placed(1, 328, 500)};
    set.windows = {PgsWindow{0, 328, 500, 64, 24}};
    set.palette = {GreyEntry(1, 235, 255), GreyEntry(2, 16, 255)};
    set.objects = {box};
    return set;
}

}  // namespace

void WriteVobSubFixture(const std::filesystem::path& folder, const std::string& stem, const std::string& id,
                        bool palette) {
    std::vector<FixtureUnit> units;
    // Each fixture time becomes one unit of stream 0, the first id. The block is built by the
    // ".sup" builder, and UnitOfBlock strips its 10-byte head, because BuildVobSub takes the start
    // time separately.
    for (const long long ms : FixtureTimesMs) {
        const auto ticks = static_cast<std::uint32_t>(ms * TicksPerMs);
        units.push_back({0, ticks, UnitOfBlock(BuildSupBlock(ShowHideBlock(ticks, 0x3210, 0xFFF0, 100, 163, 500, 523,
                                                                           TwoSeconds)))});
    }
    const FixtureVobSub vobsub = BuildVobSub({id}, units);
    // With `palette` false, the index has no palette line at all. The ".sub" is the same in both
    // cases.
    const std::string index = palette ? vobsub.index : WithoutPaletteLine(vobsub.index);
    WriteFileBytes(folder / (stem + ".idx"), Bytes(index.begin(), index.end()));
    WriteFileBytes(folder / (stem + ".sub"), vobsub.sub);
}

void WritePgsFixture(const std::filesystem::path& folder, const std::string& stem) {
    std::vector<PgsFixtureSet> sets;
    // Composition numbers count up across both kinds of set: 0 and 1 for the first time, 2 and 3
    // for the next, and so on.
    std::uint16_t number = 0;
    for (const long long ms : FixtureTimesMs) {
        const auto ticks = static_cast<std::uint32_t>(ms * TicksPerMs);
        sets.push_back(BoxSet(ticks, number++));
        // Each box is cleared 2000 ms after it appears. For 1000 ms, the show is at 90000 ticks
        // and the clear at 270000.
        sets.push_back(ClearingSet(ticks + 2000 * TicksPerMs, FrameWidth, FrameHeight));
        sets.back().composition.number = number++;
    }
    WriteFileBytes(folder / (stem + ".sup"), BuildPgs(sets));
}

void RunTool(const std::string& tool, const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    const ProgramRun run = RunProgram(tool, arguments, folder);
    // An ASSERT in a void helper returns only from RunTool. The calling test goes on after a
    // failure unless it checks HasFatalFailure.
    ASSERT_EQ(run.exitStatus, 0) << tool << ": " << run.standardOutput << run.standardError;
}

std::vector<ProbedPacket> ProbedPackets(const std::filesystem::path& file, int stream) {
    // csv=p=0 makes ffprobe print one bare "pts_time,size,pos" line per packet, with no section
    // name.
    const ProgramRun run = RunProgram("ffprobe",
                                      {"-v", "error", "-select_streams", std::to_string(stream), "-show_entries",
                                       "packet=pts_time,size,pos", "-of", "csv=p=0", file.string()},
                                      file.parent_path());
    std::vector<ProbedPacket> packets;
    std::istringstream in(run.standardOutput);
    for (std::string line; std::getline(in, line);) {
        // pts_time,size,pos
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
        // Lines with fewer than three fields, such as blank ones, are skipped.
        if (fields.size() < 3) continue;
        // A time of "1.000000" gives ptsMs 1000. Text that strtod or strtoll cannot read gives 0,
        // for position as well.
        packets.push_back({std::llround(std::strtod(fields[0].c_str(), nullptr) * 1000),
                           std::strtoll(fields[1].c_str(), nullptr, 10), std::strtoll(fields[2].c_str(), nullptr, 10)});
    }
    return packets;
}

long long ProbedStartMs(const std::filesystem::path& file) {
    const ProgramRun run = RunProgram(
        "ffprobe", {"-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0", file.string()},
        file.parent_path());
    const char* text = run.standardOutput.c_str();
    char* end = nullptr;
    // The end pointer tells "no number" apart from a real start time of 0.
    const double seconds = std::strtod(text, &end);
    // For example, "1.400000" gives 1400.
    return end == text ? 0 : std::llround(seconds * 1000);  // "N/A": none
}

}  // namespace ostrel::fixture
