// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the profile file reader: sections, keys, comments, quotes, the
// first match winning, integer values and the room cut of strings.
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include "support/program_run.h"

namespace ostrel::platform {
namespace {

// The sample mixes CRLF and LF line ends and holds one case per parser rule: a key before any
// section, spaces around key and value, a ';' line, a quoted value, a repeated key in other case,
// an unclosed quote, an empty value, a line with no '=', a padded section name and a second
// Default section in other case.
const char* const SampleProfile =
    "\xEF\xBB\xBF"
    "orphan=before any section\r\n"
    "[Default]\r\n"
    "  FrameRate = 29.97  \r\n"
    "; FontName=Commented\r\n"
    "fontname = \"  Quoted Face  \"\r\n"
    "FontName=Second Face\r\n"
    "Single='single quoted'\n"
    "Mismatched=\"open only\n"
    "Empty=\n"
    "no equals sign here\n"
    "[ named ]\n"
    "FontSize=30\n"
    "[DEFAULT]\n"
    "Delay=99\n";

// Each call parses afresh and returns by value, so no test sees another's profile.
ProfileFile Sample() {
    ProfileFile profile;
    ParseProfileText(SampleProfile, &profile);
    return profile;
}

TEST(ProfileFile, LooksUpStringsAsWritten) {
    const ProfileFile profile = Sample();
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Lookups ignore case in section and key, and trim spaces outside quotes but not inside. An
    // unclosed quote is kept as written. A present key with an empty value gives "" and not the
    // fallback. "[ named ]" answers to "Named".
    const Case cases[] = {
        {"Default", "FrameRate", "29.97"},
        {"default", "FRAMERATE", "29.97"},
        {"Default", "FontName", "  Quoted Face  "},  // first match wins, quotes removed
        {"Default", "Single", "single quoted"},
        {"Default", "Mismatched", "\"open only"},
        {"Default", "Empty", ""},
        {"Named", "fontsize", "30"},
        {"Default", "Delay", "fallback"},           // only the first [Default] counts
        {"Default", "orphan", "fallback"},          // keys before any section belong to none
        {"Default", "no equals sign here", "fallback"},
        {"Missing", "FrameRate", "fallback"},
    };
    for (const Case& c : cases) {
        // A room of 254 exceeds every value here, so nothing is cut.
        EXPECT_EQ(ProfileString(profile, c.section, c.key, "fallback", 254), c.expected)
            << c.section << "/" << c.key;
    }
}

TEST(ProfileFile, StringsAreCutToTheirRoom) {
    ProfileFile profile;
    ParseProfileText("[s]\nname=" + std::string(40, 'x') + "\n", &profile);
    // A room of n keeps at most n - 1 characters: 40 x's in a room of 30 come back as 29.
    EXPECT_EQ(ProfileString(profile, "s", "name", "", 30), std::string(29, 'x'));
    // The fallback is cut to the same room as a found value.
    EXPECT_EQ(ProfileString(profile, "s", "missing", std::string(40, 'd'), 30), std::string(29, 'd'));
    EXPECT_EQ(ProfileString(profile, "s", "name", "", 0), "");
}

TEST(ProfileFile, ReadsIntegers) {
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // Digits are read after an optional sign and stop at the first non-digit. A value that starts
    // with no digit, or a sign followed by a space, reads as 0. Quotes are removed first. An empty
    // value gives the default 77, unlike ProfileString, which returns "".
    const Case cases[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"- 3", 0}, {"\"42\"", 42}, {"", 77},
    };
    for (const Case& c : cases) {
        ProfileFile profile;
        ParseProfileText(std::string("[s]\nkey=") + c.value + "\n", &profile);
        EXPECT_EQ(ProfileInteger(profile, "s", "key", 77), c.expected) << c.value;
    }
    // The sample has no section "s", so the default comes back.
    EXPECT_EQ(ProfileInteger(Sample(), "s", "missing", -9), -9);
    // Overflow keeps the low 32 bits: 99999999999 reads as 1215752191.
    EXPECT_EQ(ParseProfileInteger("99999999999"), static_cast<std::int32_t>(99999999999LL & 0xFFFFFFFF));
}

TEST(ProfileFile, MissingFileGivesDefaults) {
    fixture::TempFolder folder;
    ProfileFile profile;
    // A failed load returns false but leaves the profile usable and empty, so every lookup falls
    // back.
    EXPECT_FALSE(LoadProfileFile((folder.path / "absent.ini").string(), &profile));
    EXPECT_EQ(ProfileString(profile, "Default", "FontName", "Arial", 30), "Arial");
    EXPECT_EQ(ProfileInteger(profile, "Default", "FrameW", 720), 720);
}

TEST(ProfileFile, LoadsAFile) {
    fixture::TempFolder folder;
    const auto path = folder.path / "profile.ini";
    const std::string text = "[Default]\nFrameW=704\n";
    fixture::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    ProfileFile profile;
    ASSERT_TRUE(LoadProfileFile(path.string(), &profile));
    // A profile loaded from disk is looked up without regard to case, like parsed text.
    EXPECT_EQ(ProfileInteger(profile, "default", "framew", 720), 704);
}

}  // namespace
}  // namespace ostrel::platform
