// SPDX-License-Identifier: GPL-3.0-or-later
// The line format of the evaluation tools' prose files: "{from}{to}text",
// frames at 25 per second, "|" between the lines of one subtitle. Read into
// any subtitle record with `lines`, `startTicks` and `durationTicks`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ostrel::tools {

constexpr std::uint32_t ProseFrameTicks = 3600;  // one frame at 25 frames per second

// False when the line does not begin with "{from}{to}" or ends before it starts.
template <typename Subtitle>
bool ParseProseLine(const std::string& line, Subtitle* subtitle) {
    unsigned from = 0;
    unsigned to = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "{%u}{%u}%n", &from, &to, &consumed) != 2 || to < from) return false;
    subtitle->startTicks = from * ProseFrameTicks;
    subtitle->durationTicks = (to - from) * ProseFrameTicks;
    subtitle->lines.clear();
    std::string rest = line.substr(static_cast<std::size_t>(consumed));
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
        subtitle->lines.push_back(rest.substr(0, bar));
    subtitle->lines.push_back(rest);
    return true;
}

}  // namespace ostrel::tools
