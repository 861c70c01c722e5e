// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the code page services: the character-set table, lead bytes,
// character stepping, the UTF-8 scan and the conversion to Unicode.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace ostrel::platform {
namespace {

// Each pair is a character-set number and the code page CodePageOfCharSet must give for it; 300,
// outside the other listed numbers, expects the same 1252 as 0, 1 and 2.
TEST(CodePage, OfCharSet) {
    const std::pair<int, int> cases[] = {
        {0, 1252},    {1, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
        {134, 936},   {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257},  {204, 1251}, {222, 874},  {238, 1250}, {255, 437},  {300, 1252},
    };
    for (const auto& [charSet, codePage] : cases) EXPECT_EQ(CodePageOfCharSet(charSet), codePage) << charSet;
}

// Most cases sit on the edges of a lead-byte range, with a byte checked on each side, so a bound
// that is off by one fails. The 1252 and UTF-8 cases expect 0 for high bytes.
TEST(CodePage, LeadBytes) {
    struct Case {
        int codePage;
        unsigned char byte;
        int lead;
    };
    const Case cases[] = {
        {932, 0x80, 0},  {932, 0x81, 1},  {932, 0x9F, 1},  {932, 0xA0, 0},  {932, 0xDF, 0},  {932, 0xE0, 1},
        {932, 0xFC, 1},  {932, 0xFD, 0},  {936, 0x81, 1},  {936, 0xFE, 1},  {936, 0xFF, 0},  {949, 0x80, 0},
        {950, 0xA4, 1},  {950, 0x7C, 0},  {1361, 0x83, 0}, {1361, 0x84, 1}, {1361, 0xD3, 1}, {1361, 0xD4, 0},
        {1361, 0xD8, 1}, {1361, 0xDE, 1}, {1361, 0xDF, 0}, {1361, 0xF9, 1}, {1361, 0xFA, 0}, {1252, 0xA4, 0},
        {Utf8CodePage, 0xE4, 0},
    };
    // The unary plus makes the failure message print the byte as a number instead of as a raw
    // character.
    for (const Case& c : cases) EXPECT_EQ(IsLeadByte(c.codePage, c.byte), c.lead) << c.codePage << " " << +c.byte;
}

// NextCharacter gives the offset just after the character that starts at the given offset. The
// pair at 1 skips to 3 even though its trail byte is the ASCII '|'. The lone lead byte at 3 moves
// only to 4, the end offset 4 stays at 4, and under 1252 every byte is one character, so 1 goes to
// 2.
TEST(CodePage, NextCharacterStepsOverPairs) {
    const std::string big5 = "a\xA5|\xA4";  // a, a character whose second byte is "|", a lone lead byte
    EXPECT_EQ(NextCharacter(big5, 0, 950), 1u);
    EXPECT_EQ(NextCharacter(big5, 1, 950), 3u);
    EXPECT_EQ(NextCharacter(big5, 3, 950), 4u);
    EXPECT_EQ(NextCharacter(big5, 4, 950), 4u);
    EXPECT_EQ(NextCharacter(big5, 1, 1252), 2u);
    // The length argument keeps the embedded NUL, which then does not count as a trail byte, so
    // the lead byte steps alone.
    EXPECT_EQ(NextCharacter(std::string("\xA4\0x", 3), 0, 950), 1u);  // a NUL ends the pair
}

// Only well-formed multi-byte UTF-8 reports true. Pure ASCII reports false, and so do overlong
// forms, surrogates, code points past U+10FFFF, a sequence cut off at the end and double-byte
// legacy text.
TEST(CodePage, Utf8Scan) {
    struct Case {
        const char* bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain ASCII", false},
        {"caf\xC3\xA9", true},
        {"\xE4\xB8\x80", true},
        {"\xF0\x9F\x98\x80", true},
        {"caf\xE9", false},          // Latin-1
        {"\xC0\x80", false},         // overlong
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xC3\xA9\xC3", false},     // ends inside a sequence
        {"\xA4\x40", false},         // Big5
    };
    for (const Case& c : cases) {
        Utf8Scan scan;
        const std::string bytes = c.bytes;
        // ScanUtf8 takes unsigned bytes, so the string's chars are reinterpreted rather than
        // converted.
        ScanUtf8(&scan, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_EQ(Utf8ScanResult(scan), c.utf8) << bytes;
    }
}

// The scan keeps its state between calls. A three-byte sequence cut after its second byte does not
// yet count as UTF-8, and it becomes true once the next piece supplies the last byte.
TEST(CodePage, Utf8ScanAcrossPieces) {
    Utf8Scan scan;
    const unsigned char first[] = {'a', 0xE4, 0xB8};
    const unsigned char second[] = {0x80, 'b'};
    ScanUtf8(&scan, first, sizeof first);
    EXPECT_FALSE(Utf8ScanResult(scan));
    ScanUtf8(&scan, second, sizeof second);
    EXPECT_TRUE(Utf8ScanResult(scan));
}

// Conversion reports success even when bytes cannot be mapped. Each unmappable byte or lone lead
// byte becomes one U+FFFD, and the text around it is kept.
TEST(CodePage, ConvertsToUtf32) {
    struct Case {
        int codePage;
        const char* bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {1252, "a\x80", U"a\u20AC"},
        {1252, "a\x81" "b", U"a\uFFFD" "b"},             // undefined byte replaced, the rest kept
        {950, "\xA4\x40|", U"\u4E00|"},
        {950, "\xA5|x", U"\u56DBx"},                      // second byte "|" is part of the character
        {950, "x\xA4", U"x\uFFFD"},                       // lone lead byte at the end
        {932, "\x82\xA0", U"\u3042"},
        {936, "\xC4\xE3", U"\u4F60"},
        {949, "\xB0\xA1", U"\uAC00"},
        {1361, "\x88\x61", U"\uAC00"},
        {10000, "\x8A", U"\u00E4"},
        {437, "\x82", U"\u00E9"},
        {Utf8CodePage, "caf\xC3\xA9", U"caf\u00E9"},
        {Utf8CodePage, "a\xFF" "b", U"a\uFFFD" "b"},
    };
    for (const Case& c : cases) {
        std::u32string out;
        EXPECT_TRUE(ConvertToUtf32(c.bytes, c.codePage, &out)) << c.codePage;
        EXPECT_EQ(out, c.expected) << c.codePage << " " << c.bytes;
    }
}

// The UTF-16 input is given as byte strings with explicit lengths because it holds NULs. In the
// first case the last four bytes are a surrogate pair that becomes a single code point above
// U+FFFF.
TEST(CodePage, ConvertsUtf16) {
    const struct {
        int codePage;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {Utf16LeCodePage, std::string("A\0\xE9\0=\xD8\0\xDE", 8), U"A\u00E9\U0001F600"},
        {Utf16BeCodePage, std::string("\0A\x05\xD0", 4), U"A\u05D0"},
        // A lone surrogate and a last odd byte: a replacement each, the units around kept.
        {Utf16LeCodePage, std::string("A\0\x00\xDC" "B\0\x43", 7), U"A\uFFFDB\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u32string out;
        EXPECT_TRUE(ConvertToUtf32(c.bytes, c.codePage, &out));
        EXPECT_EQ(out, c.expected) << c.codePage;
    }
}

// Every character-set number from 0 to 255 must map to a code page the converter accepts, and a
// plain 'A' must come through unchanged in each.
TEST(CodePage, EveryCharSetCodePageHasAConverter) {
    for (int charSet = 0; charSet < 256; ++charSet) {
        std::u32string out;
        EXPECT_TRUE(ConvertToUtf32("A", CodePageOfCharSet(charSet), &out)) << charSet;
        EXPECT_EQ(out, U"A");
    }
}

// Utf32ToUtf8 writes a lone surrogate as the three-byte UTF-8 form of U+FFFD instead of encoding
// it.
TEST(CodePage, ConvertsToUtf8) {
    std::string out;
    EXPECT_TRUE(ConvertToUtf8("\xA4\x40", 950, &out));
    EXPECT_EQ(out, "\xE4\xB8\x80");
    EXPECT_EQ(Utf32ToUtf8(U"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf32ToUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ostrel::platform
