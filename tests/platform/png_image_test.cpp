// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of PNG reading and writing: every colour type and bit depth, plain
// and interlaced, read back as 8-bit RGBA; and the files the reader refuses.
#include "platform/png_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel::platform {
namespace {

using fixture::TempFolder;

// The picture as the reader delivers it: width, height and four bytes per pixel, in rows from top
// to bottom.
struct Rgba {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The size callback allocates the buffer once, then the row callback copies each finished RGBA row
// into it at offset y*width*4. Pixels start as 0xEE, so a row the reader never delivers shows up
// as wrong bytes rather than as zeros.
PngResult Read(const std::string& path, Rgba* image, std::int32_t maxDimension = 16384) {
    PngRowSink sink;
    sink.size = [&](std::int32_t w, std::int32_t h) {
        image->width = w;
        image->height = h;
        // The product is formed in size_t, so w*h*4 does not overflow int for large sizes.
        image->pixels.assign(static_cast<std::size_t>(w) * h * 4, 0xEE);
        return PngResult::Ok;
    };
    sink.row = [&](std::int32_t y, const std::uint8_t* rgba) {
        // Each call copies exactly one row of 4*width bytes, with the offset computed in
        // ptrdiff_t.
        std::copy(rgba, rgba + 4 * image->width, image->pixels.begin() + 4 * static_cast<std::ptrdiff_t>(y) * image->width);
    };
    return ReadPngImage(path.c_str(), maxDimension, sink);
}

// Samples per pixel for each colour type; Grey and Palette fall to the default of 1.
int ChannelsOf(PngColourType type) {
    switch (type) {
        case PngColourType::GreyAlpha: return 2;
        case PngColourType::Rgb: return 3;
        case PngColourType::Rgba: return 4;
        default: return 1;
    }
}

// A sample that wanders over the whole range of `depth` bits.
std::uint16_t SampleAt(int x, int y, int channel, int depth) {
    // The multiply scrambles neighbouring coordinates; the shift drops the low bits and the mask
    // keeps depth bits, so samples run 0 to 3 at depth 2 and 0 to 65535 at depth 16.
    const std::uint32_t value = static_cast<std::uint32_t>(x * 37 + y * 101 + channel * 59) * 2654435761u;
    return static_cast<std::uint16_t>((value >> 8) & ((1u << depth) - 1));
}

std::uint8_t ToEightBits(std::uint16_t sample, int depth) {
    // 16-bit samples scale down with rounding: 65535 gives 255, and 32768 gives
    // (32768*255+32767)/65535 = 128.
    if (depth == 16) return static_cast<std::uint8_t>((sample * 255u + 32767u) / 65535u);
    // Lower depths scale up by truncating division: at depth 4, 15 gives 255 and 7 gives 7*255/15
    // = 119; at depth 1, 1 gives 255.
    return static_cast<std::uint8_t>(sample * 255u / ((1u << depth) - 1));
}

TEST(PngImage, EveryColourTypeAndDepthReadsAsRgba) {
    struct Case {
        PngColourType type;
        int depth;
    };
    // These are the fifteen colour-type and depth combinations the PNG standard allows, and each
    // is written both plain and interlaced.
    const Case cases[] = {
        {PngColourType::Grey, 1},      {PngColourType::Grey, 2},      {PngColourType::Grey, 4},
        {PngColourType::Grey, 8},      {PngColourType::Grey, 16},     {PngColourType::GreyAlpha, 8},
        {PngColourType::GreyAlpha, 16}, {PngColourType::Palette, 1},  {PngColourType::Palette, 2},
        {PngColourType::Palette, 4},   {PngColourType::Palette, 8},   {PngColourType::Rgb, 8},
        {PngColourType::Rgb, 16},      {PngColourType::Rgba, 8},      {PngColourType::Rgba, 16},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.depth) +
                         (interlaced ? " interlaced" : ""));
            PngPicture picture;
            picture.width = 13;  // odd sizes leave partial bytes and short interlace passes
            picture.height = 11;
            picture.colourType = c.type;
            picture.bitDepth = c.depth;
            picture.interlaced = interlaced;
            const int channels = ChannelsOf(c.type);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    for (int ch = 0; ch < channels; ++ch) picture.samples.push_back(SampleAt(x, y, ch, c.depth));
            // One entry per possible index, from 2 at depth 1 to 256 at depth 8, so every sample
            // is a valid index. Entry i is (3i, 255-i, 7i), and products above 255 wrap modulo 256
            // in the cast.
            if (c.type == PngColourType::Palette)
                for (int i = 0; i < (1 << c.depth); ++i)
                    picture.palette.push_back({static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                                               static_cast<std::uint8_t>(i * 7)});
            const std::string path = (folder.path / "picture.png").string();
            // The same path is overwritten for every case, and the ASSERT stops the test at the
            // first case that fails to write.
            ASSERT_EQ(fixture::WritePngFile(path, picture), PngResult::Ok);

            Rgba image;
            ASSERT_EQ(Read(path, &image), PngResult::Ok);
            ASSERT_EQ(image.width, 13);
            ASSERT_EQ(image.height, 11);
            for (int y = 0; y < 11; ++y) {
                for (int x = 0; x < 13; ++x) {
                    const std::uint8_t* got = &image.pixels[4 * (static_cast<std::size_t>(y) * 13 + x)];
                    std::array<std::uint8_t, 4> want{};
                    auto sample = [&](int ch) { return ToEightBits(SampleAt(x, y, ch, c.depth), c.depth); };
                    switch (c.type) {
                        // Grey is copied into all three colour channels, and types without alpha
                        // come out opaque at 255.
                        case PngColourType::Grey: want = {sample(0), sample(0), sample(0), 255}; break;
                        case PngColourType::GreyAlpha: want = {sample(0), sample(0), sample(0), sample(1)}; break;
                        case PngColourType::Rgb: want = {sample(0), sample(1), sample(2), 255}; break;
                        case PngColourType::Rgba: want = {sample(0), sample(1), sample(2), sample(3)}; break;
                        case PngColourType::Palette: {
                            // A palette pixel is looked up with its raw index, not with a value
                            // scaled to eight bits.
                            const auto& entry = picture.palette[SampleAt(x, y, 0, c.depth)];
                            want = {entry[0], entry[1], entry[2], 255};
                            break;
                        }
                    }
                    // Comparing all four bytes at once prints both pixels on failure, and ASSERT
                    // stops at the first wrong pixel so one error does not flood the output.
                    ASSERT_EQ(std::vector<std::uint8_t>(got, got + 4), std::vector<std::uint8_t>(want.begin(), want.end()))
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

TEST(PngImage, TransparencyChunksGiveAlpha) {
    TempFolder folder;
    const std::string path = (folder.path / "t.png").string();
    PngPicture palette;
    palette.width = 4;
    palette.height = 1;
    palette.colourType = PngColourType::Palette;
    palette.bitDepth = 2;
    palette.samples = {0, 1, 2, 3};
    palette.palette = {{{10, 10, 10}}, {{20, 20, 20}}, {{30, 30, 30}}, {{40, 40, 40}}};
    palette.paletteAlpha = {0, 127, 128};  // the fourth entry stays opaque
    ASSERT_EQ(fixture::WritePngFile(path, palette), PngResult::Ok);
    Rgba image;
    ASSERT_EQ(Read(path, &image), PngResult::Ok);
    // 127 and 128 come through unchanged, so palette alpha is copied as it is and not rounded.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{10, 10, 10, 0, 20, 20, 20, 127, 30, 30, 30, 128, 40, 40, 40, 255}));

    PngPicture keyed;
    keyed.width = 3;
    keyed.height = 1;
    keyed.colourType = PngColourType::Grey;
    keyed.bitDepth = 16;
    // With the key at 1000, the first and third pixels must become transparent while 2000 stays
    // opaque.
    keyed.samples = {1000, 2000, 1000};
    keyed.hasTransparentColour = true;
    keyed.transparentColour = {1000, 0, 0};
    ASSERT_EQ(fixture::WritePngFile(path, keyed), PngResult::Ok);
    ASSERT_EQ(Read(path, &image), PngResult::Ok);
    // Bytes 3, 7 and 11 are the alpha bytes of the three pixels.
    EXPECT_EQ(image.pixels[3], 0);
    EXPECT_EQ(image.pixels[7], 255);
    EXPECT_EQ(image.pixels[11], 0);
}

TEST(PngImage, RefusedFiles) {
    TempFolder folder;
    const std::string good = (folder.path / "good.png").string();
    PngPicture picture;
    picture.width = 40;
    picture.height = 30;
    // The picture has one sample per pixel, and every sample stays below 256.
    picture.samples.assign(40 * 30, 0);
    for (std::size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = static_cast<std::uint16_t>(i * 7 % 256);
    ASSERT_EQ(fixture::WritePngFile(good, picture), PngResult::Ok);
    const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(good);
    // Writes a changed copy under its own name and returns its path for Read.
    auto variant = [&](const std::string& name, std::vector<std::uint8_t> content) {
        const std::string path = (folder.path / name).string();
        fixture::WriteFileBytes(path, content);
        return path;
    };
    Rgba image;
    // A missing file gives CannotOpen, which is kept apart from the results for files that open.
    EXPECT_EQ(Read((folder.path / "absent.png").string(), &image), PngResult::CannotOpen);
    // Five bytes end inside the 8-byte signature, twenty inside the header chunk and half the file
    // inside the data; all three count as Truncated rather than NotSupported.
    EXPECT_EQ(Read(variant("short.png", {bytes.begin(), bytes.begin() + 5}), &image), PngResult::Truncated);
    EXPECT_EQ(Read(variant("cut.png", {bytes.begin(), bytes.begin() + bytes.size() / 2}), &image), PngResult::Truncated);
    EXPECT_EQ(Read(variant("head.png", {bytes.begin(), bytes.begin() + 20}), &image), PngResult::Truncated);
    std::vector<std::uint8_t> damaged = bytes;
    // The header chunk ends at byte 33 and stays intact, so the file is still taken as PNG and the
    // broken data give NotSupported.
    for (std::size_t i = 40; i < damaged.size() - 20; ++i) damaged[i] ^= 0x5A;  // picture data and its checksums
    EXPECT_EQ(Read(variant("damaged.png", damaged), &image), PngResult::NotSupported);
    std::vector<std::uint8_t> foreign = bytes;
    // Changing the second signature byte makes the file not a PNG at all.
    foreign[1] = 'Q';
    EXPECT_EQ(Read(variant("foreign.png", foreign), &image), PngResult::NotSupported);
    // A valid signature followed by 5000 patterned bytes that form no valid chunks.
    std::vector<std::uint8_t> garbage(bytes.begin(), bytes.begin() + 8);
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 131 + 7));
    EXPECT_EQ(Read(variant("garbage.png", garbage), &image), PngResult::NotSupported);

    // A limit of 39 refuses the 40-wide picture, while 40 accepts it, so a size equal to the limit
    // is allowed.
    EXPECT_EQ(Read(good, &image, 39), PngResult::NotSupported);  // wider than allowed
    EXPECT_EQ(Read(good, &image, 40), PngResult::Ok);
    PngRowSink refusing;
    // The sink's own refusal is returned unchanged, and no row may follow it.
    refusing.size = [](std::int32_t, std::int32_t) { return PngResult::NoMemory; };
    refusing.row = [](std::int32_t, const std::uint8_t*) { FAIL() << "no row after a refusal"; };
    EXPECT_EQ(ReadPngImage(good.c_str(), 100, refusing), PngResult::NoMemory);
}

// Files whose declared lengths and sizes would take far more memory than
// their bytes can fill: a chunk that claims about a gigabyte, and a 16384 x
// 16384 interlaced picture with a few rows of data. Both are refused without
// the picture's memory ever being asked for.
TEST(PngImage, DeclaredSizesTakeNoMemoryTheBytesCannotFill) {
    const std::string fixtures = std::string(fixture::TestSources) + "/platform/fixtures/";
    const struct {
        const char* name;
        PngResult result;
    } cases[] = {
        {"chunk_claims_a_gigabyte.png", PngResult::Truncated},
        {"header_claims_16384_square.png", PngResult::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        PngRowSink sink;
        // The flag records any call for a size; it must stay false, so both files are rejected
        // before a size is ever reported.
        sink.size = [&](std::int32_t, std::int32_t) {
            asked = true;
            return PngResult::NoMemory;
        };
        sink.row = [](std::int32_t, const std::uint8_t*) {};
        EXPECT_EQ(ReadPngImage((fixtures + c.name).c_str(), 16384, sink), c.result);
        EXPECT_FALSE(asked);
    }
}

TEST(PngImage, WriterRefusesWhatPngCannotHold) {
    TempFolder folder;
    const std::string path = (folder.path / "x.png").string();
    PngPicture picture;
    picture.width = 2;
    picture.height = 1;
    picture.samples = {0, 1};
    // 3 is not a depth PNG allows.
    picture.bitDepth = 3;
    EXPECT_EQ(fixture::WritePngFile(path, picture), PngResult::NotSupported);  // no such depth
    picture.bitDepth = 1;
    // A sample of 2 needs two bits, more than depth 1 holds.
    picture.samples = {0, 2};
    EXPECT_EQ(fixture::WritePngFile(path, picture), PngResult::NotSupported);  // sample above the depth
    picture.samples = {0};
    EXPECT_EQ(fixture::WritePngFile(path, picture), PngResult::NotSupported);  // too few samples
    picture.samples = {0, 1};
    picture.colourType = PngColourType::Palette;
    EXPECT_EQ(fixture::WritePngFile(path, picture), PngResult::NotSupported);  // no palette
    // A default-constructed picture is refused as well.
    EXPECT_EQ(fixture::WritePngFile((folder.path / "none.png"), PngPicture{}), PngResult::NotSupported);
    picture.colourType = PngColourType::Palette;
    std::vector<std::uint8_t> bytes{1, 2, 3};
    // The in-memory encoder refuses the same palette-less picture and empties the vector, which
    // held three bytes before.
    EXPECT_EQ(EncodePngImage(picture, &bytes), PngResult::NotSupported);
    EXPECT_TRUE(bytes.empty());
}

// Encoding to memory and writing a file must give identical bytes, and the encoded bytes start
// with the PNG signature.
TEST(PngImage, CodedInMemoryAsInAFile) {
    TempFolder folder;
    PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.colourType = PngColourType::Palette;
    picture.bitDepth = 2;
    // Four entries fill a 2-bit palette, and the samples use every index.
    picture.palette = {{0, 0, 0}, {100, 100, 100}, {200, 200, 200}, {255, 255, 255}};
    picture.samples = {0, 1, 2, 3, 2, 1};
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(EncodePngImage(picture, &bytes), PngResult::Ok);
    const std::string path = (folder.path / "p.png").string();
    ASSERT_EQ(fixture::WritePngFile(path, picture), PngResult::Ok);
    EXPECT_EQ(bytes, fixture::ReadFileBytes(path));
    EXPECT_TRUE(HasPngSignature(bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace ostrel::platform
