// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a ".sup" file with the second renderer (see other_renderer.h) from
// an encoder source text: each "{from}{to}line|line" subtitle at 25 frames
// per second.
//   make_other_sup source.txt output.sup
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/other_renderer.h"
#include "tools/prose_line.h"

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
        if (ostrel::tools::ParseProseLine(line, &subtitle)) subtitles.push_back(subtitle);
    }
    if (!ostrel::tools::WriteOtherSup(argv[2], subtitles, ostrel::tools::OtherRendering{})) {
        std::fprintf(stderr, "make_other_sup: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}
