// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII tests and case folding: bytes above 0x7F are never letters, digits
// or spaces, and only A-Z and a-z change case.
#include "platform/ascii_text.h"

#include <gtest/gtest.h>

namespace ostrel::platform {
namespace {

TEST(AsciiText, BytesAboveAsciiAreNeitherLettersNorDigits) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_FALSE(IsAsciiLetterOrDigit(c) || IsAsciiSpace(c)) << byte;
        EXPECT_EQ(AsciiLower(c), c) << byte;
        EXPECT_EQ(AsciiUpper(c), c) << byte;
    }
    // The neighbours of the ranges.
    for (const char c : {'/', ':', '@', '[', '`', '{', '\0'}) EXPECT_FALSE(IsAsciiLetterOrDigit(c)) << c;
    EXPECT_EQ(AsciiLower('@'), '@');
    EXPECT_EQ(AsciiUpper('`'), '`');
    EXPECT_EQ(AsciiHexValue('F'), 15);
    EXPECT_EQ(AsciiHexValue('g'), -1);
}

TEST(AsciiText, CaseInsensitiveComparisons) {
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"Palette", "palette", true}, {"ID", "id", true},   {"", "", true},
        {"size", "size:", false},     {"\xC4", "\xE4", false},  // Latin-1 letters stay apart
        {std::string_view("a\0b", 3), "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a;
    EXPECT_TRUE(StartsWithIgnoringAsciiCase("FilePos: 0", "filepos:"));
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("file", "filepos:"));
    EXPECT_EQ(AsciiUpperCopy("fontName=x"), "FONTNAME=X");
    EXPECT_EQ(TrimAsciiSpace(" \t12\v\r\n"), "12");
    EXPECT_TRUE(IsAsciiNumber("0123"));
    EXPECT_FALSE(IsAsciiNumber(""));
    EXPECT_FALSE(IsAsciiNumber("12a"));
}

}  // namespace
}  // namespace ostrel::platform
