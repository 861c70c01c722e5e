// SPDX-License-Identifier: GPL-3.0-or-later
// The 90 kHz clock that disc navigation times and sub-picture time stamps
// count in, for the layers that read and write them.
#pragma once

#include <cstdint>

namespace ostrel::platform {

constexpr std::int32_t TicksPerSecond = 90000;

}  // namespace ostrel::platform
