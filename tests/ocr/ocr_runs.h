// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the OstrelOCR tests: streams encoded from the prose samples
// with the real OstrelEncode or drawn by the second renderer, runs of the
// real OstrelOCR, the SubRip entries it wrote, and the engine's language
// data folder, which the tests name: English alone unless a test says more.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/language_data.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/test_fonts.h"
#include "support/test_paths.h"
#include "tools/other_renderer.h"
#include "tools/text_score.h"

namespace ostrel::ocrtest {

namespace fs = std::filesystem;

constexpr int FramesApart = 100;  // each subtitle starts 4 s after the last (25 fps)
constexpr int FramesShown = 75;

using fixture::LanguageDataScope;

// Every test of the OCR test program starts with English data alone, so
// that what the machine has installed does not take part; it needs the
// English data and the fonts the tests draw with.
class EnglishDataOnly : public ::testing::Environment {
public:
    void SetUp() override {
        scope_ = std::make_unique<LanguageDataScope>(std::vector<std::string>{"eng"});
        OSTREL_REQUIRE(scope_->MissingPackage());
        OSTREL_REQUIRE(fixture::MissingFontPackage());
    }
    void TearDown() override { scope_.reset(); }

private:
    std::unique_ptr<LanguageDataScope> scope_;
};
inline ::testing::Environment* const EnglishDataEnvironment =
    ::testing::AddGlobalTestEnvironment(new EnglishDataOnly);

// The second renderer's rendering, in DejaVu Serif from the tests' font folder.
inline tools::OtherRendering TestOtherRendering() {
    tools::OtherRendering rendering;
    rendering.fontPath = (fixture::TestFontFolder() / "DejaVuSerif.ttf").string();
    return rendering;
}

// How many subtitles of each prose sample the tests read. Under the
// sanitizers every picture costs many times its optimised time, and the
// tables read the first ten: they hold every kind of picture the tests make
// of them (upright, italic, whole italic lines and words in italics, one and
// two lines, at the top) and take the same code paths. The optimised build
// reads all of them.
#ifdef OSTREL_TEST_UNDER_SANITIZER
constexpr std::size_t ProseSubtitleCount = 10;
#else
constexpr std::size_t ProseSubtitleCount = SIZE_MAX;
#endif
constexpr bool ReadsProseSample = ProseSubtitleCount != SIZE_MAX;

// The cases of a table that differ only in their face, size or language:
// they take the same code paths, so under the sanitizers the first is
// read, and the optimised build, which measures the error rates, reads
// them all.
template <typename Case>
std::vector<Case> SampledCases(std::vector<Case> cases) {
    if (ReadsProseSample && cases.size() > 1) cases.resize(1);
    return cases;
}

// The most errors an error rate allows in the characters of a reading. The
// sample read under the sanitizers holds a few hundred characters, where one
// error in a thousand would allow none: there the count is rounded up.
inline double AllowedErrors(const score::ErrorTally& tally, double rate) {
    const double allowed = rate * static_cast<double>(tally.characters);
    return ReadsProseSample ? std::ceil(allowed) : allowed;
}

// The prose samples: one subtitle per line, lines of a subtitle split by
// "|"; prose.txt in English, prose_fra.txt and prose_deu.txt in French and
// German. At most ProseSubtitleCount of them.
inline std::vector<std::string> ProseSubtitles(const std::string& file = "prose.txt") {
    std::ifstream in(fs::path(fixture::OcrProse).parent_path() / file);
    std::vector<std::string> subtitles;
    for (std::string line; subtitles.size() < ProseSubtitleCount && std::getline(in, line);) {
        if (!line.empty()) subtitles.push_back(line);
    }
    return subtitles;
}

// An encoder source text of the prose of `file`: `head` first (settings),
// every `italicEvery`-th subtitle in italics when it is above 0.
inline std::string ProseSource(const std::string& head, int italicEvery = 0, const std::string& file = "prose.txt") {
    std::string text = head;
    const std::vector<std::string> subtitles = ProseSubtitles(file);
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        if (italicEvery > 0) text += (i % italicEvery == 1) ? "FontStyle=ITALIC\n" : "FontStyle=REGULAR\n";
        const int from = 25 + FramesApart * static_cast<int>(i);
        text += "{" + std::to_string(from) + "}{" + std::to_string(from + FramesShown) + "}" + subtitles[i] + "\n";
    }
    return text;
}

// "00:00:05,000" for 5000 ms.
inline std::string SubRipTime(long long ms) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

// The word in <i>...</i>, the stops after it left outside ("<i>never</i>.").
inline std::string ItalicWord(const std::string& word) {
    const std::size_t end = word.find_last_not_of(".,!?;:");
    if (end == std::string::npos) return word;
    return "<i>" + word.substr(0, end + 1) + "</i>" + word.substr(end + 1);
}

// The words of a line of prose.
inline std::vector<std::string> WordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The prose as SubRip, one subtitle every 4 s, shown 3 s. With
// `mixedItalics`, italics by turns: none, the third word of the first line,
// the second to fourth words of the last line, the whole first line.
inline std::string ProseSubRip(bool mixedItalics, const std::string& file = "prose.txt") {
    std::string text;
    const std::vector<std::string> subtitles = ProseSubtitles(file);
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        const long long start = 1000 + 4000 * static_cast<long long>(i);
        text += std::to_string(i + 1) + "\n" + SubRipTime(start) + " --> " + SubRipTime(start + 3000) + "\n";
        std::vector<std::string> lines;
        std::string rest = subtitles[i];
        for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
            lines.push_back(rest.substr(0, bar));
        lines.push_back(rest);
        const std::size_t kind = mixedItalics ? (i + 1) % 4 : 0;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            std::vector<std::string> words = WordsOf(lines[l]);
            if (kind == 3 && l == 0) {
                text += "<i>" + lines[l] + "</i>\n";
                continue;
            }
            if (kind == 1 && l == 0) {
                std::string& word = words[std::min<std::size_t>(2, words.size() - 1)];
                word = ItalicWord(word);
            }
            if (kind == 2 && l + 1 == lines.size() && words.size() >= 4) {
                words[1] = "<i>" + words[1];
                words[3] = ItalicWord(words[3]);
                words[3].erase(0, 3);
            }
            for (std::size_t k = 0; k < words.size(); ++k) text += (k > 0 ? " " : "") + words[k];
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Encodes `source` as `name`.txt in `folder` with the real encoder.
inline fixture::ProgramRun EncodeSource(const fs::path& folder, const std::string& name, const std::string& source) {
    WriteText(folder / (name + ".txt"), source);
    return fixture::RunProgram(fixture::EncodeProgram, {name + ".txt"}, folder);
}

// The prose drawn by the second renderer, one subtitle every 4 s.
inline std::vector<tools::OtherSubtitle> OtherProse() {
    std::vector<tools::OtherSubtitle> subtitles;
    const std::vector<std::string> prose = ProseSubtitles("prose.txt");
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
    return fixture::RunProgram(fixture::OcrProgram, arguments, folder);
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
