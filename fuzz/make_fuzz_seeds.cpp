// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets, one folder per kind of input,
// with the toolkit itself: ".sup" streams, bitmap and PNG pictures, source
// texts, profiles, run-length picture descriptions, VobSub halves and PGS
// streams.
//
// Usage: make_fuzz_seeds <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "encoder/bitmap_file.h"
#include "platform/png_image.h"
#include "supkit/block_writer.h"
#include "supkit/control_header_builder.h"
#include "supkit/data_file.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/pgs_stream.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_packs.h"
#include "supkit/vobsub_units.h"
#include "subrip/subrip_writer.h"
#include "tools/sample_stream.h"

namespace {

using namespace ostrel;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The frame that every header of the ".sup" seeds is built for.
constexpr FrameSize Frame{720, 576};

// Open and write failures are not reported, and main returns 0 regardless.
void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A small grey picture in diagonal bands of all four colour indices,
// counted from the bottom line.
IndexedBitmap BandPicture(int width, int height) {
    // Each pixel is ((x / 3 + fromBottom) % 4) * 64, which is 0, 64, 128 or 192; on the bottom row
    // x = 0..2 give 0 and x = 3 gives 64, and each row up shifts the bands by one index.
    IndexedBitmap picture{width, height, std::vector<std::uint8_t>(PixelCount(width, height), 0)};
    for (int y = 0; y < height; ++y) {
        const int fromBottom = height - 1 - y;
        for (int x = 0; x < width; ++x) picture.At(x, y) = static_cast<std::uint8_t>(((x / 3 + fromBottom) % 4) * 64);
    }
    return picture;
}

// A block that shows `picture` at `start` ticks and hides it two seconds on;
// a third sequence, when asked, changes palette and contrast in between.
SubtitleBlock ShowHideBlock(const IndexedBitmap& picture, std::uint32_t start, bool forced, bool middle) {
    SubtitleBlock block;
    block.startTime = start;
    // Two headers, show and hide, or three with the palette change between them.
    block.headers.resize(middle ? 3 : 2);
    // The first header carries the picture, built at time 0 relative to the block.
    BuildControlHeader(&picture, Frame, 0, 40, 0, 0x3210, 0xFFF0, &block.headers.front());
    block.headers.front().forced = forced;
    if (middle) {
        // The middle sequence copies the first header, picture included, then changes its delay,
        // palette and colour/contrast data; 90000 ticks is half of the 180000 that the hide header
        // uses for the two seconds.
        block.headers[1] = block.headers.front();
        block.headers[1].delay = 90000;
        block.headers[1].palette = 0x1032;
        block.headers[1].colContrast.bytes = {0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    // A null picture gives the hiding header no picture of its own.
    BuildControlHeader(nullptr, Frame, 0, 40, 180000, 0x3210, 0xFFF0, &block.headers.back());
    // headerCount is kept equal to the number of headers in the vector.
    block.headerCount = static_cast<std::int32_t>(block.headers.size());
    return block;
}

// Only the status of the close is checked; the callers ignore the result.
bool WriteBlocks(const fs::path& path, std::vector<SubtitleBlock> blocks) {
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfWrite);
    for (SubtitleBlock& block : blocks) WriteSubtitleBlock(&file, &block);
    return CloseDataFile(&file) == DataFileStatus::Ok;
}

void WriteSupSeeds(const fs::path& folder) {
    // The 12 x 6 picture and the 300 x 3 one give a small and a wide case; the start times 90000,
    // 450000 and 900000 keep blocks apart in the same tick scale as the two-second hide.
    const IndexedBitmap small = BandPicture(12, 6);
    const IndexedBitmap wide = BandPicture(300, 3);
    WriteBlocks(folder / "one.sup", {ShowHideBlock(small, 90000, false, false)});
    WriteBlocks(folder / "forced.sup", {ShowHideBlock(small, 0, true, false), ShowHideBlock(wide, 450000, false, false)});
    WriteBlocks(folder / "three_sequences.sup", {ShowHideBlock(small, 900000, false, true)});
    WriteSampleStream((folder / "sample.sup").c_str(), 2);
}

// A bitmap file of `bitCount` bits per pixel, 5 x 3 pixels, with a colour
// table of `tableEntries` entries and `extraHeader` bytes after the 40-byte
// info header.
Bytes BitmapBytes(std::uint16_t bitCount, std::uint32_t tableEntries, std::uint32_t extraHeader) {
    constexpr std::int32_t Width = 5;
    constexpr std::int32_t Height = 3;
    // Bits per row are rounded up to bytes, then to a multiple of 4: at 5 pixels, 1 bit gives 1
    // byte and so 4, 4 bits give 20 bits, 3 bytes and so 4, and 24 bits give 15 bytes and so 16.
    const std::uint32_t rowLength = ((Width * bitCount + 7) / 8 + 3) / 4 * 4;
    // The pixels start after the 14-byte file header, the info header with its extra bytes, and 4
    // bytes per table entry; 8 bits with 256 entries gives 14 + 40 + 1024 = 1078.
    const std::uint32_t offset = 14 + 40 + extraHeader + 4 * tableEntries;
    Bytes bytes;
    // Writes `value` little-endian in `size` bytes, as the bitmap format stores its fields.
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // File header: signature, file size, reserved zero, pixel offset; the info header follows,
    // with its size, width, positive height, one plane and the bit count.
    put('B' | 'M' << 8, 2), put(offset + rowLength * Height, 4), put(0, 4), put(offset, 4);
    put(40 + extraHeader, 4), put(Width, 4), put(Height, 4), put(1, 2), put(bitCount, 2);
    // No compression, the image size, 2835 pixels per metre each way, the table's entry count, and
    // zero important colours.
    put(0, 4), put(rowLength * Height, 4), put(2835, 4), put(2835, 4), put(tableEntries, 4), put(0, 4);
    for (std::uint32_t i = 0; i < extraHeader; ++i) bytes.push_back(0);
    // Entries are multiples of 0x00102030 with the top byte cleared, so they differ from one
    // another.
    for (std::uint32_t i = 0; i < tableEntries; ++i) put(0x00102030u * (i + 1) & 0x00FFFFFF, 4);
    // i * 37 + 11, wrapping in a byte, gives varied pixel bytes across rows and their padding.
    for (std::uint32_t i = 0; i < rowLength * Height; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

void WriteBitmapSeeds(const fs::path& folder) {
    // 68 extra bytes make the 32-bit seed's info header 108 bytes long, and the formats above 8
    // bits have no table.
    const struct { const char* name; std::uint16_t bits; std::uint32_t table; std::uint32_t extra; } kinds[] = {
        {"1bit.bmp", 1, 2, 0},   {"4bit.bmp", 4, 16, 0},  {"8bit.bmp", 8, 256, 0}, {"15bit.bmp", 15, 0, 0},
        {"16bit.bmp", 16, 0, 0}, {"24bit.bmp", 24, 0, 0}, {"32bit.bmp", 32, 0, 68},
    };
    for (const auto& kind : kinds) WriteBytes(folder / kind.name, BitmapBytes(kind.bits, kind.table, kind.extra));
    std::vector<std::uint8_t> saved;
    // A bitmap from the toolkit's own writer, written only when saving succeeds.
    if (SaveBitmapFile(BandPicture(9, 4), &saved) == BitmapFileResult::Ok) WriteBytes(folder / "saved.bmp", saved);
}

void WritePngSeeds(const fs::path& folder) {
    using platform::PngColourType;
    const struct { const char* name; PngColourType type; int depth; int channels; bool interlaced; } kinds[] = {
        {"grey1.png", PngColourType::Grey, 1, 1, false},       {"grey4i.png", PngColourType::Grey, 4, 1, true},
        {"grey16.png", PngColourType::Grey, 16, 1, false},     {"greyalpha.png", PngColourType::GreyAlpha, 8, 2, false},
        {"palette2.png", PngColourType::Palette, 2, 1, false}, {"palette8i.png", PngColourType::Palette, 8, 1, true},
        {"rgb16.png", PngColourType::Rgb, 16, 3, false},       {"rgba8i.png", PngColourType::Rgba, 8, 4, true},
    };
    for (const auto& kind : kinds) {
        platform::PngPicture picture;
        picture.width = 7;
        picture.height = 5;
        picture.colourType = kind.type;
        picture.bitDepth = kind.depth;
        picture.interlaced = kind.interlaced;
        // Samples stay below 2^depth: i times a large odd constant wraps in 32 bits, is shifted
        // right by 7 and reduced, so values spread over the whole range.
        const std::uint32_t limit = 1u << kind.depth;
        for (int i = 0; i < picture.width * picture.height * kind.channels; ++i)
            picture.samples.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) % limit));
        if (kind.type == PngColourType::Palette) {
            // One palette entry per possible index, 4 at depth 2 and 256 at depth 8; e * 40 and e
            // * 90 wrap in a byte, and alpha is given for the first two entries only.
            for (std::uint32_t e = 0; e < limit; ++e)
                picture.palette.push_back({static_cast<std::uint8_t>(e * 40), static_cast<std::uint8_t>(e * 90), 200});
            picture.paletteAlpha = {0, 128};
        }
        if (kind.type == PngColourType::Rgb) {
            // The transparent colour lies within the 16-bit sample range of the rgb16 seed.
            picture.hasTransparentColour = true;
            picture.transparentColour = {1000, 2000, 3000};
        }
        std::vector<std::uint8_t> bytes;
        // A kind is written only when encoding succeeds, so a kind the encoder refuses leaves no
        // file.
        if (platform::EncodePngImage(picture, &bytes) == platform::PngResult::Ok) WriteBytes(folder / kind.name, bytes);
    }
}

void WriteSourceSeeds(const fs::path& folder) {
    // Covers every setting key plus times as frame numbers and as colon-separated parts, picture
    // lines, a backslashed path, text after a picture, an empty end field, and a CRLF first line
    // among LF lines.
    WriteText(folder / "commands.txt",
              "; every command of the source text\r\n"
              "FrameW=720\nFrameH=576\nFrameRate=29.97\nDelay=-5\nOnTop=1\nIndent=30\nDynamicSize=1\n"
              "RightToLeft=0\nContour=3\nShowBitmap=0\nPalette=0123\nAlpha=FFF0\nForced=1\n"
              "FontName=DejaVu Sans\nFontCharSet=238\nFontSize=24\nFontStyle=3\n"
              "{1}{25}First line|second line\n{0:0:2:0}{0:0:3:12}Times in seconds\n"
              "{100}{200}{picture.bmp}\n{300}{400}{pictures\\\\logo.png}|ignored\n{500}{}  \n");
    // A UTF-8 text opening with its byte-order mark, with a right-to-left switch between lines.
    WriteText(folder / "utf8.txt", "\xEF\xBB\xBF{1}{2}Gr\xC3\xBC\xC3\x9F" "e|\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"
                                    "RightToLeft=1\n{3}{4}\xE4\xBD\xA0\xE5\xA5\xBD\n");
    // The character set changes between lines, so each line's bytes are read under a different
    // setting.
    WriteText(folder / "shift_jis.txt", "FontCharSet=128\n{1}{2}\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD|\x95\x5C\n"
                                        "FontCharSet=129\n{3}{4}\xBE\xC8\xB3\xE7\n");
    // CRLF line ends and a time form with an hour part.
    WriteText(folder / "cp1250.txt", "FontCharSet=238\r\n{10}{20}\x8A\x9A\xE8\xF8\r\n{1:00:00:00}{1:00:01:00}end\r\n");
}

void WriteProfileSeeds(const fs::path& folder) {
    // Two sections: a quoted font name, spaces around an equals sign and its value, a negative
    // font size and a comment line.
    WriteText(folder / "profile.ini",
              "[Default]\nFrameW=720\nFrameH=576\nFrameRate=25\nDelay=0\nOnTop=0\nIndent=40\nDynamicSize=0\n"
              "RightToLeft=0\nContour=2\nShowBitmap=0\nPalette=3210\nAlpha=FFF0\n"
              "FontName=\"Liberation Sans\"\nFontCharSet=238\nFontSize=22\nFontStyle=1\n\n"
              "[Film]\nFrameRate=23.976\nFontName = DejaVu Serif \nFontSize=-30\n; comment\n");
    // CRLF line ends, a palette value that is not hex digits, and Default coming after another
    // section.
    WriteText(folder / "ntsc.ini", "[NTSC]\r\nFrameH=480\r\nFrameRate=29.97\r\nPalette=x\r\n[Default]\r\nAlpha=F0F0\r\n");
}

// Shape bytes: width (2), height, run cap; then runs.
void WriteRunSeeds(const fs::path& folder) {
    // Widths and heights as the comment above reads them: 11 x 5, 719 x 32, an empty 0 x 0
    // picture, and 256 x 3.
    const Bytes seeds[] = {
        {0x00, 0x0B, 0x05, 0xFF, 0x02, 0x45, 0x83, 0xFF, 0x40, 0xC1},
        {0x02, 0xCF, 0x20, 0xFF, 0x3F, 0xFF, 0x7F, 0x10, 0xBF, 0x80, 0xC0},
        {0x00, 0x00, 0x00, 0x01, 0x00},
        {0x01, 0x00, 0x03, 0x10, 0x7F, 0xFF, 0x3F, 0xFF, 0xFF, 0x00},
    };
    int n = 0;
    // Named picture1 to picture4 in seed order.
    for (const Bytes& seed : seeds) WriteBytes(folder / ("picture" + std::to_string(++n)), seed);
}

// The units of the sample stream as a VobSub of two streams.
void WriteVobSubSeeds(const fs::path& indexFolder, const fs::path& subFolder, const fs::path& bothFolder,
                      const fs::path& work) {
    // The sample stream is written in the root folder and removed once its units are read.
    const fs::path sample = work / "vobsub_source.sup";
    WriteSampleStream(sample.c_str(), 3);
    VobSubOutput output;
    output.index.width = 720;
    output.index.height = 576;
    output.index.hasPalette = true;
    // Entry i is i * 0x101010, equal red, green and blue steps.
    for (std::size_t i = 0; i < output.index.palette.size(); ++i) output.index.palette[i] = 0x101010u * static_cast<std::uint32_t>(i);
    output.index.streams.resize(2);
    output.index.streams[0].id = "en";
    output.index.streams[1].id = "de";
    output.index.streams[1].index = 1;
    DataFile file;
    OpenDataFile(&file, sample.c_str(), OfRead);
    SupUnit unit;
    // Units alternate between the two streams by n % 2; the loop stops at the first result other
    // than 1.
    for (std::size_t n = 0; ReadSubtitleBlock(&file, nullptr, nullptr, nullptr, nullptr, &unit) == 1; ++n)
        AddVobSubUnit(&output, n % 2, unit.bytes, unit.startTime, unit.spare);
    CloseDataFile(&file);
    fs::remove(sample);
    WriteText(indexFolder / "two_streams.idx", FormatVobSubIndex(output.index));
    // A hand-written index with a comment line, a size, a full palette, a stream id and index, and
    // a positive and a negative delay before its timestamps.
    WriteText(indexFolder / "delays.idx", std::string(VobSubIndexFirstLine) +
                                              "\n# comment\nsize: 720x480\npalette: 000000, ffffff, 808080, "
                                              "ff0000, 00ff00, 0000ff, 000000, 000000, 000000, 000000, 000000, "
                                              "000000, 000000, 000000, 000000, 000000\nid: fr, index: 3\n"
                                              "delay: 00:00:01:500\ntimestamp: 00:00:02:000, filepos: 000000800\n"
                                              "delay: -00:00:00:250\ntimestamp: 01:02:03:004, filepos: 000001000\n");
    WriteBytes(subFolder / "two_streams.sub", output.sub);
    // The whole-path target takes the index and its ".sub" one after the other,
    // or a ".sup".
    std::string both = FormatVobSubIndex(output.index);
    // The combined seed is the index text followed directly by the ".sub" bytes.
    both.append(output.sub.begin(), output.sub.end());
    WriteText(bothFolder / "two_streams.idx_sub", both);
    WriteSampleStream((bothFolder / "sample.sup").c_str(), 2);
}

// SubRip files: written by the toolkit's writer (styles across lines, an
// entry on top), and as other tools leave them (UTF-16, CR line ends, tags
// in both forms, out-of-order and overlapping entries, damage).
void WriteSubRipSeeds(const fs::path& folder) {
    std::vector<SubRipEntry> entries(3);
    entries[0].timing = {1000, 2500, ""};
    AppendRun(&entries[0].lines.emplace_back(), "Plain and ", TextStyle{});
    AppendRun(&entries[0].lines.back(), "italic", TextStyle{true, false, false, false});
    AppendRun(&entries[0].lines.emplace_back(), "still bold", TextStyle{false, true, false, false});
    entries[1].timing = {3000, 4000, ""};
    entries[1].onTop = true;
    AppendRun(&entries[1].lines.emplace_back(), "On top, u and s", TextStyle{false, false, true, true});
    entries[2].timing = {3600000, 3601000, ""};
    AppendRun(&entries[2].lines.emplace_back(), "Gr\xC3\xBC\xC3\x9F" "e \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", TextStyle{});
    WriteText(folder / "written.srt", FormatSubRipFile(entries));
    // Entries numbered out of order, a dot before the milliseconds, coordinates after a time, a
    // short time form, tags in both brace and angle forms, and a bare "<".
    WriteText(folder / "tags.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<I>one</i> {\\b1}two{\\b0}\r\n\r\n"
                                   "3\r\n00:00:01.500 --> 00:00:03,000 X1:10 X2:20\r\na < b {note}\r\n\r\n"
                                   "2\r\n0:0:0,5 --> 00:00:00,900\r\n<font color=\"red\">red</font>\r\n");
    // Junk before the first entry, a single-dash arrow, an entry with no text, and CR-only line
    // ends.
    WriteText(folder / "damaged.srt", "junk before\n\n1\n00:00:01,000 -> 00:00:02,000\ntext\n\n"
                                      "2\n00:00:05,000 --> 00:00:06,000\n\n\n3\n00:00:07,000 --> 00:00:08,000\rcr only\r");
    std::string utf16 = "\xFF\xFE";
    // A UTF-16 little-endian text: the FF FE byte-order mark, then each ASCII character followed
    // by a zero byte.
    for (const char c : std::string("1\n00:00:01,000 --> 00:00:02,000\nhi\n")) utf16 += {c, '\0'};
    WriteText(folder / "utf16.srt", utf16);
}

// PGS segments, big-endian, as the stream's layout gives them.
struct PgsWriter {
    Bytes bytes;
    std::uint32_t pts = 0;

    // Each value is written big-endian in `size` bytes, high byte first.
    void Put(std::initializer_list<unsigned> values, int size) {
        for (const unsigned value : values) {
            for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // A segment of `type` whose payload `fill` appends.
    template <typename Fill>
    void Segment(std::uint8_t type, Fill fill) {
        // Segment head: "PG", the presentation time, a second 4-byte time of 0 and the type; the
        // 2-byte size follows as a placeholder.
        Put({'P', 'G'}, 1);
        Put({pts, 0}, 4);
        Put({type}, 1);
        const std::size_t sizeAt = bytes.size();
        Put({0}, 2);
        fill();
        // The size is filled in once the payload is known; an 11-byte payload gives 0x00, 0x0B.
        const std::size_t size = bytes.size() - sizeAt - 2;
        bytes[sizeAt] = static_cast<std::uint8_t>(size >> 8);
        bytes[sizeAt + 1] = static_cast<std::uint8_t>(size);
    }
};

// A composition of a 1280x720 frame placing `objects` (id, x, y; the second
// one cropped and forced when there are two), its window, a palette of
// `entries` grey entries, each object's definition in `parts` segments, and
// the end segment.
void PgsSet(PgsWriter* out, std::uint8_t state, bool paletteOnly, int objects, int entries, int parts) {
    IndexedBitmap band = BandPicture(24, 6);
    // Shifting right by 6 maps the band values 0, 64, 128 and 192 to entries 0 to 3.
    for (std::uint8_t& pixel : band.pixels) pixel >>= 6;  // grey levels to entries 0 to 3
    const std::vector<std::uint8_t> rle = EncodePgsObject(band.pixels, band.width, band.height);
    out->Segment(PgsCompositionType, [&] {
        out->Put({1280, 720}, 2);
        out->Put({0x10}, 1);
        out->Put({7}, 2);
        // The state, 0x80 when the set only updates the palette, palette id 0, and the object
        // count.
        out->Put({state, paletteOnly ? 0x80u : 0u, 0, static_cast<unsigned>(objects)}, 1);
        for (int i = 0; i < objects; ++i) {
            out->Put({static_cast<unsigned>(i)}, 2);
            // 0xC0 marks the second object as cropped and forced, and its crop rectangle follows.
            out->Put({0, i == 1 ? 0xC0u : 0u}, 1);
            out->Put({100u + 200u * i, 600}, 2);
            if (i == 1) out->Put({2, 1, 12, 4}, 2);
        }
    });
    // Palette-only sets carry no window and no object definitions.
    if (objects > 0 && !paletteOnly) {
        out->Segment(PgsWindowType, [&] {
            out->Put({1, 0}, 1);
            out->Put({100, 600, 400, 6}, 2);
        });
    }
    out->Segment(PgsPaletteType, [&] {
        out->Put({0, 0}, 1);
        // Each entry is id, luma 16 + 60e, two chroma values of 128 and alpha; entry 0 is fully
        // transparent.
        for (int e = 0; e < entries; ++e) out->Put({static_cast<unsigned>(e), 16u + 60u * e, 128, 128, e ? 255u : 0u}, 1);
    });
    for (int i = 0; i < objects && !paletteOnly; ++i) {
        // The code is split into parts of ceil(size / parts) bytes each: 50 bytes in 3 parts give
        // 17, 17 and 16.
        const std::size_t piece = (rle.size() + parts - 1) / parts;
        for (int part = 0; part < parts; ++part) {
            out->Segment(PgsObjectType, [&] {
                out->Put({static_cast<unsigned>(i)}, 2);
                // 0x80 marks the first part and 0x40 the last, so a single part carries 0xC0.
                out->Put({0, (part == 0 ? 0x80u : 0u) | (part == parts - 1 ? 0x40u : 0u)}, 1);
                if (part == 0) {
                    // The 3-byte length counts the code plus the 4 bytes of width and height.
                    out->Put({static_cast<unsigned>(rle.size() + 4)}, 3);
                    out->Put({static_cast<unsigned>(band.width), static_cast<unsigned>(band.height)}, 2);
                }
                // min clamps the start so parts past the code's end come out empty.
                const std::size_t from = std::min(rle.size(), piece * part);
                out->bytes.insert(out->bytes.end(), rle.begin() + from, rle.begin() + std::min(rle.size(), from + piece));
            });
        }
    }
    out->Segment(PgsEndType, [] {});
    // Each set moves one second on in 90 kHz presentation ticks.
    out->pts += 90000;
}

void WritePgsSeeds(const fs::path& folder) {
    PgsWriter one;
    // A set showing one object, then a set with no objects.
    PgsSet(&one, PgsEpochStart, false, 1, 4, 1);
    PgsSet(&one, PgsNormalCase, false, 0, 0, 1);
    WriteBytes(folder / "one.sup", one.bytes);
    PgsWriter two;
    // Objects split into 3 parts, a palette-only update with 3 entries, an acquisition point, then
    // an empty set.
    PgsSet(&two, PgsEpochStart, false, 2, 4, 3);
    PgsSet(&two, PgsNormalCase, true, 2, 3, 1);
    PgsSet(&two, PgsAcquisitionPoint, false, 2, 4, 1);
    PgsSet(&two, PgsNormalCase, false, 0, 0, 1);
    WriteBytes(folder / "two_split_fade.sup", two.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const char* kinds[] = {"sup", "bmp", "png", "source", "profile", "rle", "vobsub_index", "vobsub_sub", "vobsub_file", "subrip", "pgs"};
    for (const char* kind : kinds) {
        // Each kind's folder is removed and recreated, so seeds from an earlier run do not linger.
        fs::remove_all(root / kind);
        fs::create_directories(root / kind);
    }
    WriteSupSeeds(root / "sup");
    WriteBitmapSeeds(root / "bmp");
    WritePngSeeds(root / "png");
    WriteSourceSeeds(root / "source");
    WriteProfileSeeds(root / "profile");
    WriteRunSeeds(root / "rle");
    // The root doubles as the work folder for the temporary sample stream.
    WriteVobSubSeeds(root / "vobsub_index", root / "vobsub_sub", root / "vobsub_file", root);
    WriteSubRipSeeds(root / "subrip");
    WritePgsSeeds(root / "pgs");
    return 0;
}
