// SPDX-License-Identifier: GPL-3.0-or-later
// The options OstrelDecode and OstrelHTML take, as the driver checks them:
// the screens, "bitmap", the frame rate ("fr:N", "pal", "ntsc") and the
// options of disc inputs that every reading program takes.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel {

// Empty when `value` is a frame rate the reading programs can count with (a
// number above 0 and at most MaxFrameRate, nothing after it), else why not.
std::string FrameRateValueProblem(const std::string& value);

std::vector<OptionSpec> ReaderOptions();

// The options of disc inputs and video files: "title:N" or "title:all",
// "list", and "track:N", a comma list or "track:all".
std::vector<OptionSpec> DiscOptions();

}  // namespace ostrel
