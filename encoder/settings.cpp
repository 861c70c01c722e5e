// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's settings: built-in defaults, the profile file layers and
// the commands of the source text.
#include "encoder/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/path_text.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "supkit/frame_time.h"

namespace ostrel {
namespace {

constexpr std::int32_t RegularWeight = 400;
constexpr std::int32_t BoldWeight = 700;
// Forced onto every font loaded from the profile.
constexpr std::uint8_t NonAntialiasedQuality = 3;
// A character set is one byte, so the higher bits of the number read are dropped.
constexpr std::uint32_t CharSetMask = 0xFF;
constexpr std::size_t ProfileValueRoom = 254;
constexpr char ProfileFileName[] = "OstrelEncode.ini";

// Font size in points and character height in pixels: height = 4 * size / -3.
constexpr std::int64_t HeightPerSize = 4;
constexpr std::int64_t SizePerHeight = -3;

// Example: size 23 gives 4 * 23 / -3 = 92 / -3, which truncates to -30.
std::int32_t HeightOfFontSize(std::int32_t size) {
    return static_cast<std::int32_t>(HeightPerSize * size / SizePerHeight);
}

std::int32_t FontSizeOfHeight(std::int32_t height) {
    // Multiplying as unsigned wraps around instead of overflowing for extreme heights. Height -30
    // gives 90, which is then divided by 4 through RoundDiv.
    const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(height) *
                                                  static_cast<std::uint32_t>(SizePerHeight));
    return RoundDiv(scaled, static_cast<std::int32_t>(HeightPerSize));
}

std::string UpperAscii(std::string text) { return platform::AsciiUpperCopy(std::move(text)); }

// "%lg": true and the number when `text` starts (after white space) with one.
bool ParseFloat(const std::string& text, double* value) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    // A leading number is taken and what follows it is ignored: "25fps" gives 25. For "fps" the
    // call fails and `value` is untouched.
    if (end == start) return false;
    *value = parsed;
    return true;
}

// "%hx": true and the low 16 bits when `text` starts with a hexadecimal
// number (white space, a sign and "0x" allowed before the digits).
bool ParseHexWord(const std::string& text, std::uint16_t* value) {
    constexpr int HexBase = 16;
    const char* start = text.c_str();
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(start, &end, HexBase);
    if (end == start) return false;
    *value = static_cast<std::uint16_t>(parsed);
    return true;
}

std::string HexWordText(std::uint16_t word) {
    char text[8];
    // Writes four uppercase hexadecimal digits, 0x3210 as "3210", which is the form ParseHexWord
    // reads back.
    std::snprintf(text, sizeof text, "%04hX", word);
    return text;
}

std::string FloatText(double value) {
    char text[64];
    // "%lg" writes 25 as "25" and 29.97 as "29.97".
    std::snprintf(text, sizeof text, "%lg", value);
    return text;
}

std::string StyleTextOf(const LogFont& font) {
    std::string style;
    // Only the exact weight 700 is written as BOLD, and for the other styles only the flag value 1
    // is written.
    if (font.lfWeight == BoldWeight) style += "BOLD ";
    if (font.lfItalic == 1) style += "ITALIC ";
    if (font.lfUnderline == 1) style += "UNDERLINE ";
    if (font.lfStrikeOut == 1) style += "STRIKEOUT ";
    return style;
}

// Replaces the whole style of `font` with the words found in `style`.
void ApplyFontStyle(LogFont* font, const std::string& style) {
    const std::string upper = UpperAscii(style);
    // The words are found anywhere, in any case and order: "italic, Bold" sets bold and italic.
    // Text with none of the four words clears all four.
    font->lfWeight = upper.find("BOLD") != std::string::npos ? BoldWeight : RegularWeight;
    font->lfItalic = upper.find("ITALIC") != std::string::npos ? 1 : 0;
    font->lfUnderline = upper.find("UNDERLINE") != std::string::npos ? 1 : 0;
    font->lfStrikeOut = upper.find("STRIKEOUT") != std::string::npos ? 1 : 0;
}

void SetFaceName(LogFont* font, const std::string& name, std::size_t maxLength) {
    // The whole buffer is zeroed so the name always ends in a zero. The name is cut to the
    // smallest of its own length, maxLength and the buffer size less one.
    std::memset(font->lfFaceName, 0, FaceNameSize);
    std::memcpy(font->lfFaceName, name.data(), std::min({name.size(), maxLength, FaceNameSize - 1}));
}

std::string FaceNameOf(const LogFont& font) {
    // The name ends at the first zero, or at the end of the buffer if there is none.
    const char* end = std::find(font.lfFaceName, font.lfFaceName + FaceNameSize, '\0');
    return std::string(font.lfFaceName, end);
}

std::int32_t PositiveOr(std::int32_t value, std::int32_t fallback) {
    return value > 0 ? value : fallback;
}

// The profile's frame rate: a usable number read, else the rate the field
// had when that was usable and the text did not parse, else the default.
double ProfileFrameRate(const std::string& text, double current, double fallback) {
    double parsed = 0;
    // A parsed but unusable rate gives the default, not the current rate. Only text that does not
    // parse keeps a usable current rate.
    if (ParseFloat(text, &parsed)) return IsUsableFrameRate(parsed) ? parsed : fallback;
    return IsUsableFrameRate(current) ? current : fallback;
}

void LoadProfileFont(EncoderSettings* target, const platform::ProfileFile& profile, const char* section,
                     const LogFont& defaults) {
    // Font fields the profile does not set start from zero, not from the target's old font.
    target->Font = LogFont{};
    SetFaceName(&target->Font,
                platform::ProfileString(profile, section, "FontName", FaceNameOf(defaults),
                                        ProfileFaceNameLength + 1),
                ProfileFaceNameLength);
    target->Font.lfCharSet = static_cast<std::uint8_t>(
        static_cast<std::uint32_t>(platform::ProfileInteger(profile, section, "FontCharSet", defaults.lfCharSet)) &
        CharSetMask);
    target->Font.lfHeight =
        HeightOfFontSize(platform::ProfileInteger(profile, section, "FontSize", FontSizeOfHeight(defaults.lfHeight)));
    ApplyFontStyle(&target->Font,
                   platform::ProfileString(profile, section, "FontStyle", StyleTextOf(defaults), ProfileValueRoom));
    target->Font.lfQuality = NonAntialiasedQuality;
}

void LoadProfileValues(EncoderSettings* target, const platform::ProfileFile& profile, const char* section,
                       const EncoderSettings& defaults) {
    auto integer = [&](const char* key, std::int32_t fallback) {
        return platform::ProfileInteger(profile, section, key, fallback);
    };
    auto text = [&](const char* key, const std::string& fallback) {
        return platform::ProfileString(profile, section, key, fallback, ProfileValueRoom);
    };
    target->ShowBitmap = integer("ShowBitmap", defaults.ShowBitmap);
    target->OnTop = integer("OnTop", defaults.OnTop);
    target->Indent = PositiveOr(integer("Indent", defaults.Indent), defaults.Indent);
    target->DynamicSize = integer("DynamicSize", defaults.DynamicSize);
    target->RightToLeft = integer("RightToLeft", defaults.RightToLeft);
    target->FrameW = PositiveOr(integer("FrameW", defaults.FrameW), defaults.FrameW);
    target->FrameH = PositiveOr(integer("FrameH", defaults.FrameH), defaults.FrameH);
    // The target's own rate is the current value kept when the profile text does not parse.
    target->FrameRate =
        ProfileFrameRate(text("FrameRate", FloatText(defaults.FrameRate)), target->FrameRate, defaults.FrameRate);
    target->Delay = integer("Delay", defaults.Delay);
    target->Contour = integer("Contour", defaults.Contour);
    target->Forced = integer("Forced", defaults.Forced);
    // Text that is not hexadecimal leaves the target's word as it was.
    ParseHexWord(text("Palette", HexWordText(defaults.Palette)), &target->Palette);
    ParseHexWord(text("Alpha", HexWordText(defaults.Alpha)), &target->Alpha);
}

// The frame keys, accepted only before the first subtitle line. True when
// `key` was one of them.
bool ApplyFrameCommand(EncoderSettings* target, const std::string& key, const std::string& value,
                       const EncoderSettings& defaults, bool frameKeysOpen) {
    // Frame keys return true even when closed. After the first subtitle they are therefore dropped
    // here rather than passed on to the other appliers.
    const bool isFrameKey = key == "FRAMEW" || key == "FRAMEH" || key == "FRAMERATE" || key == "DELAY";
    if (!isFrameKey || !frameKeysOpen) return isFrameKey;
    if (key == "FRAMEW") target->FrameW = PositiveOr(DecimalValue(value.c_str()), defaults.FrameW);
    if (key == "FRAMEH") target->FrameH = PositiveOr(DecimalValue(value.c_str()), defaults.FrameH);
    // DELAY takes any value, zero and negative included.
    if (key == "DELAY") target->Delay = DecimalValue(value.c_str());
    double rate = 0;
    // An unparsable FRAMERATE leaves the rate unchanged, and an unusable number gives the default.
    if (key == "FRAMERATE" && ParseFloat(value, &rate)) {
        target->FrameRate = IsUsableFrameRate(rate) ? rate : defaults.FrameRate;
    }
    return true;
}

void ApplyFontCommand(EncoderSettings* target, const std::string& key, const std::string& value) {
    if (key == "FONTNAME") SetFaceName(&target->Font, value, CommandFaceNameLength);
    if (key == "FONTCHARSET") {
        target->Font.lfCharSet =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(DecimalValue(value.c_str())) & CharSetMask);
    }
    // FONTSIZE is in points, as in the profile: 23 gives height -30.
    if (key == "FONTSIZE") target->Font.lfHeight = HeightOfFontSize(DecimalValue(value.c_str()));
    if (key == "FONTSTYLE") ApplyFontStyle(&target->Font, value);
}

void ApplyPlainCommand(EncoderSettings* target, const std::string& key, const std::string& value,
                       const EncoderSettings& defaults) {
    // The number is parsed for every key; text that is no number gives 0.
    const std::int32_t number = DecimalValue(value.c_str());
    if (key == "SHOWBITMAP") target->ShowBitmap = number;
    if (key == "ONTOP") target->OnTop = number;
    if (key == "DYNAMICSIZE") target->DynamicSize = number;
    if (key == "RIGHTTOLEFT") target->RightToLeft = number;
    if (key == "CONTOUR") target->Contour = number;
    if (key == "FORCED") target->Forced = number;
    // A zero or negative indent falls back to the default.
    if (key == "INDENT") target->Indent = PositiveOr(number, defaults.Indent);
    if (key == "PALETTE") ParseHexWord(value, &target->Palette);
    if (key == "ALPHA") ParseHexWord(value, &target->Alpha);
}

}  // namespace

EncoderSettings BuiltInSettings() {
    EncoderSettings settings;
    settings.FrameW = 720;
    settings.FrameH = 576;
    settings.FrameRate = PalFrameRate;
    settings.Delay = 0;
    settings.OnTop = 0;
    settings.Indent = 40;
    settings.DynamicSize = 0;
    settings.RightToLeft = 0;
    settings.Contour = 2;
    settings.ShowBitmap = 0;
    // Through DvdIndexColours, this palette with alpha 0xFFF0 makes index 0 transparent black.
    // Index 1 is black, 2 mid-grey and 3 white, all three opaque.
    settings.Palette = 0x3210;
    settings.Alpha = 0xFFF0;
    // HeightOfFontSize gives this height for size 23.
    settings.Font.lfHeight = -30;
    settings.Font.lfWeight = RegularWeight;
    settings.Font.lfCharSet = 238;
    SetFaceName(&settings.Font, "Arial", CommandFaceNameLength);
    return settings;
}

std::string ProfilePath() {
    // A folder gets a trailing slash unless it already has one, and an empty folder gives the bare
    // file name.
    const auto inFolder = [](std::string folder) {
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder + ProfileFileName;
    };
    const std::string home = platform::EnvironmentValue("HOME");
    std::string config = platform::EnvironmentValue("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME, the config folder is ".config" under HOME: "/home/u" gives
    // "/home/u/.config".
    if (config.empty() && !home.empty()) config = home + (home.back() == '/' ? ".config" : "/.config");
    std::vector<std::string> candidates;
    const std::string user = platform::EnvironmentValue("USERPROFILE");
    if (!user.empty()) candidates.push_back(inFolder(user));
    if (!config.empty()) candidates.push_back(inFolder(config + "/ostrel"));
    if (!home.empty()) candidates.push_back(inFolder(home));
    // The first candidate that exists and is not a folder wins. The order is USERPROFILE, then
    // "ostrel" in the config folder, then HOME.
    for (const std::string& candidate : candidates) {
        if (platform::PathIsTaken(candidate) && !platform::IsFolder(candidate)) return candidate;
    }
    // When none exists, the first candidate is returned; with no variable set, the bare name is
    // returned.
    return candidates.empty() ? std::string(ProfileFileName) : candidates.front();
}

void LoadProfileSection(EncoderSettings* target, const std::string& profilePath, const char* section,
                        const EncoderSettings& defaults) {
    if (target == nullptr || section == nullptr) return;
    platform::ProfileFile profile;
    // The file is read anew on each call; the overload below takes a profile that has already been
    // read.
    platform::LoadProfileFile(profilePath, &profile);
    LoadProfileSection(target, profile, section, defaults);
}

void LoadProfileSection(EncoderSettings* target, const platform::ProfileFile& profile, const char* section,
                        const EncoderSettings& defaults) {
    if (target == nullptr || section == nullptr) return;
    // The font comes first, then the other values, each taken from `defaults` where the profile is
    // silent.
    LoadProfileFont(target, profile, section, defaults.Font);
    LoadProfileValues(target, profile, section, defaults);
}

bool ProfileHasSection(const std::string& profilePath, const char* section) {
    if (section == nullptr) return false;
    platform::ProfileFile profile;
    platform::LoadProfileFile(profilePath, &profile);
    const std::string wanted = UpperAscii(section);
    // Section names are compared without regard to ASCII case.
    return std::any_of(profile.sections.begin(), profile.sections.end(),
                       [&](const platform::ProfileSection& s) { return UpperAscii(s.name) == wanted; });
}

std::string SettingValueProblem(const std::string& key, const std::string& value) {
    const std::string upper = UpperAscii(key);
    if (value.empty()) return "";  // a bare key is a documented way of saying 0 or "keep"
    if (upper == "FRAMERATE") {
        double rate = 0;
        return ParseFloat(value, &rate) ? "" : "is not a number";
    }
    if (upper == "PALETTE" || upper == "ALPHA") {
        std::uint16_t word = 0;
        return ParseHexWord(value, &word) ? "" : "is not a hexadecimal number";
    }
    // Face names and styles take any text, and keys that are not settings are not checked here.
    if (upper == "FONTNAME" || upper == "FONTSTYLE" || !IsSettingsCommand(key.c_str())) return "";
    std::size_t i = 0;
    while (i < value.size() && IsBlank(static_cast<unsigned char>(value[i]))) ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    const bool digit = i < value.size() && platform::IsAsciiDigit(value[i]);
    return digit ? "" : "is not a number";
}

std::vector<std::string> ProfileValueProblems(const std::string& profilePath, const char* section) {
    std::vector<std::string> problems;
    if (section == nullptr) return problems;
    platform::ProfileFile profile;
    platform::LoadProfileFile(profilePath, &profile);
    const std::string wanted = UpperAscii(section);
    for (const platform::ProfileSection& s : profile.sections) {
        // Every section with the wanted name is checked, so the entries of a repeated section all
        // count.
        if (UpperAscii(s.name) != wanted) continue;
        for (const platform::ProfileEntry& entry : s.entries) {
            const std::string problem = SettingValueProblem(entry.key, entry.value);
            // Each problem reads as key=value followed by the reason, for example "FrameRate=abc
            // is not a number".
            if (!problem.empty()) problems.push_back(entry.key + "=" + entry.value + " " + problem);
        }
    }
    return problems;
}

bool ProfileGivesKey(const std::string& profilePath, const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return false;
    platform::ProfileFile profile;
    platform::LoadProfileFile(profilePath, &profile);
    const std::string missing(1, '\x01');  // no value read from a file is this
    // ProfileString gives the fallback when the key is absent, so getting the sentinel back means
    // no value was given.
    return platform::ProfileString(profile, section, key, missing, ProfileValueRoom) != missing;
}

void SplitKeyValue(const char* line, std::string* key, std::string* value) {
    if (line == nullptr || key == nullptr || value == nullptr) return;
    const std::string text = line;
    const std::size_t equals = text.find('=');
    *key = text.substr(0, std::min(equals, CommandFieldLength));
    *value = (equals == std::string::npos) ? std::string() : text.substr(equals + 1, CommandFieldLength);
    TrimBlanks(key);
    TrimBlanks(value);
}

void ApplyCommand(EncoderSettings* target, const char* line, const EncoderSettings& defaults,
                  std::int32_t subtitleCount) {
    if (target == nullptr || line == nullptr) return;
    std::string key;
    std::string value;
    SplitKeyValue(line, &key, &value);
    // Keys are compared in uppercase, so "fontsize" and "FontSize" are the same command.
    key = UpperAscii(key);
    // Frame keys are open only while no subtitle has been read, and a frame key stops here either
    // way.
    if (ApplyFrameCommand(target, key, value, defaults, subtitleCount == 0)) return;
    // The font and plain appliers each ignore keys that are not theirs, so an unknown key changes
    // nothing.
    ApplyFontCommand(target, key, value);
    ApplyPlainCommand(target, key, value, defaults);
}

bool IsSettingsCommand(const char* line) {
    static constexpr std::array<const char*, 17> Keys = {
        "FRAMEW",   "FRAMEH",     "FRAMERATE",   "DELAY",   "FONTNAME", "FONTCHARSET", "FONTSIZE",
        "FONTSTYLE", "SHOWBITMAP", "ONTOP",      "DYNAMICSIZE", "RIGHTTOLEFT", "CONTOUR", "FORCED",
        "INDENT",   "PALETTE",    "ALPHA"};
    if (line == nullptr) return false;
    std::string key;
    std::string value;
    SplitKeyValue(line, &key, &value);
    key = UpperAscii(key);
    // Only the key before '=' is matched, so "Contour" with no value counts as a command.
    return std::find(Keys.begin(), Keys.end(), key) != Keys.end();
}

std::int32_t DecimalValue(const char* text) {
    constexpr std::uint32_t DecimalBase = 10;
    if (text == nullptr) return 0;
    while (IsBlank(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint32_t value = 0;
    for (; platform::IsAsciiDigit(*text); ++text) {
        // Digits are summed unsigned, so long digit strings wrap around instead of overflowing.
        // Reading stops at the first non-digit: "-12abc" gives -12, while "abc" and "" give 0.
        value = value * DecimalBase + static_cast<std::uint32_t>(*text - '0');
    }
    // The negation is done unsigned and then converted back to a signed value.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace ostrel
