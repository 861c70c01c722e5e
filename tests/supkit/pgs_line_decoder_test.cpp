// SPDX-License-Identifier: GPL-3.0-or-later
// Run-length code read a line, or a part of a line, at a time: the entries
// it gives match the whole object's decoding, damaged code included, and the
// part of an object a set shows decodes to the same entries.
#include "supkit/pgs_line_decoder.h"

#include <gtest/gtest.h>

#include "supkit/pgs_stream.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct CodeCase {
    const char* name;
    Bytes code;
    int width;
    int height;
    Bytes pixels;  // as the whole object decodes
    bool fits;
};

// Good code and each kind of damage, with the entries each decodes to.
std::vector<CodeCase> CodeCases() {
    Bytes mixed(37 * 4);
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<std::uint8_t>(i % 5 < 2 ? 0 : 1 + i % 11);
    Bytes middling;  // runs longer than a word, each followed by others
    for (const auto& [count, entry] : std::vector<std::pair<int, std::uint8_t>>{{12, 3}, {1, 4}, {25, 0}, {26, 6}})
        middling.insert(middling.end(), static_cast<std::size_t>(count), entry);
    return {
        {"good, runs of every form", EncodePgsObject(mixed, 37, 4), 37, 4, mixed, true},
        {"good, runs of middling length", EncodePgsObject(middling, 64, 1), 64, 1, middling, true},
        {"a line ends short", {1, 2, 0, 0, 3, 3, 3, 0, 0}, 3, 2, {1, 2, 0, 3, 3, 3}, false},
        {"a line runs past the width", {0, 0x85, 4, 0, 0, 5, 6, 0, 0}, 3, 2, {4, 4, 4, 5, 6, 0}, false},
        {"the code stops inside a run", {7, 7, 0, 0, 8, 0, 0x85}, 2, 3, {7, 7, 8, 0, 0, 0}, false},
        {"the code runs out", {9, 9, 0, 0}, 2, 2, {9, 9, 0, 0}, false},
        {"code beyond the last line", {1, 0, 0, 2}, 1, 1, {1}, false},
        {"a long run of entry 0", {0, 0x41, 0x2C, 0, 0}, 300, 1, Bytes(300, 0), true},
    };
}

TEST(PgsLineDecoderTest, WholeObjectsDecodeAsBefore) {
    for (const CodeCase& c : CodeCases()) {
        Bytes pixels(3, 0xEE);  // storage that is reused: every entry is written
        EXPECT_EQ(DecodePgsObject(c.code, c.width, c.height, &pixels), c.fits) << c.name;
        EXPECT_EQ(pixels, c.pixels) << c.name;
        PgsLineDecoder decoder(c.code, c.width);
        for (int line = 0; line < c.height; ++line) decoder.Skip();
        EXPECT_EQ(decoder.Fits(), c.fits) << c.name << ": lines read past are checked alike";
    }
}

TEST(PgsLineDecoderTest, PartsOfLinesAreTheirSlices) {
    for (const CodeCase& c : CodeCases()) {
        const std::vector<std::pair<int, int>> parts = {{0, c.width}, {1, c.width - 1}, {c.width / 2, c.width / 2},
                                                        {c.width - 1, c.width}};
        for (const auto& [from, to] : parts) {
            if (from > to) continue;  // an object one entry wide has no inner part
            PgsLineDecoder decoder(c.code, c.width);
            for (int line = 0; line < c.height; ++line) {
                Bytes part(static_cast<std::size_t>(to - from) + 1, 0xEE);  // one entry past the part stays
                decoder.Next(part.data(), from, to);
                const auto row = c.pixels.begin() + static_cast<std::ptrdiff_t>(line) * c.width;
                EXPECT_TRUE(std::equal(row + from, row + to, part.begin()))
                    << c.name << ", line " << line << ", entries " << from << " to " << to;
                EXPECT_EQ(part.back(), 0xEE) << c.name << ": nothing is written past the part";
            }
        }
    }
}

TEST(PgsLineDecoderTest, AShownPartDecodesToItsCrop) {
    Bytes pixels(50 * 20);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7) % 13);
    PgsShownObject shown = ShowWholeObject(0, 0, 50, 20, pixels);
    shown.cropX = 11;
    shown.cropY = 5;
    shown.width = 30;
    shown.height = 9;
    Bytes buffer;
    const PgsShownPixels part = DecodeShown(shown, &buffer);
    ASSERT_EQ(part.width, 30);
    ASSERT_EQ(part.height, 9);
    for (int row = 0; row < part.height; ++row) {
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(row + 5) * 50 + 11;
        EXPECT_TRUE(std::equal(from, from + 30, part.Row(row))) << "row " << row;
    }
    EXPECT_EQ(buffer.size(), 30u * 9u) << "only the part is written";
}

}  // namespace
}  // namespace ostrel
