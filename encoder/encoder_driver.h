// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's per-file handler: a check pass that measures every subtitle
// against the frame and logs what does not fit, then an encode pass that
// renders, codes and writes one ".sup" block per subtitle.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/output_gate.h"

namespace ostrel {

// The name the encoder's messages begin with.
inline constexpr char EncoderProgramName[] = "OstrelEncode";

// Largest sub-picture unit that DVD-Video players are sure to accept; a
// larger one is written with a warning.
constexpr std::uint32_t PlayerUnitLimit = 53220;

// Encodes the source text at `sourcePath` into a ".sup" and a ".log" beside
// it. Failed when a problem was reported and the file was not forced, or the
// encoding failed (the error flag); a source that cannot be opened, a bitmap
// that cannot be loaded or a ".sup" that cannot be written is a Problem, so
// that the other files still go on.
// The options OstrelEncode takes ("-p:" names a profile section, which the
// handler checks against the profile file; "-charset:" a code page).
std::vector<OptionSpec> EncoderOptions();

FileOutcome EncodeSourceFile(const OptionList& options, const char* sourcePath, OutputGate* gate);

}  // namespace ostrel
