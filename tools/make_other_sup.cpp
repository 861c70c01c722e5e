// Writes a ".sup" file with the second renderer (see other_renderer.h) from
// an encoder source text: each "{from}{to}line|line" subtitle at 25 frames
// per second.
//   make_other_sup source.txt output.sup
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/other_renderer.h"

namespace {

constexpr std::uint32_t FrameTicks = 3600;  // one frame at 25 frames per second

bool ParseSubtitle(const std::string& line, ostrel::tools::OtherSubtitle* subtitle) {
    unsigned from = 0;
    unsigned to = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "{%u}{%u}%n", &from, &to, &consumed) != 2 || to < from) return false;
    subtitle->startTicks = from * FrameTicks;
    subtitle->durationTicks = (to - from) * FrameTicks;
    subtitle->lines.clear();
    std::string rest = line.substr(static_cast<std::size_t>(consumed));
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
        subtitle->lines.push_back(rest.substr(0, bar));
    subtitle->lines.push_back(rest);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: make_other_sup source.txt output.sup\n");
        return 2;
    }
    std::ifstream source(argv[1]);
    std::vector<ostrel::tools::OtherSubtitle> subtitles;
    for (std::string line; std::getline(source, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ostrel::tools::OtherSubtitle subtitle;
        if (ParseSubtitle(line, &subtitle)) subtitles.push_back(subtitle);
    }
    if (!ostrel::tools::WriteOtherSup(argv[2], subtitles, ostrel::tools::OtherRendering{})) {
        std::fprintf(stderr, "make_other_sup: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}
