// The tests' DVD-Video disc: made once by the script, shared by the test programs.
#include "support/dvd_fixture.h"

#include <cstdio>
#include <functional>
#include <sstream>

#include "support/program_run.h"
#include "support/test_fonts.h"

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
        const std::string script = std::string(OSTREL_TEST_FIXTURES) + "/support/make_test_disc.sh";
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
