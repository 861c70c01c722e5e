// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the encoder's settings: built-in defaults, the profile layers,
// the in-text commands with their fallbacks and cuts, and the help and
// version screens.
#include "encoder/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "encoder/help_text.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

std::string FaceName(const EncoderSettings& settings) {
    const char* name = settings.Font.lfFaceName;
    // Reads up to the first NUL but never past FaceNameSize bytes, so a name that fills the array
    // is still read inside it.
    return std::string(name, std::find(name, name + FaceNameSize, '\0'));
}

// A profile file in a temporary folder.
struct ProfileFixture {
    fixture::TempFolder folder;
    // path is declared after folder, so folder is built first and its path is ready for this
    // initialiser.
    std::string path = (folder.path / "OstrelEncode.ini").string();

    explicit ProfileFixture(const std::string& text) {
        fixture::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

// Loads "Default" and then `named` when given, as each pass does.
EncoderSettings LoadLayers(const std::string& path, const char* named = nullptr) {
    const EncoderSettings builtIn = BuiltInSettings();
    EncoderSettings current = builtIn;
    // builtIn is passed separately as the fallback for values that are missing or unusable, apart
    // from the record being filled.
    LoadProfileSection(&current, path, "Default", builtIn);
    if (named != nullptr) LoadProfileSection(&current, path, named, builtIn);
    return current;
}

void ExpectBuiltInValues(const EncoderSettings& s, std::uint8_t quality) {
    EXPECT_EQ(s.FrameW, 720);
    EXPECT_EQ(s.FrameH, 576);
    EXPECT_EQ(s.FrameRate, 25.0);
    EXPECT_EQ(s.Delay, 0);
    EXPECT_EQ(s.OnTop, 0);
    EXPECT_EQ(s.Indent, 40);
    EXPECT_EQ(s.DynamicSize, 0);
    EXPECT_EQ(s.RightToLeft, 0);
    EXPECT_EQ(s.Contour, 2);
    EXPECT_EQ(s.ShowBitmap, 0);
    EXPECT_EQ(s.Palette, 0x3210);
    EXPECT_EQ(s.Alpha, 0xFFF0);
    EXPECT_EQ(FaceName(s), "Arial");
    EXPECT_EQ(s.Font.lfCharSet, 238);
    EXPECT_EQ(s.Font.lfHeight, -30);
    EXPECT_EQ(s.Font.lfWeight, 400);
    EXPECT_EQ(s.Font.lfItalic, 0);
    EXPECT_EQ(s.Font.lfUnderline, 0);
    EXPECT_EQ(s.Font.lfStrikeOut, 0);
    // BuiltInSettings gives quality 0, while every profile load here, even of a missing file,
    // gives 3; this parameter covers that difference.
    EXPECT_EQ(s.Font.lfQuality, quality);
}

TEST(EncoderSettings, BuiltInDefaults) {
    ExpectBuiltInValues(BuiltInSettings(), 0);
}

TEST(EncoderSettings, MissingProfileGivesBuiltInValues) {
    fixture::TempFolder folder;
    // A missing file still goes through both layers and gives the built-in values, apart from the
    // quality.
    ExpectBuiltInValues(LoadLayers((folder.path / "absent.ini").string(), "named"), 3);
}

TEST(EncoderSettings, DefaultSectionSetsEveryKey) {
    // Section names match without regard to case, so [default] serves "Default".
    ProfileFixture profile(
        "[default]\n"
        "FrameW=704\nFrameH=480\nFrameRate=29.97\nDelay=-3\nOnTop=1\nIndent=20\nDynamicSize=1\n"
        "RightToLeft=1\nContour=-1\nShowBitmap=1\nForced=1\nPalette=0123\nAlpha=\"0FFF\"\n"
        "FontName=Liberation Serif\nFontCharSet=136\nFontSize=24\nFontStyle=underline Strikeout\n");
    const EncoderSettings s = LoadLayers(profile.path);
    EXPECT_EQ(s.FrameW, 704);
    EXPECT_EQ(s.FrameH, 480);
    EXPECT_DOUBLE_EQ(s.FrameRate, 29.97);
    EXPECT_EQ(s.Delay, -3);
    EXPECT_EQ(s.OnTop, 1);
    EXPECT_EQ(s.Indent, 20);
    EXPECT_EQ(s.DynamicSize, 1);
    EXPECT_EQ(s.RightToLeft, 1);
    EXPECT_EQ(s.Contour, -1);
    EXPECT_EQ(s.ShowBitmap, 1);
    EXPECT_EQ(s.Forced, 1);
    EXPECT_EQ(s.Palette, 0x0123);
    // The quotes around 0FFF are dropped and the digits read as hex.
    EXPECT_EQ(s.Alpha, 0x0FFF);
    EXPECT_EQ(FaceName(s), "Liberation Serif");
    EXPECT_EQ(s.Font.lfCharSet, 136);
    // FontSize 24 becomes height -32, following the -size*4/3 rule shown in the fallback cases.
    EXPECT_EQ(s.Font.lfHeight, -32);
    EXPECT_EQ(s.Font.lfWeight, 400);
    EXPECT_EQ(s.Font.lfUnderline, 1);
    EXPECT_EQ(s.Font.lfStrikeOut, 1);
    EXPECT_EQ(s.Font.lfQuality, 3);
}

TEST(EncoderSettings, NamedProfileReplacesDefaultSection) {
    ProfileFixture profile("[Default]\nFrameRate=29.97\nContour=5\n[Big]\nFontSize=30\n");
    // "big" finds [Big]. Keys the named section lacks go back to built-in values rather than
    // keeping Default's 29.97 and 5.
    const EncoderSettings s = LoadLayers(profile.path, "big");
    EXPECT_EQ(s.FrameRate, 25.0);
    EXPECT_EQ(s.Font.lfHeight, -40);
    EXPECT_EQ(s.Contour, 2);
    // An empty section name likewise drops the Default section's values.
    ExpectBuiltInValues(LoadLayers(profile.path, ""), 3);  // "-p:" with an empty name
}

TEST(EncoderSettings, ProfileFallbacksAndConversions) {
    struct Case {
        const char* line;
        std::optional<double> rate;
        std::int32_t frameW, indent, height;
        std::uint16_t palette;
    };
    // Each case puts one line alone in Default. Heights follow -size*4/3 with the fraction
    // dropped: 25 gives 33.3, so -33, and 20 gives 26.7, so -26. Widths, indents and rates that
    // are zero, negative, unreadable or not finite fall back to the built-in value. A rate
    // followed by text keeps its leading number, and Palette reads hex with or without 0x.
    const Case cases[] = {
        {"FontSize=23", 25.0, 720, 40, -30, 0x3210},
        {"FontSize=25", 25.0, 720, 40, -33, 0x3210},
        {"FontSize=20", 25.0, 720, 40, -26, 0x3210},
        {"FrameW=0", 25.0, 720, 40, -30, 0x3210},
        {"FrameW=-704", 25.0, 720, 40, -30, 0x3210},
        {"Indent=0", 25.0, 720, 40, -30, 0x3210},
        {"Indent=x", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=0", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=-5", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=abc", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=nan", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=inf", 25.0, 720, 40, -30, 0x3210},
        {"FrameRate=23.976fps", 23.976, 720, 40, -30, 0x3210},
        {"Palette=0x1234", 25.0, 720, 40, -30, 0x1234},
        {"Palette=zz", 25.0, 720, 40, -30, 0x3210},
    };
    for (const Case& c : cases) {
        ProfileFixture profile(std::string("[Default]\n") + c.line + "\n");
        const EncoderSettings s = LoadLayers(profile.path);
        EXPECT_DOUBLE_EQ(s.FrameRate, *c.rate) << c.line;
        EXPECT_EQ(s.FrameW, c.frameW) << c.line;
        EXPECT_EQ(s.Indent, c.indent) << c.line;
        EXPECT_EQ(s.Font.lfHeight, c.height) << c.line;
        EXPECT_EQ(s.Palette, c.palette) << c.line;
    }
}

TEST(EncoderSettings, UnusableProfileRateNeverLeavesZero) {
    ProfileFixture profile("[Default]\nFrameRate=abc\n");
    EncoderSettings zeroed;
    // This record is not taken from BuiltInSettings: an unreadable rate falls back on the built-in
    // 25 passed in, not on whatever the record held.
    LoadProfileSection(&zeroed, profile.path, "Default", BuiltInSettings());
    EXPECT_EQ(zeroed.FrameRate, 25.0);
}

TEST(EncoderSettings, UnparsableProfileValuesKeepTheEarlierLayer) {
    ProfileFixture profile("[Default]\nFrameRate=29.97\nPalette=1111\n[Bad]\nFrameRate=fast\nPalette=zz\n");
    // A key that is present but unparsable keeps the earlier layer's value, unlike a key absent
    // from the named section.
    const EncoderSettings s = LoadLayers(profile.path, "Bad");
    EXPECT_DOUBLE_EQ(s.FrameRate, 29.97);
    EXPECT_EQ(s.Palette, 0x1111);
}

TEST(EncoderSettings, ProfileStylesAndFaceNameCut) {
    ProfileFixture profile("[Default]\nFontStyle=bold italic\nFontName=" + std::string(40, 'F') + "\n");
    const EncoderSettings s = LoadLayers(profile.path);
    EXPECT_EQ(s.Font.lfWeight, 700);
    EXPECT_EQ(s.Font.lfItalic, 1);
    // A face name from a profile is cut to 30 characters.
    EXPECT_EQ(FaceName(s), std::string(30, 'F'));
}

// The first profile file that exists is read: $USERPROFILE's, then
// $XDG_CONFIG_HOME/ostrel/ (~/.config/ostrel/ without it), then $HOME's;
// when none exists, the first place named.
TEST(EncoderSettings, ProfilePathFollowsTheEnvironment) {
    const char* names[] = {"USERPROFILE", "HOME", "XDG_CONFIG_HOME"};
    // Saves each value and whether it was set, so all three can be put back at the end.
    std::vector<std::pair<std::string, bool>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(value ? value : "", value != nullptr);
    }
    fixture::TempFolder folder;
    const fs::path user = folder.path / "user";
    const fs::path home = folder.path / "home";
    const fs::path config = folder.path / "config";
    for (const fs::path& place : {user, home / ".config" / "ostrel", config / "ostrel"}) fs::create_directories(place);
    const auto profileIn = [](const fs::path& place) { return (place / "OstrelEncode.ini").string(); };

    setenv("USERPROFILE", user.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // None of the files exists yet, so the first place is returned.
    EXPECT_EQ(ProfilePath(), profileIn(user)) << "none exists: the first place";
    fixture::WriteFileBytes(profileIn(home), {'['});
    // Only HOME's file exists.
    EXPECT_EQ(ProfilePath(), profileIn(home));
    fixture::WriteFileBytes(profileIn(home / ".config" / "ostrel"), {'['});
    // With XDG_CONFIG_HOME unset, HOME/.config/ostrel is searched before HOME, so its file now
    // wins.
    EXPECT_EQ(ProfilePath(), profileIn(home / ".config" / "ostrel"));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Once XDG_CONFIG_HOME is set, HOME/.config/ostrel is no longer searched.
    EXPECT_EQ(ProfilePath(), profileIn(home)) << "the configuration folder named holds none";
    fixture::WriteFileBytes(profileIn(config / "ostrel"), {'['});
    EXPECT_EQ(ProfilePath(), profileIn(config / "ostrel"));
    fixture::WriteFileBytes(profileIn(user), {'['});
    // USERPROFILE's file comes first whenever it exists.
    EXPECT_EQ(ProfilePath(), profileIn(user));
    for (const char* name : names) unsetenv(name);
    // With none of the variables set, the bare file name is returned.
    EXPECT_EQ(ProfilePath(), "OstrelEncode.ini");

    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Variables that were unset before the test stay unset, because the loop above cleared all
        // three.
        if (saved[i].second) setenv(names[i], saved[i].first.c_str(), 1);
    }
}

// Applies `lines` in order to the built-in record, the subtitle count given.
EncoderSettings Apply(std::initializer_list<const char*> lines, std::int32_t subtitleCount = 0) {
    const EncoderSettings builtIn = BuiltInSettings();
    EncoderSettings current = builtIn;
    // The same subtitleCount reaches every line, standing for the count already reached when these
    // lines are met.
    for (const char* line : lines) ApplyCommand(&current, line, builtIn, subtitleCount);
    return current;
}

TEST(ApplyCommand, FrameKeysAndTheirFallbacks) {
    struct Case {
        const char* line;
        std::int32_t frameW, frameH, delay;
        double rate;
    };
    // Unreadable or non-positive values fall back to the built-in ones. Key names match without
    // regard to case, and spaces around key and value are dropped. Text after a number is ignored,
    // as in 480x, and a rate of 1e300 is refused like zero.
    const Case cases[] = {
        {"FrameW=704", 704, 576, 0, 25.0},
        {"FrameW=abc", 720, 576, 0, 25.0},
        {"FrameW=-5", 720, 576, 0, 25.0},
        {"  frameh =  480 ", 720, 480, 0, 25.0},
        {"FRAMEH=480x", 720, 480, 0, 25.0},
        {"Delay=-10", 720, 576, -10, 25.0},
        {"FrameRate=29.97", 720, 576, 0, 29.97},
        {"FrameRate=0", 720, 576, 0, 25.0},
        {"FrameRate=-1", 720, 576, 0, 25.0},
        {"FrameRate=1e300", 720, 576, 0, 25.0},
    };
    for (const Case& c : cases) {
        const EncoderSettings s = Apply({c.line});
        EXPECT_EQ(s.FrameW, c.frameW) << c.line;
        EXPECT_EQ(s.FrameH, c.frameH) << c.line;
        EXPECT_EQ(s.Delay, c.delay) << c.line;
        EXPECT_DOUBLE_EQ(s.FrameRate, c.rate) << c.line;
    }
    // An unreadable rate after a good one keeps the good one.
    EXPECT_DOUBLE_EQ(Apply({"FrameRate=29.97", "FrameRate=abc"}).FrameRate, 29.97);
}

TEST(ApplyCommand, FrameKeysLockAfterTheFirstSubtitle) {
    // With one subtitle already counted, frame size, rate and delay are refused, but OnTop still
    // applies.
    const EncoderSettings s = Apply({"  frameh =  480 ", "FrameW=704", "FrameRate=30", "Delay=5", "OnTop=1"}, 1);
    EXPECT_EQ(s.FrameH, 576);
    EXPECT_EQ(s.FrameW, 720);
    EXPECT_EQ(s.FrameRate, 25.0);
    EXPECT_EQ(s.Delay, 0);
    EXPECT_EQ(s.OnTop, 1);
}

TEST(ApplyCommand, PlainKeys) {
    // The key alone, with no value, sets Contour to 0.
    EXPECT_EQ(Apply({"Contour"}).Contour, 0);
    EXPECT_EQ(Apply({"contour=-3"}).Contour, -3);
    // An Indent of 0 is refused and falls back to 40.
    EXPECT_EQ(Apply({"Indent=0"}).Indent, 40);
    EXPECT_EQ(Apply({"Indent=12"}).Indent, 12);
    EXPECT_EQ(Apply({"ShowBitmap=1"}).ShowBitmap, 1);
    EXPECT_EQ(BuiltInSettings().Forced, 0);
    EXPECT_EQ(Apply({"forced = 1"}).Forced, 1);
    EXPECT_EQ(Apply({"Forced=1", "Forced=0"}).Forced, 0);
    EXPECT_EQ(Apply({"DynamicSize=2"}).DynamicSize, 2);
    EXPECT_EQ(Apply({"RightToLeft=1"}).RightToLeft, 1);
    EXPECT_EQ(Apply({"Palette=0x1234"}).Palette, 0x1234);
    // Palette digits are read as hex even without 0x.
    EXPECT_EQ(Apply({"Palette=1234"}).Palette, 0x1234);
    EXPECT_EQ(Apply({"Palette=zz"}).Palette, 0x3210);
    EXPECT_EQ(Apply({"Alpha= f0f0"}).Alpha, 0xF0F0);
    // Only the last four hex digits are kept: 12345 gives 0x2345.
    EXPECT_EQ(Apply({"Alpha=12345"}).Alpha, 0x2345);
    // An unknown key, an empty key and an empty line change nothing.
    const EncoderSettings unknown = Apply({"Colour=7", "=5", ""});
    const EncoderSettings builtIn = BuiltInSettings();
    EXPECT_EQ(std::memcmp(&unknown.Font, &builtIn.Font, sizeof builtIn.Font), 0);
    EXPECT_EQ(unknown.Contour, builtIn.Contour);
}

TEST(ApplyCommand, FontKeys) {
    EXPECT_EQ(Apply({"FontSize=24"}).Font.lfHeight, -32);
    // Size 0 gives height 0 rather than being refused.
    EXPECT_EQ(Apply({"FontSize=0"}).Font.lfHeight, 0);
    // 392 gives 136, which is 392 - 256, so only the low byte is kept.
    EXPECT_EQ(Apply({"FontCharSet=392"}).Font.lfCharSet, 136);
    EXPECT_EQ(FaceName(Apply({"FontName= DejaVu Sans "})), "DejaVu Sans");

    const EncoderSettings styled = Apply({"FontStyle=bold italic"});
    EXPECT_EQ(styled.Font.lfWeight, 700);
    EXPECT_EQ(styled.Font.lfItalic, 1);
    // REGULAR clears bold, italic, underline and strike-out at once, and style words match in any
    // case.
    const EncoderSettings reset = Apply({"FontStyle=Bold Italic Underline StrikeOut", "FontStyle=REGULAR"});
    EXPECT_EQ(reset.Font.lfWeight, 400);
    EXPECT_EQ(reset.Font.lfItalic, 0);
    EXPECT_EQ(reset.Font.lfUnderline, 0);
    EXPECT_EQ(reset.Font.lfStrikeOut, 0);
}

TEST(ApplyCommand, TextIsCutWithoutOverrun) {
    const std::string longName = "FontName=" + std::string(40, 'N');
    const EncoderSettings s = Apply({longName.c_str()});
    EXPECT_EQ(FaceName(s), std::string(CommandFaceNameLength, 'N'));
    // The last byte of the face array stays NUL after the cut.
    EXPECT_EQ(s.Font.lfFaceName[FaceNameSize - 1], '\0');

    std::string key;
    std::string value;
    // The key and the value are each cut to CommandFieldLength.
    SplitKeyValue((std::string(300, 'k') + "=" + std::string(300, 'v')).c_str(), &key, &value);
    EXPECT_EQ(key, std::string(CommandFieldLength, 'k'));
    EXPECT_EQ(value, std::string(CommandFieldLength, 'v'));
    // Text without '=' becomes the key alone, with an empty value.
    SplitKeyValue(std::string(300, 'w').c_str(), &key, &value);
    EXPECT_EQ(key, std::string(CommandFieldLength, 'w'));
    EXPECT_EQ(value, "");
    // Only the first '=' splits, and tabs, spaces and the carriage return around each part are
    // trimmed.
    SplitKeyValue("\tkey = a = b \r", &key, &value);
    EXPECT_EQ(key, "key");
    EXPECT_EQ(value, "a = b");
}

TEST(DecimalValue, ReadsLikeTheCommands) {
    // Leading blanks and a sign are allowed, reading stops at the first non-digit, and text with
    // no digits gives 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"1.9", 1}, {"\t 12 34", 12},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(DecimalValue(text), value) << text;
}

// The help screen as the driver prints it: the usage, then the help.
std::string HelpScreen() {
    return EncoderUsage() + EncoderHelp();
}

std::string FirstLine(const std::string& text) {
    // The newline is kept; with no newline, npos+1 wraps to 0 and the result is empty.
    return text.substr(0, text.find('\n') + 1);
}

TEST(HelpText, HelpScreenStartsWithUsageAndEndsWithColours) {
    const std::string help = HelpScreen();
    EXPECT_EQ(FirstLine(help), "Usage:  OstrelEncode  [-options] subtitle1.txt [subtitle2.txt ...]\n");
    EXPECT_EQ(help.substr(0, EncoderUsage().size()), EncoderUsage());
    const std::string ending = "        [000000b1]  Color 3 Y Cr CB      235 128 128    [eb 80 80 ]\n\n";
    // Guards the subtraction below against a help text shorter than its expected ending.
    ASSERT_GE(help.size(), ending.size());
    EXPECT_EQ(help.substr(help.size() - ending.size()), ending);
}

TEST(HelpText, HelpScreenColumns) {
    const std::string help = HelpScreen();
    // Each piece starts with a newline, so it must begin a line rather than appear inside one.
    const char* const lines[] = {
        "\nFrameW=n                  frame width (720, 704)\n",
        "\nFontStyle=styles          subtitle font style\n",
        "\n                            (REGULAR, BOLD, ITALIC, UNDERLINE)\n",
        "\nOnTop=0|1                 subtitles are created on the top of the screen\n",
        ("\nDelay=n                   subtitle delay (in frames)\n"
         "(previous commands can be specified only at the beginning of source text)\n\n"
         "FontName=name             subtitle font name\n"),
        ("\nare taken from C:\\Documents and Settings\\<user>\\OstrelEncode.ini,\n"
         "section [Default], and are predefined as follows:\n\nFrameW=720\n"),
        "\nContour=1\n",
        "\n{frame_from}{frame_to}{d:\\my_pictures\\file_name_1.bmp}\n",
        "\n                -p:profile    load setting from profile (in OstrelEncode.ini)\n",
    };
    for (const char* line : lines) EXPECT_NE(help.find(line), std::string::npos) << line;
}

TEST(HelpText, VersionScreenAndBanner) {
    const std::string version = EncoderVersion();
    // This version line must follow a blank line.
    EXPECT_NE(version.find("\n\n2003-10-10      1.5 text indentation, bi-directional support\n"), std::string::npos);
    const std::string ending = "2003-04-27      1.0 main release.\n\n";
    EXPECT_EQ(version.substr(version.size() - ending.size()), ending);
    const std::string banner = EncoderBanner();
    EXPECT_EQ(FirstLine(banner), "OstrelEncode version 1.5 (2003-10-10) - DVD subtitle encoder.\n");
    // The banner ends with a blank line.
    EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");
}

}  // namespace
}  // namespace ostrel
