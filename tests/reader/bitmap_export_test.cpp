// SPDX-License-Identifier: GPL-3.0-or-later
// The export palette and the bitmap files written for decoded pictures.
#include "reader/bitmap_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/program_run.h"
#include "supkit/rle_codec.h"

namespace ostrel {
namespace {

using fixture::ReadFileBytes;
using fixture::TempFolder;

std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A picture of colour indices of the given size as the decoder makes it,
// pixel i of the buffer holding i % 4.
IndexedBitmap TestPicture(std::int32_t width, std::int32_t height) {
    IndexedBitmap picture{width, height, {}};
    for (std::int32_t i = 0; i < width * height; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % 4));
    return picture;
}

// Saves the picture as an output of a run over one input beside it; true
// when it was written without a problem.
bool Save(const IndexedBitmap& picture, const std::filesystem::path& path) {
    const std::string input = (path.parent_path() / "input.sup").string();
    const OptionList options;
    OutputGate gate;
    StartRun(&gate, &options, {input}, {});
    StartInput(&gate, input);
    FileOutcome outcome;
    const bool saved = !SaveIndexedBitmap(picture, path.string(), &gate, &outcome).empty();
    PlaceOutputs(&gate, &outcome);
    return saved && outcome.problems.empty();
}

TEST(BitmapExport, PaletteGreysKeepEveryColourIndex) {
    const std::uint8_t greys[] = {0, 100, 170, 255};
    for (int index = 0; index < 4; ++index) {
        const RgbQuad& entry = ExportPalette[index];
        EXPECT_EQ(entry.blue, greys[index]);
        EXPECT_EQ(entry.green, greys[index]);
        EXPECT_EQ(entry.red, greys[index]);
        EXPECT_EQ(entry.reserved, 0);
        // The encoder reads a grey level's top two bits as the colour index.
        EXPECT_EQ(ColourIndex(entry.red), index);
    }
}

TEST(BitmapExport, ExportedTableHas256EntriesStartingWithThePalette) {
    TempFolder folder;
    const auto path = folder.path / "one.bmp";
    ASSERT_TRUE(Save(TestPicture(1, 1), path));
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 1078u + 4u);
    EXPECT_EQ(Little32(file, 10), 54u + 4u * 256u);  // the pixels follow 256 entries
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = &file[54 + 4 * static_cast<std::size_t>(i)];
        const RgbQuad expected = i < 4 ? ExportPalette[static_cast<std::size_t>(i)] : RgbQuad{};
        EXPECT_EQ(entry[0], expected.blue) << i;
        EXPECT_EQ(entry[1], expected.green) << i;
        EXPECT_EQ(entry[2], expected.red) << i;
        EXPECT_EQ(entry[3], 0) << i;
    }
}

TEST(BitmapExport, TenByThreePictureMakesAFileOf1114Bytes) {
    TempFolder folder;
    const auto path = folder.path / "block.bmp";
    const IndexedBitmap picture = TestPicture(10, 3);
    ASSERT_TRUE(Save(picture, path));
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 1114u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Little32(file, 2), 1114u);     // bfSize
    EXPECT_EQ(Little32(file, 6), 0u);        // reserved
    EXPECT_EQ(Little32(file, 10), 1078u);    // bfOffBits
    EXPECT_EQ(Little32(file, 14), 40u);      // biSize
    EXPECT_EQ(Little32(file, 18), 10u);      // biWidth
    EXPECT_EQ(Little32(file, 22), 3u);       // biHeight
    EXPECT_EQ(file[28], 8);                  // biBitCount
    EXPECT_EQ(Little32(file, 34), 36u);      // biSizeImage
    const std::vector<std::uint8_t> table(file.begin() + 54, file.begin() + 54 + 16);
    EXPECT_EQ(table, (std::vector<std::uint8_t>{0, 0, 0, 0, 100, 100, 100, 0, 170, 170, 170, 0, 255, 255, 255, 0}));
    for (std::size_t i = 54 + 16; i < 1078; ++i) ASSERT_EQ(file[i], 0) << i;
    // Rows bottom-up, each padded with two zeros to 12 bytes.
    for (std::int32_t fileRow = 0; fileRow < 3; ++fileRow) {
        const auto at = file.begin() + 1078 + 12 * fileRow;
        const std::uint8_t* row = picture.Row(2 - fileRow);
        EXPECT_TRUE(std::equal(row, row + 10, at)) << "file row " << fileRow;
        EXPECT_EQ(at[10] | at[11], 0) << "file row " << fileRow;
    }
}

// An older picture is replaced whole; a file of the name that is no
// picture is kept, and the bitmap takes the next free name.
TEST(BitmapExport, ReplacesAnOlderPictureButKeepsOtherFiles) {
    TempFolder folder;
    const auto path = folder.path / "block.bmp";
    std::vector<std::uint8_t> older(5000, 0);
    older[0] = 'B';
    older[1] = 'M';
    fixture::WriteFileBytes(path, older);
    ASSERT_TRUE(Save(TestPicture(1, 1), path));
    EXPECT_EQ(ReadFileBytes(path).size(), 1078u + 4u);

    const auto text = folder.path / "notes.bmp";
    fixture::WriteFileBytes(text, {'n', 'o', 't', 'e', 's'});
    ASSERT_TRUE(Save(TestPicture(1, 1), text));
    EXPECT_EQ(fixture::ReadFileText(text), "notes");
    EXPECT_EQ(ReadFileBytes(folder.path / "notes.01.bmp").size(), 1078u + 4u);
}

TEST(BitmapExport, FailuresWriteNothing) {
    TempFolder folder;
    const auto missingFolder = folder.path / "no such folder" / "block.bmp";
    EXPECT_FALSE(Save(TestPicture(4, 2), missingFolder));
    EXPECT_FALSE(std::filesystem::exists(missingFolder));

    // A pixel buffer shorter than width x height is not read past its end.
    IndexedBitmap shortPixels = TestPicture(4, 2);
    shortPixels.pixels.resize(3);
    const auto path = folder.path / "short.bmp";
    EXPECT_FALSE(Save(shortPixels, path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace ostrel
