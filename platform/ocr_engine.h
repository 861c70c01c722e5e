// SPDX-License-Identifier: GPL-3.0-or-later
// The text recognition engine behind one small interface: a grey picture in,
// words with their boxes, confidences and line numbers out. This is the only
// place that sees the engine's own types. An engine costs time to load, so a
// caller creates one per thread and keeps it for every picture of the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {

// An 8-bit grey picture, rows top-down, `width` bytes per row (0 black, 255
// white). The engine reads dark text on a light ground best.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height bytes
};

// One recognised word. The box is in the picture's pixels, right and bottom
// exclusive.
struct OcrWord {
    std::string text;       // UTF-8
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    float confidence = 0;   // 0 to 100
    int line = 0;           // 0 for the first line the engine found, then 1, 2, ...
};

// How the engine should read the picture.
enum class OcrLayout {
    SingleLine,  // the picture holds exactly one line of text
    Block,       // the picture holds a block of lines
};

struct OcrEngine;
struct OcrEngineDeleter {
    void operator()(OcrEngine* engine) const;
};
using OcrEnginePtr = std::unique_ptr<OcrEngine, OcrEngineDeleter>;

// The folder the engine loads its language data from: $TESSDATA_PREFIX when
// set, else the folder of the Debian packages.
std::string OcrDataFolder();

// The codes of `languages` ("eng", "eng+fra") whose data file is missing in
// OcrDataFolder(), in the order given. An empty code counts as missing.
std::vector<std::string> MissingLanguageData(const std::string& languages);

// The languages whose data lies in OcrDataFolder(), sorted by code; the
// engine's files that are no language (orientation and script, equations)
// are left out.
std::vector<std::string> InstalledLanguages();

// Loads an engine for `languages`. Null when the engine cannot start (missing
// or damaged data); nothing is printed.
OcrEnginePtr CreateOcrEngine(const std::string& languages);

// Reads `picture`. An empty result means no text was found.
std::vector<OcrWord> RecogniseWords(OcrEngine* engine, const GreyPicture& picture, OcrLayout layout);

// True when the engine's dictionary for its languages knows `word`.
bool IsDictionaryWord(OcrEngine* engine, const std::string& word);

// The engine's name and version, e.g. "Tesseract 5.3.0".
std::string OcrEngineVersion();

}  // namespace ostrel::platform
