// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the encoder's bitmap files: loading every supported depth as grey
// levels, refusing malformed and oversized files, and dumping grey pictures.
#include "encoder/bitmap_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "supkit/bitmap_layout.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t SavedHeadSize = 1078;

// One colour-table entry given as red, green, blue.
struct Rgb {
    std::uint8_t red, green, blue;
};

// What a fixture file holds; rows are given unpadded, bottom row first.
struct BmpLayout {
    // Size of the info header written. Values over 40 add filler after the 40 bytes. Smaller
    // values still write all 40 bytes, so only the declared size is short.
    std::uint32_t biSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 8;
    // 0 is the uncompressed form; the loader refuses the other values tested below.
    std::uint32_t compression = 0;
    std::vector<Rgb> table;
    std::vector<Bytes> rows;
    // Bytes added after the padded rows, which give the loader more to read than the rows alone
    // hold.
    Bytes trailing;
};

// Writes low byte first, as bitmap headers store numbers; bits above 16 are dropped.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}

std::uint32_t Get32(const Bytes& in, std::size_t at) {
    // The top byte is widened to 32 bits before its shift, since a byte promoted to int and
    // shifted by 24 can reach the sign bit.
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// The bytes of a bitmap file: file header, 40-byte info header, the extension
// up to biSize (filled with 0xEE), the table, the rows padded to 4 bytes.
Bytes BuildBmp(const BmpLayout& layout) {
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 0);  // bfSize: not consulted
    Put32(out, 0);  // reserved
    Put32(out, 0);  // bfOffBits: not consulted
    Put32(out, layout.biSize);
    Put32(out, static_cast<std::uint32_t>(layout.width));
    Put32(out, static_cast<std::uint32_t>(layout.height));
    Put16(out, 1);
    Put16(out, layout.bitCount);
    Put32(out, layout.compression);
    Put32(out, 0xDEAD);  // biSizeImage: not consulted
    Put32(out, 2835);    // biXPelsPerMeter
    Put32(out, 2835);    // biYPelsPerMeter
    Put32(out, 7);       // biClrUsed: not consulted
    Put32(out, 0);       // biClrImportant
    // The 0xEE filler stands where an extended header's fields would be. A loader that read the
    // table straight after 40 bytes would take filler as colours, and the grey levels would not
    // match.
    if (layout.biSize > 40) out.insert(out.end(), layout.biSize - 40, 0xEE);
    for (const Rgb& entry : layout.table) {
        // Table entries are stored blue, green, red and a zero byte, the reverse of Rgb's field
        // order.
        out.insert(out.end(), {entry.blue, entry.green, entry.red, 0});
    }
    for (const Bytes& row : layout.rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Each row is padded to a multiple of 4: a 3-byte row gets one zero, (4 - 3) % 4 = 1, and
        // a 4-byte row none, (4 - 0) % 4 = 0.
        out.insert(out.end(), (4 - row.size() % 4) % 4, 0);
    }
    out.insert(out.end(), layout.trailing.begin(), layout.trailing.end());
    return out;
}

// Entry i is grey level i in all three colours, so an 8-bit pixel reads back as its own index.
std::vector<Rgb> GreyTable(std::size_t entries) {
    std::vector<Rgb> table;
    for (std::size_t i = 0; i < entries; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        table.push_back({level, level, level});
    }
    return table;
}

// 16-bit little-endian words as row bytes.
Bytes Words(std::initializer_list<std::uint16_t> words) {
    Bytes out;
    for (std::uint16_t word : words) Put16(out, word);
    return out;
}

class BitmapFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder under the system temp directory. The random suffix keeps two
    // runs of the same test apart.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("ostrel_bitmap_") + info->name() + "_" + std::to_string(std::random_device{}());
        // A '/' in the test name would split the folder name into a path.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() / name;
        fs::create_directories(dir_);
    }

    void TearDown() override {
        // Errors while removing are ignored, so a leftover file does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        // trunc lets several loads in one test reuse the same file name.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static Bytes ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Loads `layout` written as a file; a failed load must hand back no pixels.
    // The same bytes loaded from memory must give the same result.
    BitmapFileResult Load(const BmpLayout& layout, IndexedBitmap& picture) {
        const Bytes bytes = BuildBmp(layout);
        const BitmapFileResult result = LoadBitmapFile(WriteFile("in.bmp", bytes).c_str(), &picture);
        if (result != BitmapFileResult::Ok) {
            EXPECT_TRUE(picture.pixels.empty());
        }
        IndexedBitmap fromMemory;
        // Both entry points must agree on the result and on every field, failed loads included.
        EXPECT_EQ(LoadBitmapBytes(bytes, &fromMemory), result);
        EXPECT_EQ(fromMemory.pixels, picture.pixels);
        EXPECT_EQ(fromMemory.width, picture.width);
        EXPECT_EQ(fromMemory.height, picture.height);
        return result;
    }

    fs::path dir_;
};

// A picture of every depth, with the grey levels expected per row (bottom row
// first); pixels past the width in the file rows are set to catch overreads.
struct DepthCase {
    const char* name;
    std::uint16_t bitCount;
    std::int32_t width;
    std::vector<Rgb> table;
    std::vector<Bytes> rows;
    std::vector<Bytes> expected;
};

// Unused entries are {9, 9, 9}, so a wrong index shows as grey 9. Entry 5 averages (30 + 20 + 10)
// / 3 = 20.
std::vector<Rgb> FourBitTable() {
    std::vector<Rgb> table(16, Rgb{9, 9, 9});
    table[0] = {0, 0, 0};
    table[5] = {30, 20, 10};  // grey 20
    table[15] = {255, 255, 255};
    return table;
}

std::vector<Rgb> EightBitTable() {
    std::vector<Rgb> table = GreyTable(256);
    table[7] = {4, 2, 1};  // grey 7 / 3 = 2
    return table;
}

// Grey is (red + green + blue) / 3, with 5-bit components widened so that 31 becomes 255 and 1
// becomes 8. So 0x7C00 gives 255 / 3 = 85, 0x0421 gives (8 + 8 + 8) / 3 = 8, the 24-bit pixel 10,
// 20, 31 gives 61 / 3 = 20, and the 32-bit pixels 1, 2, 3, 99 and 30, 0, 0, 0 give 2 and 10.
std::vector<DepthCase> DepthCases() {
    // In the 1-bit row 0b10110000 0b10111111, the first 11 bits 1,0,1,1,0,0,0,0,1,0,1 give
    // 255,0,255,255,0,0,0,0,255,0,255, and the last five set bits lie past the width. In the 4-bit
    // row 0x5F 0x0F, the nibbles 5, F, 0 give 20, 255, 0.
    return {
        {"1 bit, width 11: bits past the width ignored", 1, 11, {{0, 0, 0}, {255, 255, 255}},
         {{0b10110000, 0b10111111}, {0x00, 0x1F}},
         {{255, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255}, Bytes(11, 0)}},
        {"4 bits, odd width: last low nibble ignored", 4, 3, FourBitTable(),
         {{0x5F, 0x0F}, {0xF0, 0x5A}},
         {{20, 255, 0}, {255, 0, 20}}},
        {"8 bits", 8, 3, EightBitTable(),
         {{0, 7, 255}, {200, 1, 2}},
         {{0, 2, 255}, {200, 1, 2}}},
        {"15 bits: bit 15 ignored, components widened", 15, 3, {},
         {Words({0x7FFF, 0x0000, 0x8000}), Words({0x0001, 0x7C00, 0x03E0})},
         {{255, 0, 0}, {2, 85, 85}}},
        {"16 bits read as 5-5-5", 16, 2, {},
         {Words({0xFFFF, 0x7FFF}), Words({0x0421, 0x0000})},
         {{255, 255}, {8, 0}}},
        {"24 bits, width 1: 4-byte rows", 24, 1, {},
         {{255, 255, 255}, {10, 20, 31}, {0, 0, 0}},
         {{255}, {20}, {0}}},
        {"32 bits: fourth byte ignored", 32, 2, {},
         {{255, 255, 255, 0, 1, 2, 3, 99}, {0, 0, 0, 255, 30, 0, 0, 0}},
         {{255, 2}, {0, 10}}},
    };
}

BmpLayout LayoutOf(const DepthCase& c) {
    BmpLayout layout;
    layout.width = c.width;
    // The height is the number of rows given, so the file declares exactly the rows it holds.
    layout.height = static_cast<std::int32_t>(c.rows.size());
    layout.bitCount = c.bitCount;
    layout.table = c.table;
    layout.rows = c.rows;
    return layout;
}

// Checks a loaded grey picture: its size, one byte per pixel, and each row:
// the file's bottom row (expected[0]) is the picture's last.
void ExpectGreyPicture(const IndexedBitmap& picture, const DepthCase& c) {
    const auto height = static_cast<std::int32_t>(c.expected.size());
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, height);
    // Asserted before the row loop, so a wrong size stops the check before Row reads outside the
    // buffer.
    ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width) * c.expected.size());
    for (std::int32_t y = 0; y < height; ++y) {
        // Only the first width bytes from Row(y) are compared against the expected row.
        const Bytes actualRow(picture.Row(y), picture.Row(y) + c.width);
        EXPECT_EQ(actualRow, c.expected[static_cast<std::size_t>(height - 1 - y)]) << "row " << y;
    }
}

TEST_F(BitmapFileTest, LoadsEveryDepthAsGreyLevels) {
    for (const DepthCase& c : DepthCases()) {
        SCOPED_TRACE(c.name);
        IndexedBitmap picture;
        ASSERT_EQ(Load(LayoutOf(c), picture), BitmapFileResult::Ok);
        ExpectGreyPicture(picture, c);
    }
}

TEST_F(BitmapFileTest, SkipsExtendedInfoHeaders) {
    // 108 and 124 are the sizes of the longer info headers. Every depth must come out the same
    // once the extra bytes are skipped.
    for (std::uint32_t biSize : {108u, 124u}) {
        for (const DepthCase& c : DepthCases()) {
            SCOPED_TRACE(std::to_string(biSize) + ": " + c.name);
            BmpLayout layout = LayoutOf(c);
            layout.biSize = biSize;
            IndexedBitmap picture;
            ASSERT_EQ(Load(layout, picture), BitmapFileResult::Ok);
            ExpectGreyPicture(picture, c);
        }
    }
}

TEST_F(BitmapFileTest, InfoHeaderShorterThanFortyBytesIsAShortRead) {
    // 0, 12 and 39 all fall short of 40. BuildBmp still writes 40 header bytes, so the ShortRead
    // comes from the declared size, not from missing bytes.
    for (std::uint32_t biSize : {0u, 12u, 39u}) {
        SCOPED_TRACE(biSize);
        // Case 2 is the 8-bit one.
        BmpLayout layout = LayoutOf(DepthCases()[2]);
        layout.biSize = biSize;
        IndexedBitmap picture;
        EXPECT_EQ(Load(layout, picture), BitmapFileResult::ShortRead);
    }
}

TEST_F(BitmapFileTest, RefusesWhatIsNotAnUncompressedBitmap) {
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {"bit-field masks, 16 bits", 16, BiBitfields, 2, 1},
        {"bit-field masks, 32 bits", 32, BiBitfields, 2, 1},
        {"bit-field masks, 8 bits", 8, BiBitfields, 2, 1},
        {"run-length coded", 8, 1, 2, 1},
        {"no bits per pixel", 0, 0, 2, 1},
        {"2 bits per pixel", 2, 0, 2, 1},
        {"48 bits per pixel", 48, 0, 2, 1},
        {"width 0", 8, 0, 0, 1},
        {"height 0", 8, 0, 2, 0},
    };
    // Every case gets a full table and an 8-byte row, so a file too short to read is not what gets
    // it refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout;
        layout.bitCount = c.bitCount;
        layout.compression = c.compression;
        layout.width = c.width;
        layout.height = c.height;
        layout.table = GreyTable(256);
        layout.rows = {Bytes(8, 0)};
        IndexedBitmap picture;
        EXPECT_EQ(Load(layout, picture), BitmapFileResult::NotSupported);
    }
}

TEST_F(BitmapFileTest, RefusesAWrongSignature) {
    Bytes bytes = BuildBmp(LayoutOf(DepthCases()[2]));
    // Only the second signature byte changes; the rest of the file stays loadable.
    bytes[1] = 'A';
    IndexedBitmap picture;
    // Pixels left from before must be cleared when the load fails.
    picture.pixels = {1, 2, 3};
    EXPECT_EQ(LoadBitmapFile(WriteFile("ba.bmp", bytes).c_str(), &picture), BitmapFileResult::NotSupported);
    EXPECT_TRUE(picture.pixels.empty());
}

TEST_F(BitmapFileTest, RefusesNegativeAndOversizedDimensions) {
    // 16384 is the largest side that passes, as the two tests below show. So 16385 on either side
    // is refused, as are negative sides and the int32 extremes.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {-1, 2}, {2, -1}, {-3, -3}, {16385, 1}, {1, 16385}, {INT32_MAX, 1},
        {1, INT32_MIN}, {INT32_MIN, INT32_MIN}, {65536, 65536}, {INT32_MAX, INT32_MAX},
    };
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        BmpLayout layout;
        layout.width = width;
        layout.height = height;
        layout.table = GreyTable(256);
        layout.rows = {Bytes(8, 0)};
        IndexedBitmap picture;
        EXPECT_EQ(Load(layout, picture), BitmapFileResult::NotSupported);
    }
}

// 16384 x 16384 passes the size check, so the 16-byte row runs out long before the declared rows
// and the result is ShortRead, not NotSupported.
TEST_F(BitmapFileTest, LargestSizeDeclaredInATinyFileIsAShortRead) {
    BmpLayout layout;
    layout.width = 16384;
    layout.height = 16384;
    layout.table = GreyTable(256);
    layout.rows = {Bytes(16, 0)};
    IndexedBitmap picture;
    EXPECT_EQ(Load(layout, picture), BitmapFileResult::ShortRead);
}

TEST_F(BitmapFileTest, LoadsTheWidestRowAllowed) {
    BmpLayout layout;
    layout.width = 16384;
    layout.bitCount = 32;
    // One row of 16384 pixels at 4 bytes each is 65536 bytes, all 255, so every pixel but the last
    // is grey 255.
    Bytes row(4 * 16384, 255);
    row[4 * 16383] = 0;  // last pixel: blue 0, green 255, red 255 -> 170
    layout.rows = {row};
    IndexedBitmap picture;
    ASSERT_EQ(Load(layout, picture), BitmapFileResult::Ok);
    ASSERT_EQ(picture.pixels.size(), 16384u);
    EXPECT_EQ(picture.pixels.front(), 255);
    EXPECT_EQ(picture.pixels.back(), 170);
}

TEST_F(BitmapFileTest, EightBitFileWithAShortTableReadsPixelsAsColours) {
    BmpLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.table = {{0, 0, 0}, {255, 255, 255}};
    layout.rows = {Bytes(4, 1), Bytes(4, 0)};
    IndexedBitmap picture;
    // For 8 bits a full 1024-byte table is read. The file holds only 8 table bytes and 8 row bytes
    // after the header, so it is short.
    EXPECT_EQ(Load(layout, picture), BitmapFileResult::ShortRead);

    // With enough bytes behind, the table swallows the rows and the picture
    // comes from the trailing bytes: every pixel 0x80 selects entry 0x80.
    layout.trailing = Bytes(1024, 0x80);
    // The 1024 table bytes are the 8 table bytes, the 8 row bytes and the first 1008 trailing
    // bytes. Entry 0x80 sits at table bytes 512 to 515, all trailing 0x80, so its grey is 3 × 0x80
    // / 3 = 0x80.
    ASSERT_EQ(Load(layout, picture), BitmapFileResult::Ok);
    EXPECT_EQ(picture.pixels, Bytes(8, 0x80));
}

TEST_F(BitmapFileTest, EveryTruncationIsAShortRead) {
    // An extended header, so that the cut also falls inside the skipped bytes.
    for (const DepthCase& c : DepthCases()) {
        BmpLayout layout = LayoutOf(c);
        layout.biSize = 108;
        const Bytes whole = BuildBmp(layout);
        // Every length from 0 up to one byte short of the whole file is tried. The cut falls in
        // the signature, each header, the filler, the table and the rows, and even length 0 must
        // be ShortRead.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(length));
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            IndexedBitmap picture;
            ASSERT_EQ(LoadBitmapFile(WriteFile("cut.bmp", cut).c_str(), &picture), BitmapFileResult::ShortRead);
            ASSERT_TRUE(picture.pixels.empty());
            ASSERT_EQ(LoadBitmapBytes(cut, &picture), BitmapFileResult::ShortRead);
            ASSERT_TRUE(picture.pixels.empty());
        }
    }
}

TEST_F(BitmapFileTest, MissingFileOrDirectoryCannotBeOpened) {
    IndexedBitmap picture;
    // A directory and a null path fail to open just as a missing file does, and none of them may
    // leave pixels.
    EXPECT_EQ(LoadBitmapFile(PathOf("missing.bmp").c_str(), &picture), BitmapFileResult::CannotOpen);
    EXPECT_EQ(LoadBitmapFile(dir_.string().c_str(), &picture), BitmapFileResult::CannotOpen);
    EXPECT_EQ(LoadBitmapFile(nullptr, &picture), BitmapFileResult::CannotOpen);
    EXPECT_TRUE(picture.pixels.empty());
}

// An encoder picture of black pixels.
IndexedBitmap GreyPicture(std::int32_t width, std::int32_t height) {
    // width * height is computed in size_t, after the cast.
    return IndexedBitmap{width, height, Bytes(static_cast<std::size_t>(width) * height, 0)};
}

TEST_F(BitmapFileTest, SavesHeaderGreyRampAndRowsBottomUpPadded) {
    IndexedBitmap picture = GreyPicture(30, 2);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 3);
    Bytes file;
    ASSERT_EQ(SaveBitmapFile(picture, &file), BitmapFileResult::Ok);

    // 1078 head bytes plus two rows of 30 pixels padded to 32: 1078 + 2 × 32 = 1142.
    ASSERT_EQ(file.size(), 1142u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // bfSize holds the whole file's size; the offset at 10 is where the pixels start.
    EXPECT_EQ(Get32(file, 2), 1142u);
    EXPECT_EQ(Get32(file, 6), 0u);
    EXPECT_EQ(Get32(file, 10), SavedHeadSize);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(Get32(file, 18), 30u);
    EXPECT_EQ(Get32(file, 22), 2u);
    // Planes 1 and 8 bits per pixel, each read as a 16-bit little-endian word.
    EXPECT_EQ(file[26] | (file[27] << 8), 1);
    EXPECT_EQ(file[28] | (file[29] << 8), 8);
    EXPECT_EQ(Get32(file, 30), 0u);
    // biSizeImage is the padded pixel bytes, 2 × 32 = 64.
    EXPECT_EQ(Get32(file, 34), 64u);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entry i has blue, green and red all i and a zero byte, read as one little-endian word.
        EXPECT_EQ(Get32(file, 54 + 4 * i), i | (i << 8) | (i << 16)) << "entry " << i;
    }
    // The bottom row first, each row padded with two zeros to 32 bytes.
    Bytes rows(picture.Row(1), picture.Row(1) + 30);
    rows.insert(rows.end(), {0, 0});
    rows.insert(rows.end(), picture.Row(0), picture.Row(0) + 30);
    rows.insert(rows.end(), {0, 0});
    const Bytes pixels(file.begin() + SavedHeadSize, file.end());
    EXPECT_EQ(pixels, rows);
}

TEST_F(BitmapFileTest, SavedPictureLoadsBackUnchanged) {
    IndexedBitmap picture = GreyPicture(5, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
        // Values up to 60 × 2 + 31 × 4 = 244 fit a byte and differ per pixel, so a swapped row or
        // column would show.
        for (std::int32_t x = 0; x < 5; ++x) picture.At(x, y) = static_cast<std::uint8_t>(60 * y + 31 * x);
    }
    Bytes file;
    ASSERT_EQ(SaveBitmapFile(picture, &file), BitmapFileResult::Ok);
    IndexedBitmap loaded;
    ASSERT_EQ(LoadBitmapBytes(file, &loaded), BitmapFileResult::Ok);
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.pixels, picture.pixels);
}

TEST_F(BitmapFileTest, APictureWithoutItsPixelsIsRefused) {
    // A pixel buffer shorter than width x height is not read past its end.
    IndexedBitmap shortPicture = GreyPicture(30, 2);
    // 59 bytes for a 30 x 2 picture that needs 60.
    shortPicture.pixels.resize(59);
    // The output starts non-empty, so the test sees it cleared on refusal.
    Bytes file{1, 2};
    EXPECT_EQ(SaveBitmapFile(shortPicture, &file), BitmapFileResult::NotSupported);
    EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace ostrel
