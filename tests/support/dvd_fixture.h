// SPDX-License-Identifier: GPL-3.0-or-later
// The small DVD-Video disc the disc tests read, made at test time with the
// real authoring tools by make_test_disc.sh (see there for what it holds),
// and the SubRip cues each of its sub-picture streams was drawn from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::fixture {

struct TestDisc {
    bool made = false;               // false when a tool failed; `log` says why
    std::string log;
    std::filesystem::path folder;    // holds DISC/, disc.iso and the .srt files
    std::filesystem::path disc;      // folder/DISC, the folder above VIDEO_TS
    std::filesystem::path image;     // folder/disc.iso
};

// The disc, made on first use in a folder of the system's temporary folder
// that is kept for later test programs (named after the script's text, so a
// changed script makes a new disc). Tests that damage a disc work on a copy
// (CopyTestDisc).
const TestDisc& SharedTestDisc();

// Copies the shared disc's DISC folder to `target` (which must not exist).
void CopyTestDisc(const std::filesystem::path& target);

// Damages VIDEO_TS.IFO and its backup in `disc` (a copy) the way that makes
// the disc library free memory twice: the first-play program chain's
// command table says it holds more commands than the file has bytes left.
void OverrunFirstPlayCommands(const std::filesystem::path& disc);

// One cue of a SubRip file, in milliseconds.
struct SubRipCue {
    long startMs = 0;
    long endMs = 0;
};

// The cues of the SubRip file `name` beside the shared disc ("t1a.en.srt").
std::vector<SubRipCue> TestDiscCues(const std::string& name);

}  // namespace ostrel::fixture
