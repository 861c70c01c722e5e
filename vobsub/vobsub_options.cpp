// SPDX-License-Identifier: GPL-3.0-or-later
// The index-shaping options of OstrelVobSub.
#include "vobsub/vobsub_options.h"

#include <vector>

#include "platform/ascii_text.h"
#include "reader/reader_options.h"
#include "supkit/data_file.h"

namespace ostrel {
namespace {

// Upper bound of IsUsableLanguage.
constexpr std::size_t MaxLanguageLength = 32;
// ReadSize accepts 4096 itself, and its four-digit limit keeps every side below 10000 before this
// check.
constexpr int MaxFrameSide = 4096;          // display rectangles have 12-bit bounds
// A larger palette file is rejected before any of it is read.
constexpr std::int64_t MaxPaletteFileSize = 4096;
constexpr std::string_view PaletteKey = "palette:";

bool IsLanguageByte(char c) {
    return platform::IsAsciiLetterOrDigit(c) || c == '-' || c == '_';
}


// The palette in a small text file, with or without "palette:" before it.
bool ReadPaletteFile(const std::string& path, VobSubPalette* palette) {
    // The size check follows the open check, so a file that failed to open is rejected whatever
    // size it reports.
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfRead);
    const std::int64_t size = DataFileSize(&file);
    if (!IsDataFileOpen(&file) || size > MaxPaletteFileSize) return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    ReadBytes(&file, text.data(), static_cast<std::uint32_t>(size));
    std::string_view view = text;
    // Only leading whitespace is skipped here; whatever trails the values is left to
    // ParseVobSubPalette.
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\r' ||
                             view.front() == '\n'))
        view.remove_prefix(1);
    if (view.substr(0, PaletteKey.size()) == PaletteKey) view.remove_prefix(PaletteKey.size());
    return ParseVobSubPalette(view, palette);
}

// Each side must be one to four ASCII digits, with one 'x' or 'X' between them, so std::stoi
// cannot overflow. For example, "720x576" passes, while "0x576", "720x" and "+720x576" fail.
bool ReadSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    constexpr const char* Digits = "0123456789";
    if (text.find_first_not_of(Digits) != x || text.find_first_not_of(Digits, x + 1) != std::string::npos) return false;
    if (x > 4 || text.size() - x - 1 > 4) return false;
    *width = std::stoi(text.substr(0, x));
    *height = std::stoi(text.substr(x + 1));
    return *width > 0 && *height > 0 && *width <= MaxFrameSide && *height <= MaxFrameSide;
}

}  // namespace

// Accepts 1 to 32 ASCII letters, digits, '-' or '_'. An empty stream id fails, so
// StreamIndexOptions keeps the default language for it.
bool IsUsableLanguage(const std::string& language) {
    if (language.empty() || language.size() > MaxLanguageLength) return false;
    for (const char c : language)
        if (!IsLanguageByte(c)) return false;
    return true;
}
const VobSubPalette DefaultVobSubPalette = {
    0x000000, 0x000000, 0x808080, 0xffffff, 0x000000, 0x000000, 0x808080, 0xffffff,
    0x000000, 0x000000, 0x808080, 0xffffff, 0x000000, 0x000000, 0x808080, 0xffffff,
};

// An empty result means the value is accepted. This check wants exactly two lowercase ASCII
// letters.
std::string LanguageValueProblem(const std::string& value) {
    if (value.size() == 2 && platform::IsAsciiLower(value[0]) && platform::IsAsciiLower(value[1])) return {};
    return "-lang: wants a two-letter language code (en, de, fr ...)";
}

// Tries the value as an inline list first and as a file path second, the same order
// ReadIndexOptions uses.
std::string PaletteValueProblem(const std::string& value) {
    VobSubPalette palette{};
    if (ParseVobSubPalette(value, &palette) || ReadPaletteFile(value, &palette)) return {};
    return "-palette: wants 16 RRGGBB values separated by commas, or a file holding them";
}

std::string SizeValueProblem(const std::string& value) {
    int width = 0;
    int height = 0;
    if (ReadSize(value, &width, &height)) return {};
    return "-size: wants the frame size as WxH (at most 4096x4096)";
}

// The program's own options come first, then the disc and library options. Only lang, palette and
// size have a value check.
std::vector<OptionSpec> VobSubOptions() {
    std::vector<OptionSpec> options = {
        {"h", false, nullptr},
        {"help", false, nullptr},
        {"version", false, nullptr},
        {"lang", true, LanguageValueProblem},
        {"palette", true, PaletteValueProblem},
        {"size", true, SizeValueProblem},
        {"sup", false, nullptr},
    };
    for (const OptionSpec& option : DiscOptions()) options.push_back(option);
    for (const OptionSpec& option : LibraryOptions()) options.push_back(option);
    return options;
}

// Settings are reset to defaults first, so a failed read leaves no earlier values. The options are
// read as lang, palette, then size, and reading stops at the first bad one. value is reused, hence
// the clears.
bool ReadIndexOptions(const OptionList& options, IndexOptions* settings, std::string* problem) {
    *settings = IndexOptions{};
    std::string value;
    if (GetOptionValue(&options, "lang:", &value) && !IsUsableLanguage(value)) {
        *problem = "-lang: wants a language id of letters, digits, - or _: \"" + value + "\"";
        return false;
    }
    if (!value.empty()) settings->language = value;
    value.clear();
    // paletteGiven also decides, when a PGS stream becomes a VobSub, whether the stream's own
    // palette replaces this one.
    settings->paletteGiven = GetOptionValue(&options, "palette:", &value, std::string::npos) != 0;
    if (settings->paletteGiven && !ParseVobSubPalette(value, &settings->palette) &&
        !ReadPaletteFile(value, &settings->palette)) {
        *problem = "-palette: wants 16 RRGGBB values separated by commas, or a file holding them: \"" + value + "\"";
        return false;
    }
    value.clear();
    if (GetOptionValue(&options, "size:", &value) && !ReadSize(value, &settings->width, &settings->height)) {
        *problem = "-size: wants the frame size as WxH (at most 4096x4096): \"" + value + "\"";
        return false;
    }
    return true;
}

// Language and palette always appear, but the size only when it differs from the default frame.
// For example, 720x480 adds " -size:720x480".
std::string IndexOptionsText(const IndexOptions& settings) {
    std::string text = "-lang:" + settings.language + " -palette:" + FormatVobSubPalette(settings.palette, ",");
    if (settings.width != DefaultFrameWidth || settings.height != DefaultFrameHeight)
        text += " -size:" + std::to_string(settings.width) + "x" + std::to_string(settings.height);
    return text;
}

}  // namespace ostrel
