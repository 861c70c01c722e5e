// SPDX-License-Identifier: GPL-3.0-or-later
// The text recognition engine: Tesseract through its C++ interface.
#include "platform/ocr_engine.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <mutex>

namespace ostrel::platform {

struct OcrEngine {
    tesseract::TessBaseAPI api;
};

namespace {

constexpr char DebianDataFolder[] = "/usr/share/tesseract-ocr/5/tessdata";
constexpr char DataFolderVariable[] = "TESSDATA_PREFIX";
constexpr char DataFileExtension[] = ".traineddata";
constexpr char LanguageSeparator = '+';
// Data files beside the languages that read no language of their own.
constexpr const char* NotLanguages[] = {"osd", "equ"};
// The pictures we hand over are scaled-up subtitle text; telling the engine a
// resolution keeps it from guessing one (and from saying so on stderr).
constexpr int PictureResolution = 300;

std::vector<std::string> SplitLanguages(const std::string& languages) {
    std::vector<std::string> codes;
    std::string code;
    for (char c : languages) {
        if (c == LanguageSeparator) {
            codes.push_back(code);
            code.clear();
        } else {
            code += c;
        }
    }
    codes.push_back(code);
    return codes;
}

// Settings that hold for every picture: no messages of the engine's own, no
// second reading of an inverted picture (ours are always dark on light).
void SetQuietSettings(tesseract::TessBaseAPI* api) {
    api->SetVariable("debug_file", "/dev/null");
    api->SetVariable("tessedit_do_invert", "0");
}

tesseract::PageSegMode SegmentationFor(OcrLayout layout) {
    return layout == OcrLayout::SingleLine ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_SINGLE_BLOCK;
}

// Takes ownership of a text the engine allocated.
std::string TakeText(char* text) {
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

}  // namespace

void OcrEngineDeleter::operator()(OcrEngine* engine) const {
    if (engine == nullptr) return;
    engine->api.End();
    delete engine;
}

std::string OcrDataFolder() {
    const char* prefix = std::getenv(DataFolderVariable);
    if (prefix != nullptr && prefix[0] != '\0') return prefix;
    return DebianDataFolder;
}

std::vector<std::string> MissingLanguageData(const std::string& languages) {
    const std::filesystem::path folder = OcrDataFolder();
    std::vector<std::string> missing;
    for (const std::string& code : SplitLanguages(languages)) {
        std::error_code ignored;
        if (code.empty() || code.find('/') != std::string::npos ||
            !std::filesystem::is_regular_file(folder / (code + DataFileExtension), ignored)) {
            missing.push_back(code);
        }
    }
    return missing;
}

std::vector<std::string> InstalledLanguages() {
    std::vector<std::string> codes;
    std::error_code error;
    for (std::filesystem::directory_iterator it(OcrDataFolder(), error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code ignored;
        if (path.extension() != DataFileExtension || !std::filesystem::is_regular_file(path, ignored)) continue;
        const std::string code = path.stem().string();
        if (std::find(std::begin(NotLanguages), std::end(NotLanguages), code) == std::end(NotLanguages))
            codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

OcrEnginePtr CreateOcrEngine(const std::string& languages) {
    if (!MissingLanguageData(languages).empty()) return nullptr;
    // Some of the engine's settings ("debug_file" among them) are shared by
    // all its instances, so engines are set up one at a time.
    static std::mutex setUp;
    const std::lock_guard<std::mutex> lock(setUp);
    OcrEnginePtr engine(new OcrEngine);
    SetQuietSettings(&engine->api);
    const std::string folder = OcrDataFolder();
    if (engine->api.Init(folder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
    SetQuietSettings(&engine->api);
    return engine;
}

std::vector<OcrWord> RecogniseWords(OcrEngine* engine, const GreyPicture& picture, OcrLayout layout) {
    std::vector<OcrWord> words;
    if (engine == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
        return words;
    }
    // The engine would spread each picture over threads of its own, which
    // spin against the caller's own threads; one engine works on one thread.
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI& api = engine->api;
    api.SetPageSegMode(SegmentationFor(layout));
    api.SetImage(picture.pixels.data(), picture.width, picture.height, 1, picture.width);
    api.SetSourceResolution(PictureResolution);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return words;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    int line = -1;
    if (it != nullptr && !it->Empty(tesseract::RIL_WORD)) {
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || line < 0) ++line;
            OcrWord word;
            word.text = TakeText(it->GetUTF8Text(tesseract::RIL_WORD));
            if (word.text.empty()) continue;
            it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom);
            word.confidence = it->Confidence(tesseract::RIL_WORD);
            word.line = line;
            words.push_back(std::move(word));
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.Clear();
    return words;
}

bool IsDictionaryWord(OcrEngine* engine, const std::string& word) {
    return engine != nullptr && !word.empty() && engine->api.IsValidWord(word.c_str()) != 0;
}

std::string OcrEngineVersion() {
    return std::string("Tesseract ") + tesseract::TessBaseAPI::Version();
}

}  // namespace ostrel::platform
