// The options OstrelDecode and OstrelHTML take, as the driver checks them:
// the screens, "bitmap" and the frame rate ("fr:N", "pal", "ntsc").
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel {

// Empty when `value` is a frame rate the reading programs can count with (a
// number above 0 and at most MaxFrameRate, nothing after it), else why not.
std::string FrameRateValueProblem(const std::string& value);

std::vector<OptionSpec> ReaderOptions();

}  // namespace ostrel
