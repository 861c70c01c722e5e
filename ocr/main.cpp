// prototype
#include <chrono>
#include <cstdio>
#include "ocr/picture_text.h"
#include "ocr/slant.h"
#include "supkit/data_file.h"
#include "supkit/subtitle_block.h"
using namespace ostrel;
int main(int argc, char** argv) {
    DataFile f; OpenDataFile(&f, argv[1], OfRead);
    auto engine = platform::CreateOcrEngine("eng");
    SubtitleBlock b; int n = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (ReadSubtitleBlock(&f, &b) == 1) {
        ++n;
        ocr::ColourHints hints; hints.alpha = b.headers[0].alpha;
        auto pic = ocr::DecodeIndexPicture(b.headers[0]);
        auto text = ocr::ReadPictureText(engine.get(), pic, hints);
        for (auto& l : text.lines) {
            std::printf("%d\t%.0f\t%s", n, l.slant, l.italic ? "I " : "  ");
            for (auto& w : l.words) std::printf("%s%s ", w.text.c_str(), w.doubtful ? "(?)" : "");
            std::printf("\n");
        }
        if (text.lines.empty()) std::printf("%d\t-\t(empty)\n", n);
    }
    auto t1 = std::chrono::steady_clock::now();
    std::fprintf(stderr, "%d pictures in %.2f s\n", n, std::chrono::duration<double>(t1 - t0).count());
}
