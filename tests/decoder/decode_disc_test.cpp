// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode on a DVD-Video disc made by the real authoring tools: one
// text per stream of each title read, named after the disc, its frames those
// of the SubRip spumux drew, and the same lines as for the VobSub that
// OstrelVobSub writes of the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/dvd_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr double FramesPerMs = 25.0 / 1000;  // the disc is PAL
constexpr long FirstVobMs = 4000;             // title 1's second VOB starts its clock anew, 4 s in

ProgramRun Decode(const std::vector<std::string>& arguments, const fs::path& folder) {
    return RunProgram(fixture::DecodeProgram, arguments, folder);
}

// The "{from}{to}" frames of each line of a text.
std::vector<std::pair<long, long>> Frames(const std::string& text) {
    std::vector<std::pair<long, long>> frames;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "{%ld}{%ld}", &from, &to) == 2) frames.push_back({from, to});
    }
    return frames;
}

std::vector<SubRipCue> Cues(const std::string& first, const std::string& second = "") {
    std::vector<SubRipCue> cues = TestDiscCues(first);
    if (!second.empty())
        for (const SubRipCue& cue : TestDiscCues(second)) cues.push_back({cue.startMs + FirstVobMs, cue.endMs + FirstVobMs});
    return cues;
}

// The text without its first line, which names the input.
std::string AfterFirstLine(const std::string& text) { return text.substr(std::min(text.find('\n'), text.size())); }

TEST(DecodeDisc, OneTextPerStreamAtTheFramesOfTheSubRip) {
    ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log;
    TempFolder folder;
    const ProgramRun run = Decode({"-title:all", SharedTestDisc().disc.string()}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const struct {
        const char* file;
        std::vector<SubRipCue> cues;
    } cases[] = {
        {"DISC.en.txt", Cues("t1a.en.srt", "t1b.en.srt")},
        {"DISC.de.txt", Cues("t1a.de.srt", "t1b.de.srt")},
        {"DISC.t02.en.txt", Cues("t2.en.srt")},
        {"DISC.t02.de.txt", Cues("t2.de.srt")},
        {"DISC.t03.fr.txt", Cues("t3.wide.srt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = ReadFileText(folder.path / c.file);
        EXPECT_EQ(text.rfind(";DISC\r\n", 0), 0u) << text;
        const std::vector<std::pair<long, long>> frames = Frames(text);
        ASSERT_EQ(frames.size(), c.cues.size()) << text;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].first, std::lround(c.cues[i].startMs * FramesPerMs)) << i;
            EXPECT_NEAR(frames[i].second, c.cues[i].endMs * FramesPerMs, 1.0) << i;
        }
    }

    // The VobSub written of the disc decodes to the same lines.
    TempFolder vobsub;
    ASSERT_EQ(RunProgram(fixture::VobSubProgram, {SharedTestDisc().disc.string()}, vobsub.path).exitStatus, 0);
    ASSERT_EQ(Decode({"DISC.idx"}, vobsub.path).exitStatus, 0);
    for (const char* file : {"DISC.en.txt", "DISC.de.txt"})
        EXPECT_EQ(AfterFirstLine(ReadFileText(vobsub.path / file)), AfterFirstLine(ReadFileText(folder.path / file)))
            << file;
}

}  // namespace
}  // namespace ostrel
