// Helpers of the OstrelOCR tests: streams encoded from the prose sample with
// the real OstrelEncode or drawn by the second renderer, runs of the real
// OstrelOCR, and the SubRip entries it wrote.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "tools/other_renderer.h"
#include "tools/text_score.h"

namespace ostrel::ocrtest {

namespace fs = std::filesystem;

constexpr int FramesApart = 100;  // each subtitle starts 4 s after the last (25 fps)
constexpr int FramesShown = 75;

// The prose sample: one subtitle per line, lines of a subtitle split by "|".
inline std::vector<std::string> ProseSubtitles() {
    std::ifstream in(OSTREL_OCR_PROSE);
    std::vector<std::string> subtitles;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) subtitles.push_back(line);
    }
    return subtitles;
}

// An encoder source text of the prose: `head` first (settings), every
// `italicEvery`-th subtitle in italics when it is above 0.
inline std::string ProseSource(const std::string& head, int italicEvery = 0) {
    std::string text = head;
    const std::vector<std::string> subtitles = ProseSubtitles();
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        if (italicEvery > 0) text += (i % italicEvery == 1) ? "FontStyle=ITALIC\n" : "FontStyle=REGULAR\n";
        const int from = 25 + FramesApart * static_cast<int>(i);
        text += "{" + std::to_string(from) + "}{" + std::to_string(from + FramesShown) + "}" + subtitles[i] + "\n";
    }
    return text;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Encodes `source` as `name`.txt in `folder` with the real encoder.
inline fixture::ProgramRun EncodeSource(const fs::path& folder, const std::string& name, const std::string& source) {
    WriteText(folder / (name + ".txt"), source);
    return fixture::RunProgram(OSTREL_ENCODE_PROGRAM, {name + ".txt"}, folder);
}

// The prose drawn by the second renderer, one subtitle every 4 s.
inline std::vector<tools::OtherSubtitle> OtherProse() {
    std::vector<tools::OtherSubtitle> subtitles;
    const std::vector<std::string> prose = ProseSubtitles();
    for (std::size_t i = 0; i < prose.size(); ++i) {
        tools::OtherSubtitle subtitle;
        std::string rest = prose[i];
        for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
            subtitle.lines.push_back(rest.substr(0, bar));
        subtitle.lines.push_back(rest);
        subtitle.startTicks = static_cast<std::uint32_t>(90000 + 360000 * i);
        subtitle.durationTicks = 270000;
        subtitles.push_back(subtitle);
    }
    return subtitles;
}

inline fixture::ProgramRun RunOcr(const fs::path& folder, const std::vector<std::string>& arguments) {
    return fixture::RunProgram(OSTREL_OCR_PROGRAM, arguments, folder);
}

// One entry of a SubRip file as the tests look at it.
struct WrittenEntry {
    int number = 0;
    long long startMs = -1;
    long long endMs = -1;
    std::vector<std::string> lines;
};

inline long long StampMs(int h, int m, int s, int ms) { return ((h * 60LL + m) * 60 + s) * 1000 + ms; }

// The entries of SubRip text (CR LF line ends expected).
inline std::vector<WrittenEntry> WrittenEntries(const std::string& text) {
    std::vector<WrittenEntry> entries;
    std::istringstream in(text);
    std::string line;
    int state = 0;  // 0 number, 1 times, 2 text
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (state == 0 && !line.empty()) {
            entries.push_back({std::stoi(line), -1, -1, {}});
            state = 1;
        } else if (state == 1) {
            int a[8] = {};
            if (std::sscanf(line.c_str(), "%d:%d:%d,%d --> %d:%d:%d,%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5],
                            &a[6], &a[7]) == 8) {
                entries.back().startMs = StampMs(a[0], a[1], a[2], a[3]);
                entries.back().endMs = StampMs(a[4], a[5], a[6], a[7]);
            }
            state = 2;
        } else if (state == 2) {
            if (line.empty()) state = 0;
            else entries.back().lines.push_back(line);
        }
    }
    return entries;
}

}  // namespace ostrel::ocrtest
