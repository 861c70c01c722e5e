// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the one picture loader: a PNG and a bitmap of the same picture
// load alike and encode to the same ".sup", for every PNG colour type, bit
// depth and interlacing; PNG files it refuses fail as bad bitmaps do.
#include "encoder/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "encoder/bitmap_file.h"
#include "encoder/encoder_driver.h"
#include "platform/png_image.h"
#include "support/encoder_fixture.h"
#include "support/png_file.h"
#include "support/program_run.h"
#include "frontend/output_gate.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using fixture::TempFolder;
using platform::PngColourType;
using platform::PngPicture;

constexpr int Width = 57;
constexpr int Height = 23;

// The number of samples stored per pixel for each colour type. Grey and Palette fall to the
// default of one, and the alpha channel counts as one of the two or four.
int ChannelsOf(PngColourType type) {
    switch (type) {
        case PngColourType::GreyAlpha: return 2;
        case PngColourType::Rgb: return 3;
        case PngColourType::Rgba: return 4;
        default: return 1;
    }
}

// An 8-bit level that crosses the four grey bands across the picture.
std::uint8_t LevelAt(int x, int y, int channel) {
    // Channel 1 of a pixel sits 71 levels from channel 0, so the colour channels differ; for
    // example, x=3, y=2, channel 1 gives 27+10+71 = 108.
    return static_cast<std::uint8_t>((x * 9 + y * 5 + channel * 71) % 256);
}

// Alphas on both sides of one half, at 8 and 16 bits.
std::uint16_t AlphaAt(int x, int y, int depth) {
    static const std::uint16_t Eight[] = {0, 127, 128, 255};
    static const std::uint16_t Sixteen[] = {0, 32767, 32768, 65535};
    // The index cycles through the four alphas along a row and shifts by two on each new row. The
    // first two entries lie below half and the last two at or above it.
    const int i = (x + 2 * y) % 4;
    return depth == 16 ? Sixteen[i] : Eight[i];
}

// This uses the same index as AlphaAt, so it is true only for 128/255 and 32768/65535. For
// example, x=1, y=0 gives index 1 and alpha 127, so that pixel is background.
bool Opaque(int x, int y) { return (x + 2 * y) % 4 >= 2; }

// The PNG of one case, and the colour each pixel shows (black where it is
// background), which is what the bitmap holds.
struct PictureCase {
    PngPicture png;
    // There is one entry per pixel, row by row at index y*Width+x, which is how the bitmap writer
    // below reads it.
    std::vector<std::array<std::uint8_t, 3>> colours;
};

PictureCase MakeCase(PngColourType type, int depth, bool interlaced) {
    PictureCase c;
    c.png.width = Width;
    c.png.height = Height;
    c.png.colourType = type;
    c.png.bitDepth = depth;
    c.png.interlaced = interlaced;
    // The number of distinct levels a sample can take below 16 bits: 2 at depth 1, 4 at 2, 16 at 4
    // and 256 at 8. At 16 it is also 256, but the grey and colour branch does not use it.
    const int levels = 1 << std::min(depth, 8);
    // The palette runs its first component up from 0 to 255 and its third down from 255 to 0, so
    // each index has its own colour that the bitmap must reproduce.
    if (type == PngColourType::Palette)
        for (int i = 0; i < levels; ++i)
            c.png.palette.push_back({static_cast<std::uint8_t>(i * 255 / (levels - 1)), static_cast<std::uint8_t>(i * 37),
                                     static_cast<std::uint8_t>(255 - i * 255 / (levels - 1))});
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            std::array<std::uint8_t, 3> colour{};
            for (int ch = 0; ch < ChannelsOf(type); ++ch) {
                // The last channel of GreyAlpha and Rgba is alpha: it goes into the samples but
                // never into the shown colour.
                const bool alpha = (type == PngColourType::GreyAlpha && ch == 1) || (type == PngColourType::Rgba && ch == 3);
                if (alpha) {
                    c.png.samples.push_back(AlphaAt(x, y, depth));
                    continue;
                }
                std::uint16_t sample = 0;
                std::uint8_t level = 0;
                if (type == PngColourType::Palette) {
                    // A palette pixel has one sample, the index, and shows that entry's colour.
                    sample = static_cast<std::uint16_t>(LevelAt(x, y, 0) % levels);
                    colour = c.png.palette[sample];
                } else if (depth < 8) {
                    sample = static_cast<std::uint16_t>(LevelAt(x, y, ch) % levels);
                    // Low depths scale the index to 8 bits: at depth 2, sample 1 gives 85 and
                    // sample 3 gives 255.
                    level = static_cast<std::uint8_t>(sample * 255 / (levels - 1));
                } else {
                    level = LevelAt(x, y, ch);
                    // 16 bits: the level widened, with low bits that must not change it.
                    const int low = (x * 13 + y) % 100;
                    // level*257 puts the level in both bytes. low (0 to 99) is added below 128 and
                    // subtracted from 128 up, so the sample stays within 0..65535 and its high
                    // byte stays the level; for example, level 200 with low 99 gives 51301, whose
                    // high byte is 200.
                    sample = depth == 16 ? static_cast<std::uint16_t>(level * 257 + (level < 128 ? low : -low)) : level;
                }
                c.png.samples.push_back(sample);
                // Grey copies its level to all three components, while Rgb fills one component per
                // channel as the loop reaches it.
                if (type == PngColourType::Grey || type == PngColourType::GreyAlpha) colour = {level, level, level};
                if (type == PngColourType::Rgb || type == PngColourType::Rgba) colour[ch] = level;
            }
            const bool hasAlpha = type == PngColourType::GreyAlpha || type == PngColourType::Rgba;
            // Pixels with alpha below half are written black in the bitmap, the background the PNG
            // loader must also give them.
            c.colours.push_back(hasAlpha && !Opaque(x, y) ? std::array<std::uint8_t, 3>{} : colour);
        }
    }
    return c;
}

std::vector<std::uint8_t> EncodeReferenceTo(const TempFolder& folder, const std::string& picture) {
    const fs::path source = folder.path / "movie.txt";
    // This is one subtitle from frame 10 to frame 20, whose text names the picture file lying
    // beside movie.txt.
    const std::string text = "{10}{20}{" + picture + "}\n";
    fixture::WriteFileBytes(source, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Standard output is captured and dropped only to keep the encoder's messages out of the test
    // log.
    testing::internal::CaptureStdout();
    const FileOutcome outcome = ostrel::RunFileHandler(EncodeSourceFile, OptionList{}, source.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.status, FileStatus::Ok);
    // Both calls write the same movie.sup, so each result is read here before the next call
    // overwrites it.
    return fixture::ReadFileBytes(folder.path / "movie.sup");
}

TEST(PictureFile, PngAndBitmapOfOnePictureGiveTheSameSup) {
    struct Case {
        PngColourType type;
        int depth;
    };
    const Case cases[] = {
        {PngColourType::Grey, 1},       {PngColourType::Grey, 2},      {PngColourType::Grey, 4},
        {PngColourType::Grey, 8},       {PngColourType::Grey, 16},     {PngColourType::GreyAlpha, 8},
        {PngColourType::GreyAlpha, 16}, {PngColourType::Palette, 1},   {PngColourType::Palette, 2},
        {PngColourType::Palette, 4},    {PngColourType::Palette, 8},   {PngColourType::Rgb, 8},
        {PngColourType::Rgb, 16},       {PngColourType::Rgba, 8},      {PngColourType::Rgba, 16},
    };
    TempFolder folder;
    fixture::ProfileScope profile(folder.path);
    for (const Case& c : cases) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE("colour type " + std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.depth) +
                         (interlaced ? " bits, interlaced" : " bits"));
            const PictureCase picture = MakeCase(c.type, c.depth, interlaced);
            // The same two file names are rewritten for every case, so each load and encode sees
            // only the current case.
            const fs::path png = folder.path / "picture.png";
            const fs::path bmp = folder.path / "picture.bmp";
            ASSERT_EQ(fixture::WritePngFile(png, picture.png), platform::PngResult::Ok);
            fixture::WriteColourBitmap(bmp, Width, Height,
                                       [&](int x, int y) { return picture.colours[static_cast<std::size_t>(y) * Width + x]; });

            IndexedBitmap fromPng;
            IndexedBitmap fromBmp;
            ASSERT_EQ(LoadPictureFile(png.c_str(), &fromPng), BitmapFileResult::Ok);
            ASSERT_EQ(LoadPictureFile(bmp.c_str(), &fromBmp), BitmapFileResult::Ok);
            EXPECT_EQ(fromPng.width, Width);
            EXPECT_EQ(fromPng.height, Height);
            EXPECT_EQ(fromBmp.width, Width);
            EXPECT_EQ(fromBmp.height, Height);
            // Comparing the loaded pixels first makes a mismatch show up at the loader rather than
            // as differing encoded bytes.
            ASSERT_TRUE(fromPng.pixels == fromBmp.pixels);

            const std::vector<std::uint8_t> viaPng = EncodeReferenceTo(folder, "picture.png");
            const std::vector<std::uint8_t> viaBmp = EncodeReferenceTo(folder, "picture.bmp");
            // Two empty results would compare equal, so the PNG encoding must also be non-empty.
            EXPECT_FALSE(viaPng.empty());
            EXPECT_TRUE(viaPng == viaBmp);
        }
    }
}

TEST(PictureFile, BadPngFailsWithTheBitmapCodes) {
    TempFolder folder;
    PngPicture picture;
    picture.width = 30;
    picture.height = 20;
    // There are 600 = 30*20 samples, all 200; the final check expects every loaded pixel to hold
    // that value.
    picture.samples.assign(600, 200);
    const fs::path good = folder.path / "good.png";
    ASSERT_EQ(fixture::WritePngFile(good, picture), platform::PngResult::Ok);
    const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(good);
    auto write = [&](const char* name, const std::vector<std::uint8_t>& content) {
        fixture::WriteFileBytes(folder.path / name, content);
        return (folder.path / name).string();
    };
    // This copy of the good file has one byte flipped but the same length, so its failure comes
    // from the content (NotSupported), not ShortRead.
    std::vector<std::uint8_t> damaged = bytes;
    const std::string data = "IDAT";
    // This finds the IDAT chunk type; chunk[6] is two bytes past its end, inside the chunk's data.
    const auto chunk = std::search(damaged.begin(), damaged.end(), data.begin(), data.end());
    ASSERT_NE(chunk, damaged.end());
    chunk[6] ^= 0xFF;  // inside the compressed rows
    // The picture is one pixel wider than MaxPictureDimension: the PNG writer accepts it, but the
    // loader must refuse it.
    PngPicture wide;
    wide.width = MaxPictureDimension + 1;
    wide.height = 1;
    wide.bitDepth = 1;
    wide.samples.assign(static_cast<std::size_t>(wide.width), 0);
    const fs::path widePath = folder.path / "wide.png";
    ASSERT_EQ(fixture::WritePngFile(widePath, wide), platform::PngResult::Ok);
    const struct {
        std::string path;
        BitmapFileResult code;
    } cases[] = {
        {(folder.path / "absent.png").string(), BitmapFileResult::CannotOpen},
        {folder.path.string(), BitmapFileResult::CannotOpen},
        {write("cut.png", {bytes.begin(), bytes.end() - 30}), BitmapFileResult::ShortRead},
        {write("damaged.png", damaged), BitmapFileResult::NotSupported},
        {widePath.string(), BitmapFileResult::NotSupported},
        // Neither PNG nor bitmap: the bitmap loader's answers.
        {write("short.png", {'h', 'e', 'l', 'l', 'o'}), BitmapFileResult::ShortRead},
        {write("text.png", std::vector<std::uint8_t>(100, 'x')), BitmapFileResult::NotSupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        IndexedBitmap loaded;
        // The pixels are filled beforehand so the check below shows that a failed load empties
        // them rather than leaving earlier content.
        loaded.pixels.assign(5, 1);
        EXPECT_EQ(LoadPictureFile(c.path.c_str(), &loaded), c.code);
        EXPECT_TRUE(loaded.pixels.empty());
    }
    IndexedBitmap loaded;
    ASSERT_EQ(LoadPictureFile(good.c_str(), &loaded), BitmapFileResult::Ok);
    EXPECT_EQ(loaded.width, 30);
    EXPECT_EQ(loaded.height, 20);
    EXPECT_EQ(loaded.pixels, std::vector<std::uint8_t>(30u * 20, 200));
}

}  // namespace
}  // namespace ostrel
