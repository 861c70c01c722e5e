// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a sample ".sup" file for the demo (three subtitles), or with more
// arguments a longer one: "make_sample_sup film.sup 2000 full" writes 2000
// subtitles of full-frame pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/sample_stream.h"

int main(int argc, char** argv) {
    constexpr int SampleBlocks = 3;
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "Usage: make_sample_sup output.sup [blocks [full]]\n");
        return 2;
    }
    const int blocks = argc >= 3 ? std::atoi(argv[2]) : SampleBlocks;
    const bool fullFrame = argc == 4 && std::strcmp(argv[3], "full") == 0;
    if (blocks < 0 || !ostrel::WriteSampleStream(argv[1], blocks, fullFrame)) {
        std::fprintf(stderr, "make_sample_sup: cannot write \"%s\"\n", argv[1]);
        return 1;
    }
    return 0;
}
