// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a Blu-ray PGS ".sup" of 1080p subtitles from an encoder source
// text (each "{from}{to}line|line" subtitle at 25 frames per second), drawn
// as the tests draw them (tools/pgs_text.h): antialiased white text with a
// dark edge in the face asked for, from the system's fonts. With a folder,
// also writes each subtitle's picture as it shows over a black frame
// (binary PPM), for reading with another engine.
//   make_pgs_sup source.txt output.sup "DejaVu Sans" [weight] [folder]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/pgs_text.h"
#include "tools/prose_line.h"

namespace {

constexpr int FrameHeight = 1080;

// The object as it shows over black: each pixel its colour times its alpha.
bool WriteShownPicture(const std::string& path, const ostrel::fixture::PgsFixtureObject& object) {
    std::array<ostrel::PgsColour, ostrel::PgsPaletteSize> colours{};
    for (const ostrel::PgsPaletteEntry& entry : ostrel::fixture::PgsTextPalette())
        colours[entry.id] = ostrel::PgsEntryColour(entry, FrameHeight);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << object.width << " " << object.height << "\n255\n";
    for (const std::uint8_t pixel : object.pixels) {
        const ostrel::PgsColour& colour = colours[pixel];
        for (const int level : {colour.red, colour.green, colour.blue})
            out.put(static_cast<char>(level * colour.alpha / 255));
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "Usage: make_pgs_sup source.txt output.sup \"Face\" [weight] [folder]\n");
        return 2;
    }
    ostrel::fixture::PgsTextStyle style;
    style.face = argv[3];
    if (argc > 4) style.weight = std::atoi(argv[4]);
    std::ifstream source(argv[1]);
    std::vector<ostrel::fixture::PgsTextSubtitle> subtitles;
    for (std::string line; std::getline(source, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ostrel::fixture::PgsTextSubtitle subtitle;
        if (ostrel::tools::ParseProseLine(line, &subtitle)) subtitles.push_back(subtitle);
    }
    const ostrel::platform::FontEnginePtr fonts = ostrel::platform::CreateFontEngine("");
    const ostrel::fixture::Bytes stream = ostrel::fixture::PgsTextStream(fonts.get(), subtitles, style);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    if (!out) {
        std::fprintf(stderr, "make_pgs_sup: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    for (std::size_t i = 0; argc > 5 && i < subtitles.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/shown_%04zu.ppm", i + 1);
        if (!WriteShownPicture(argv[5] + std::string(name), ostrel::fixture::RenderPgsText(fonts.get(), subtitles[i].lines, style, 0))) {
            std::fprintf(stderr, "make_pgs_sup: cannot write the pictures into \"%s\"\n", argv[5]);
            return 1;
        }
    }
    return 0;
}
