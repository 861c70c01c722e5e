// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' DVD-Video disc: made once by the script, shared by the test programs.
#include "support/dvd_fixture.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>

#include "support/program_run.h"
#include "support/test_fonts.h"
#include "support/test_paths.h"

namespace ostrel::fixture {
namespace {

namespace fs = std::filesystem;

// The disc lies in a folder of the system's temporary folder named after
// the script's text, so that the test programs (one process per test under
// CTest) make it once: each makes it in a folder of its own, then renames
// that into place; whoever comes second takes the one already there.
struct DiscHolder {
    TestDisc disc;

    DiscHolder() {
        const std::string script = std::string(fixture::TestSources) + "/support/make_test_disc.sh";
        const fs::path shared =
            fs::temp_directory_path() / ("ostrel_test_disc_" + std::to_string(std::hash<std::string>{}(ReadFileText(script))));
        std::error_code ignored;
        if (!fs::exists(shared / "disc.iso", ignored)) Make(script, shared);
        disc.folder = shared;
        disc.disc = shared / "DISC";
        disc.image = shared / "disc.iso";
        disc.made = fs::exists(disc.image, ignored) && fs::exists(disc.disc / "VIDEO_TS" / "VTS_02_1.VOB", ignored);
    }

    void Make(const std::string& script, const fs::path& shared) {
        TempFolder building;
        const fs::path out = building.path / "disc";
        const ProgramRun run = RunProgram("bash", {script, out.string(), TestFontFolder().string()}, building.path);
        disc.log = run.standardOutput + run.standardError;
        if (run.exitStatus != 0) return;
        std::error_code taken;
        fs::rename(out, shared, taken);  // fails when another test program was first: its disc is the same
    }
};

long CueMilliseconds(int hours, int minutes, int seconds, int milliseconds) {
    return ((hours * 60L + minutes) * 60L + seconds) * 1000L + milliseconds;
}

}  // namespace

const TestDisc& SharedTestDisc() {
    static const DiscHolder holder;
    return holder.disc;
}

void CopyTestDisc(const fs::path& target) {
    fs::copy(SharedTestDisc().disc, target, fs::copy_options::recursive);
}

void OverrunFirstPlayCommands(const fs::path& disc) {
    constexpr std::size_t FirstPlayPointer = 0x84;    // the first-play chain's byte in VIDEO_TS.IFO
    constexpr std::size_t CommandTablePointer = 0xE4;  // a chain's command table, from the chain's start
    constexpr std::uint16_t Commands = 1000;           // 8 bytes each: past the end of a small IFO
    const auto bigEndian = [](const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
        std::size_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes.at(at + i);
        return value;
    };
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        const fs::path file = disc / "VIDEO_TS" / name;
        std::vector<std::uint8_t> bytes = ReadFileBytes(file);
        const std::size_t chain = bigEndian(bytes, FirstPlayPointer, 4);
        const std::size_t table = chain + bigEndian(bytes, chain + CommandTablePointer, 2);
        const std::size_t lastByte = std::size_t{Commands} * 8 + 7;
        bytes.at(table) = Commands >> 8;  // commands before the chain plays
        bytes.at(table + 1) = Commands & 0xFF;
        bytes.at(table + 6) = static_cast<std::uint8_t>(lastByte >> 8);
        bytes.at(table + 7) = static_cast<std::uint8_t>(lastByte & 0xFF);
        WriteFileBytes(file, bytes);
    }
}

std::vector<SubRipCue> TestDiscCues(const std::string& name) {
    std::istringstream text(ReadFileText(SharedTestDisc().folder / name));
    std::vector<SubRipCue> cues;
    std::string line;
    while (std::getline(text, line)) {
        int h1, m1, s1, ms1, h2, m2, s2, ms2;
        if (std::sscanf(line.c_str(), "%d:%d:%d,%d --> %d:%d:%d,%d", &h1, &m1, &s1, &ms1, &h2, &m2, &s2, &ms2) == 8)
            cues.push_back({CueMilliseconds(h1, m1, s1, ms1), CueMilliseconds(h2, m2, s2, ms2)});
    }
    return cues;
}

}  // namespace ostrel::fixture
