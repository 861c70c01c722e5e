// SPDX-License-Identifier: GPL-3.0-or-later
// The options of OstrelVobSub that shape the index it writes: the language
// id ("lang:"), the 16-colour palette ("palette:") and the frame size
// ("size:"), and the text that gives them back.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "supkit/vobsub_index.h"

namespace ostrel {

constexpr char DefaultLanguage[] = "en";
constexpr int DefaultFrameWidth = 720;
constexpr int DefaultFrameHeight = 576;

// The palette without "palette:": the encoder's default output (palette word
// 3210, alpha FFF0) shows white text (entry 3) with a black contour (entry
// 1) on a transparent background (entry 0, alpha 0); entry 2 is grey. The
// other entries repeat these four.
extern const VobSubPalette DefaultVobSubPalette;

// What the options ask for.
struct IndexOptions {
    std::string language = DefaultLanguage;
    VobSubPalette palette = DefaultVobSubPalette;
    bool paletteGiven = false;  // "palette:" was given (a PGS stream's own palette gives way to it)
    int width = DefaultFrameWidth;
    int height = DefaultFrameHeight;
};

// True for a language id of 1 to 32 letters, digits, "-" or "_".
bool IsUsableLanguage(const std::string& language);

// Checks of the option values as the driver makes them, before any file is
// read: empty when usable, else what is wrong. "lang:" takes a two-letter
// code (en, de ...), as players look streams up by.
std::string LanguageValueProblem(const std::string& value);
std::string PaletteValueProblem(const std::string& value);
std::string SizeValueProblem(const std::string& value);

// The options OstrelVobSub takes.
std::vector<OptionSpec> VobSubOptions();

// Reads "lang:", "palette:" (16 RRGGBB values separated by commas, or the
// name of a file that holds them, "palette:" before them allowed) and
// "size:WxH". False, with the reason in `problem`, when one is not usable.
bool ReadIndexOptions(const OptionList& options, IndexOptions* settings, std::string* problem);

// The options that give these settings back: "-lang:en -palette:..." and
// "-size:WxH" when the size is not the default.
std::string IndexOptionsText(const IndexOptions& settings);

}  // namespace ostrel
