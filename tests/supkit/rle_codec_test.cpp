// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the run-length codec: exact code of small lines, exact decoding of
// hand-made codes (all code lengths, cut runs, codes past the last line),
// agreement with a plain bit-at-a-time model of the code on random pictures,
// malformed field bytes, and the refusal of pictures whose code is too large.
#include "supkit/rle_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "supkit/bit_buffer.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A grey level of the given colour index, varied within the index's range.
std::uint8_t Grey(int index, int variation = 0) {
    // Each colour index owns a band of 64 grey levels; with variation 70, Grey(2, 70) = 128 + 70 %
    // 64 = 134, which is inside index 2's band of 128 to 191.
    return static_cast<std::uint8_t>(index * 64 + (variation % 64));
}

// An 8-bit picture; `lines` holds the grey levels line by line, top first.
IndexedBitmap Picture(const std::vector<Bytes>& lines) {
    IndexedBitmap picture;
    // The width is taken from the first line only, so every line passed must have that length; no
    // lines at all give a 0 by 0 picture.
    picture.width = lines.empty() ? 0 : static_cast<std::int32_t>(lines[0].size());
    picture.height = static_cast<std::int32_t>(lines.size());
    // Lines are appended one after another, so pixel (x, y) lands at y * width + x.
    for (const Bytes& line : lines) picture.pixels.insert(picture.pixels.end(), line.begin(), line.end());
    return picture;
}

using Runs = std::initializer_list<std::pair<int, int>>;  // (length, colour index) pairs

// One line of colour indices made of runs.
Bytes Indices(Runs runs) {
    Bytes line;
    // A run of length 3 and index 2 appends the bytes 2, 2, 2; a length of 0 appends nothing.
    for (const auto& [length, index] : runs) line.insert(line.end(), static_cast<std::size_t>(length), static_cast<std::uint8_t>(index));
    return line;
}

// One line of grey levels made of runs of colour indices.
Bytes Line(Runs runs) {
    Bytes line = Indices(runs);
    // Varying the grey by i * 7 makes neighbouring pixels of one run differ in grey but not in
    // index, so the encoder must compare indices; pixel 10 of index 1 becomes 64 + 70 % 64 = 70.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = Grey(line[i], static_cast<int>(i * 7));
    return line;
}

// Bytes from a string of '0' and '1' (other characters ignored), padded with 0 bits.
Bytes FromBits(const std::string& bits) {
    Bytes bytes;
    int count = 0;
    for (const char bit : bits) {
        if (bit != '0' && bit != '1') continue;
        // A new zero byte is started on every eighth kept bit, so 9 bits give 2 bytes whose last 7
        // bits are 0.
        if (count % 8 == 0) bytes.push_back(0);
        // Bits fill each byte from its most significant end, so "101" gives 0xA0.
        if (bit == '1') bytes.back() |= static_cast<std::uint8_t>(0x80 >> (count % 8));
        ++count;
    }
    return bytes;
}

// Picture line L of a decoded picture.
Bytes DecodedLine(const IndexedBitmap& picture, int line) {
    // Row(line) is taken as the start of that line's width pixels.
    return Bytes(picture.Row(line), picture.Row(line) + picture.width);
}

// The rectangle is inclusive at both ends, so width 5 gives left 100 and right 104; the decoder
// takes the picture's size from it.
ControlHeader HeaderWith(int width, int height, const Bytes& even, const Bytes& odd = {}) {
    ControlHeader header;
    header.rect = DisplayRect{100, 50, 100 + width - 1, 50 + height - 1};
    header.fields[0].bytes = even;
    header.fields[1].bytes = odd;
    return header;
}

// The code as a plain model: one bit at a time into a cleared working buffer.
Bytes ModelEncodeField(const IndexedBitmap& picture, int first, int frameWidth) {
    const int w = picture.width, h = picture.height;
    BitBuffer code;
    AllocBitBuffer(&code, WorkingBufferSize);
    ClearBitBuffer(&code);
    for (int line = first; line < h; line += 2) {
        const std::uint8_t* row = picture.Row(line);
        int x = 0;
        while (x < w) {
            const int c = ColourIndex(row[x]);
            ++x;
            int n = 1;
            while (x < w && ColourIndex(row[x]) == c && n < frameWidth && n < 255) ++n, ++x;
            // A run that reaches the line end is written as fourteen 0 bits plus the colour,
            // whatever its length, so the decoder fills the rest of the line.
            if (x == w) {
                for (int i = 0; i < 7; ++i) WriteBitPair(&code, 0);
                WriteBitPair(&code, c);
            } else if (n < 4) {
                WriteBitPair(&code, n);
                WriteBitPair(&code, c);
            } else {
                // Longer runs start with a 0 pair, and the number of further 0 pairs gives the
                // count's width: none for 4 bits, one for 6 and two for 8.
                WriteBitPair(&code, 0);
                int m = 0;
                while ((n >> m) != 0) ++m;
                // The count's bit length is rounded up to even: 5 (101) takes 4 bits, 20 (10100)
                // takes 6 and 200 takes 8, giving whole codes of 8, 12 and 16 bits.
                m += m % 2;
                for (int i = 0; i < (m - 4) / 2; ++i) WriteBitPair(&code, 0);
                // The count is written most significant bit first, so 20 goes out as 010100.
                for (int i = m - 1; i >= 0; --i) WriteBit(&code, (n >> i) & 1);
                WriteBitPair(&code, c);
            }
        }
        // Each coded line begins on a byte boundary, so 0 bits pad the end of every line.
        AlignToByte(&code);
    }
    // After the final alignment the bit position is a whole number of bytes.
    return Bytes(code.data.begin(), code.data.begin() + BitPosition(&code) / 8);
}

// Decoding as a plain model: the field copied into a cleared 128 KiB buffer,
// one pair at a time, one pixel at a time.
Bytes ModelDecode(int w, int h, const Bytes fields[2]) {
    // Pixels start at index 0, so lines or parts of lines that no code reaches keep index 0.
    Bytes pixels(static_cast<std::size_t>(w * h), 0);
    BitBuffer code;
    AllocBitBuffer(&code, WorkingBufferSize);
    for (int f = 0; f < 2; ++f) {
        ClearBitBuffer(&code);
        // The rest of the buffer stays cleared, so codes read past the field's last byte see 0
        // bits.
        std::copy(fields[f].begin(), fields[f].end(), code.data.begin());
        // For a one-line picture the odd field is not decoded at all.
        if (f >= h) continue;
        int line = f, x = 0, current = f;
        // Only the start of a code is checked against the field's end; a code begun in the field's
        // last bits is completed with zeros.
        while (BitPosition(&code) < fields[f].size() * 8) {
            int n = ReadBitPair(&code);
            if (n == 0) {
                int k = 0, pair = 0;
                // Up to six more pairs are read after the first 0 pair; a nonzero pair found after
                // k zero pairs begins a count of 2 * (k + 2) bits, from 4 to 14 bits.
                for (; k < 6; ++k)
                    if ((pair = ReadBitPair(&code)) != 0) break;
                // Seven 0 pairs in a row form the line-end code, and that run covers every pixel
                // left in the line.
                if (k == 6) {
                    n = w - x;
                } else {
                    n = pair;
                    // The count is built two bits at a time: for 0000 010100 01, k = 1 and pair
                    // 01, then pairs 01 and 00 give 1 * 4 + 1 = 5 and 5 * 4 + 0 = 20.
                    for (int i = 0; i <= k; ++i) n = n * 4 + ReadBitPair(&code);
                }
            }
            const int c = ReadBitPair(&code);
            // A run that reaches or passes the line end moves the read position to the next byte,
            // which matches the padding after each coded line.
            if (x + n >= w) AlignToByte(&code);
            // A run longer than what is left of the line is cut there, and the rest of its count
            // is dropped rather than carried to the next line.
            if (x + n > w) n = w - x;
            for (int i = 0; i < n; ++i) pixels[static_cast<std::size_t>(w * current + x + i)] = static_cast<std::uint8_t>(c);
            x += n;
            if (x >= w) {
                x = 0;
                line += 2;
                // Past the field's last line, current stays on that line, so further codes are
                // written over it again.
                if (line < h) current = line;
            }
        }
    }
    return pixels;
}

// A picture of runs of random length and grey level; `longRuns` favours long ones.
IndexedBitmap RandomPicture(std::mt19937& random, int w, int h, bool longRuns) {
    std::vector<Bytes> lines(static_cast<std::size_t>(h));
    for (Bytes& line : lines) {
        while (static_cast<int>(line.size()) < w) {
            // Run lengths of 1 to 6 give mostly 4-bit codes, while lengths of 1 to 400 pass 255
            // and the frame-width caps.
            const int length = 1 + static_cast<int>(random() % (longRuns ? 400 : 6));
            const int index = static_cast<int>(random() % 4);
            for (int i = 0; i < length && static_cast<int>(line.size()) < w; ++i)
                line.push_back(Grey(index, static_cast<int>(random())));
        }
    }
    return Picture(lines);
}

struct EncodeCase {
    const char* name;
    Bytes line;
    int frameWidth;
    Bytes code;
};

TEST(RleEncodeTest, LinesEncodeToTheirExactCode) {
    // Hex codes pack the same bits: for the frame-width cap of 100, each 100-pixel run is 00 0000
    // 01100100 01 = 0x01 0x91, and the last 100 pixels become the line-end code 0x00 0x01.
    const EncodeCase cases[] = {
        {"one line-end code", Line({{10, 2}}), 720, {0x00, 0x02}},
        {"short run then line end", Line({{3, 1}, {7, 0}}), 720, {0xD0, 0x00, 0x00}},
        {"8-bit form", Line({{5, 3}, {1, 0}}), 720, {0x17, 0x00, 0x00}},
        {"12-bit form", Line({{20, 1}, {1, 0}}), 720, FromBits("0000 010100 01  00000000000000 00")},
        {"16-bit form and runs longer than 255", Line({{300, 3}, {420, 0}}), 720,
         {0x03, 0xFF, 0x0B, 0x70, 0x3F, 0xC0, 0x00, 0x00}},
        {"single pixel at the line end", Line({{1, 2}, {1, 3}}), 720, {0x60, 0x00, 0x30}},
        {"runs capped by the frame width", Line({{300, 1}}), 100, {0x01, 0x91, 0x01, 0x91, 0x00, 0x01}},
        {"frame width below 1 still codes single pixels", Line({{3, 2}}), 0, {0x66, 0x00, 0x02}},
        {"frame width 4 takes the 8-bit form", Line({{9, 1}}), 4, {0x11, 0x11, 0x00, 0x01}},
    };
    for (const EncodeCase& c : cases) {
        ControlHeader header;
        ASSERT_EQ(EncodeSubPicture(Picture({c.line}), c.frameWidth, &header), UnitStatus::Ok) << c.name;
        EXPECT_EQ(header.fields[0].bytes, c.code) << c.name;
        EXPECT_TRUE(header.fields[1].bytes.empty()) << c.name << ": a one-line picture has no odd lines";
    }
}

TEST(RleEncodeTest, EvenAndOddLinesGoToTheirFields) {
    const IndexedBitmap picture = Picture({Line({{4, 1}}), Line({{4, 2}}), Line({{4, 3}})});
    ControlHeader header;
    ASSERT_EQ(EncodeSubPicture(picture, 720, &header), UnitStatus::Ok);
    EXPECT_EQ(header.fields[0].bytes, (Bytes{0x00, 0x01, 0x00, 0x03}));
    EXPECT_EQ(header.fields[1].bytes, (Bytes{0x00, 0x02}));
}

TEST(RleEncodeTest, EmptyPictureGivesEmptyFields) {
    // A width or height of 0 or below counts as an empty picture, even though 64 pixels are
    // present.
    for (const auto& [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -3}}) {
        IndexedBitmap picture;
        picture.width = w;
        picture.height = h;
        picture.pixels.assign(64, 0);
        ControlHeader header;
        // Field 0 is prefilled so the test sees that an empty picture clears old code rather than
        // leaving it.
        header.fields[0].bytes = {1, 2, 3};
        EXPECT_EQ(EncodeSubPicture(picture, 720, &header), UnitStatus::Ok);
        EXPECT_TRUE(header.fields[0].bytes.empty());
        EXPECT_TRUE(header.fields[1].bytes.empty());
    }
}

TEST(RleEncodeTest, RefusesAPixelBufferShorterThanThePicture) {
    IndexedBitmap picture = Picture({Line({{10, 1}}), Line({{10, 2}})});
    // Only 12 pixels remain for a 10 by 2 picture that needs 20.
    picture.pixels.resize(12);
    ControlHeader header;
    EXPECT_EQ(EncodeSubPicture(picture, 720, &header), UnitStatus::NotWritable);
    EXPECT_TRUE(header.fields[0].bytes.empty());
    EXPECT_TRUE(header.fields[1].bytes.empty());
    // A null header is refused with the same status.
    EXPECT_EQ(EncodeSubPicture(picture, 720, nullptr), UnitStatus::NotWritable);
}

// Fine noise over a full frame codes to some 100 KiB per field, more than a
// field's 16-bit length allows.
TEST(RleEncodeTest, RefusesACodeTooLargeForAField) {
    std::vector<Bytes> lines(576, Bytes(720));
    // (x + line) % 4 changes index at every pixel, so each line is 719 four-bit runs plus a 16-bit
    // line-end code; that is 2892 bits, or 362 bytes after padding, and 288 lines give 104256
    // bytes per field.
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (std::size_t x = 0; x < 720; ++x) lines[line][x] = Grey(static_cast<int>((x + line) % 4));
    ControlHeader header;
    // The odd field is prefilled to show that a refusal clears both fields.
    header.fields[1].bytes = {9};
    EXPECT_EQ(EncodeSubPicture(Picture(lines), 720, &header), UnitStatus::NotWritable);
    EXPECT_TRUE(header.fields[0].bytes.empty());
    EXPECT_TRUE(header.fields[1].bytes.empty());
}

TEST(RleEncodeTest, AFullFrameOfLongRunsFits) {
    std::mt19937 random(11);
    ControlHeader header;
    const IndexedBitmap picture = RandomPicture(random, 720, 576, true);
    ASSERT_EQ(EncodeSubPicture(picture, 720, &header), UnitStatus::Ok);
    EXPECT_LE(header.fields[0].bytes.size(), MaxFieldCodeSize);
    EXPECT_FALSE(header.fields[1].bytes.empty());
}

// The fast paths must give the very bytes of the plain model, and decoding
// must give back every pixel's colour index.
TEST(RleEncodeTest, RandomPicturesMatchTheModelAndDecodeBack) {
    std::mt19937 random(2024);
    const int widths[] = {1, 2, 3, 4, 7, 9, 16, 255, 256, 300, 517, 720};
    // Frame widths of 0 and below, and of 255 and 256, probe both ends of the clamp to 1..255.
    const int frameWidths[] = {720, 255, 256, 100, 16, 4, 3, 1, 0, -5};
    for (const int w : widths) {
        for (const int frameWidth : frameWidths) {
            const int h = 1 + static_cast<int>(random() % 6);
            const IndexedBitmap picture = RandomPicture(random, w, h, random() % 2 == 0);
            ControlHeader header;
            ASSERT_EQ(EncodeSubPicture(picture, frameWidth, &header), UnitStatus::Ok);
            // The model gets the cap as the encoder is expected to apply it: -5 and 0 become 1,
            // and 256 and 720 become 255.
            const int cap = std::clamp(frameWidth, 1, 255);
            for (int f = 0; f < 2; ++f)
                ASSERT_EQ(header.fields[f].bytes, ModelEncodeField(picture, f, cap))
                    << "width " << w << ", frame width " << frameWidth << ", field " << f;

            // The decoder sizes its picture from the rectangle, so the rectangle is set to the
            // encoded picture's w by h.
            header.rect = DisplayRect{0, 0, w - 1, h - 1};
            IndexedBitmap decoded;
            DecodeSubPicture(header, &decoded);
            ASSERT_EQ(decoded.width, w);
            ASSERT_EQ(decoded.height, h);
            for (int line = 0; line < h; ++line) {
                Bytes expected = DecodedLine(picture, line);
                // Decoding yields colour indices, so the original greys are mapped to indices
                // before the lines are compared.
                for (auto& pixel : expected) pixel = ColourIndex(pixel);
                ASSERT_EQ(DecodedLine(decoded, line), expected) << "width " << w << ", line " << line;
            }
        }
    }
}

TEST(RleDecodeTest, ReplacesThePictureWithOneOfTheRectsSize) {
    // A 9 by 2 picture full of 7s is replaced rather than merged into, and the empty fields leave
    // all 15 pixels at 0.
    IndexedBitmap picture{9, 2, Bytes(18, 7)};
    DecodeSubPicture(HeaderWith(5, 3, {}), &picture);
    EXPECT_EQ(picture.width, 5);
    EXPECT_EQ(picture.height, 3);
    EXPECT_EQ(picture.pixels, Bytes(15, 0));
}

TEST(RleDecodeTest, RectanglesGiveTheirSizeAtLeastOneAndAtMost4096) {
    struct Case {
        DisplayRect rect;
        int width, height;
    };
    // Width and height are right minus left plus one, clamped to 1..4096; a right edge before the
    // left, as in {10, 20, 9, 19}, gives 1, and the full int32 span must give 4096 rather than a
    // wrapped value.
    const Case cases[] = {
        {{0, 0, 0, 0}, 1, 1},
        {{10, 20, 9, 19}, 1, 1},
        {{4095, 4095, 0, 0}, 1, 1},
        {{0, 0, 4095, 4095}, 4096, 4096},
        {{-100000, 0, 100000, 1}, 4096, 2},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 4096, 4096},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 1, 1},
    };
    for (const Case& c : cases) {
        ControlHeader header;
        header.rect = c.rect;
        header.fields[0].bytes = {0x00, 0x03};
        IndexedBitmap picture;
        DecodeSubPicture(header, &picture);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        EXPECT_EQ(DecodedLine(picture, 0), Bytes(static_cast<std::size_t>(c.width), 3));
    }
}

struct DecodeCase {
    const char* name;
    int width;
    int height;
    Bytes even;
    Bytes odd;
    std::vector<Bytes> lines;  // expected picture, top line first
};

TEST(RleDecodeTest, CodesDecodeToTheirPixels) {
    const DecodeCase cases[] = {
        {"short run then line end", 10, 1, {0xD0, 0x00, 0x00}, {}, {{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}}},
        {"run that ends the line moves to the next byte", 4, 3, {0xF4, 0x60, 0x00}, {},
         {{3, 3, 3, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}},
        {"8-, 12- and 16-bit forms", 240, 1,
         FromBits("00 0101 11  0000 010100 01  000000 11001000 10  00000000000000 11"), {},
         {Indices({{5, 3}, {20, 1}, {200, 2}, {15, 3}})}},
        {"20-bit form (10-bit count)", 1000, 1, FromBits("00000000 0100101100 10"), {},
         {Indices({{300, 2}, {700, 0}})}},
        {"24-bit form (12-bit count)", 3000, 1, FromBits("0000000000 100101100000 01"), {},
         {Indices({{2400, 1}, {600, 0}})}},
        {"28-bit form (14-bit count) cut at the line end", 50, 3,
         FromBits("000000000000 11111111111111 11 0000  0111"), {},
         {Indices({{50, 3}}), Indices({{50, 0}}), Indices({{1, 3}, {49, 0}})}},
        {"run cut at the line end skips the rest of its byte", 2, 3, {0xF5, 0x60}, {},
         {{3, 3}, {0, 0}, {2, 0}}},
        {"codes after the last line decode into it again", 3, 2, {0x00, 0x03, 0x50}, {0xAB},
         {{1, 0, 0}, {2, 2, 3}}},
        {"odd field of a one-line picture is not decoded", 4, 1, {0x00, 0x01}, {0x00, 0x03}, {{1, 1, 1, 1}}},
        {"both fields interlace", 2, 4, {0x00, 0x01, 0x00, 0x02}, {0x00, 0x03}, {{1, 1}, {3, 3}, {2, 2}, {0, 0}}},
        {"code running past the field's end reads 0 bits", 20, 1, {0xB0, 0x06}, {},
         {Indices({{2, 3}, {18, 0}})}},
        {"field without data leaves index 0", 6, 2, {}, {}, {Bytes(6, 0), Bytes(6, 0)}},
    };
    for (const DecodeCase& c : cases) {
        IndexedBitmap picture;
        DecodeSubPicture(HeaderWith(c.width, c.height, c.even, c.odd), &picture);
        ASSERT_EQ(picture.height, c.height) << c.name;
        for (int line = 0; line < c.height; ++line) {
            EXPECT_EQ(DecodedLine(picture, line), c.lines[static_cast<std::size_t>(line)])
                << c.name << ", line " << line;
        }
    }
}

// Random and truncated field bytes at random sizes: never out of bounds (the
// sanitizers watch), and the same pixels as the plain model.
TEST(RleDecodeTest, MalformedFieldsDecodeLikeTheModel) {
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        // One round in four allows widths up to 1000, wide enough for the 10- to 14-bit counts;
        // the other rounds stay under 41.
        const int w = 1 + static_cast<int>(random() % (round % 4 == 0 ? 1000 : 40));
        const int h = 1 + static_cast<int>(random() % 9);
        Bytes fields[2];
        for (Bytes& field : fields) {
            // Field sizes run from 0 to 63 bytes, an empty field included.
            field.resize(random() % 64);
            const bool sparse = random() % 2 == 0;  // mostly 0 bits: long and line-end codes
            // A sparse field keeps a random byte one time in eight and is 0 otherwise.
            for (auto& byte : field) byte = static_cast<std::uint8_t>(sparse ? (random() % 8 == 0 ? random() : 0) : random());
        }
        IndexedBitmap picture;
        DecodeSubPicture(HeaderWith(w, h, fields[0], fields[1]), &picture);
        // The whole pixel buffer is compared, so lines that no code reaches must stay 0 just as in
        // the model.
        ASSERT_EQ(picture.pixels, ModelDecode(w, h, fields)) << "round " << round;
    }
}

TEST(RleDecodeTest, TruncatedCodeOfARealPictureKeepsWhatItHolds) {
    std::mt19937 random(5);
    const IndexedBitmap original = RandomPicture(random, 64, 6, false);
    ControlHeader header;
    ASSERT_EQ(EncodeSubPicture(original, 720, &header), UnitStatus::Ok);
    // Each field keeps its first half plus one byte, so even an empty field becomes a single 0
    // byte.
    for (auto& field : header.fields) field.bytes.resize(field.bytes.size() / 2 + 1);
    header.rect = DisplayRect{0, 0, 63, 5};
    IndexedBitmap decoded;
    DecodeSubPicture(header, &decoded);
    const Bytes fields[2] = {header.fields[0].bytes, header.fields[1].bytes};
    EXPECT_EQ(decoded.pixels, ModelDecode(64, 6, fields));
    Bytes top = DecodedLine(original, 0);
    for (auto& pixel : top) pixel = ColourIndex(pixel);
    EXPECT_EQ(DecodedLine(decoded, 0), top);
}

TEST(RleDecodeTest, NullPictureIsIgnored) {
    // A null output picture must be accepted; the test passes if the call returns.
    DecodeSubPicture(HeaderWith(4, 4, {0x12, 0x34}), nullptr);
}

}  // namespace
}  // namespace ostrel
