// The tests' DVD-Video disc: made once per test program by the script.
#include "support/dvd_fixture.h"

#include <cstdio>
#include <sstream>

#include "support/program_run.h"
#include "support/test_fonts.h"

namespace ostrel::fixture {
namespace {

namespace fs = std::filesystem;

struct DiscHolder {
    TempFolder temp;
    TestDisc disc;

    DiscHolder() {
        disc.folder = temp.path;
        disc.disc = temp.path / "DISC";
        disc.image = temp.path / "disc.iso";
        const std::string script = std::string(OSTREL_TEST_FIXTURES) + "/support/make_test_disc.sh";
        const ProgramRun run =
            RunProgram("bash", {script, temp.path.string(), TestFontFolder().string()}, temp.path);
        disc.log = run.standardOutput + run.standardError;
        disc.made = run.exitStatus == 0 && fs::exists(disc.image);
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
