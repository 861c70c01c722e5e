// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers around the encoder.
#include "support/encoder_fixture.h"

#include <cstdlib>

#include "supkit/data_file.h"
#include "support/program_run.h"

namespace ostrel::fixture {

// Keeps the old value only when USERPROFILE was set, so the destructor can tell a variable to
// restore from one to remove; the last argument 1 makes setenv replace any value already there.
ProfileScope::ProfileScope(const std::filesystem::path& folder) {
    if (const char* value = std::getenv("USERPROFILE")) saved = value;
    setenv("USERPROFILE", folder.c_str(), 1);
}

// Puts the variable back as the constructor found it: the saved text when it had one, otherwise
// removed again.
ProfileScope::~ProfileScope() {
    if (saved)
        setenv("USERPROFILE", saved->c_str(), 1);
    else
        unsetenv("USERPROFILE");
}

void WriteGreyBitmap(const std::filesystem::path& path, int width, int height,
                     const std::function<std::uint8_t(int x, int y)>& grey) {
    // Turns each grey level into three equal channels so that one writer serves both kinds of
    // bitmap.
    WriteColourBitmap(path, width, height, [&](int x, int y) {
        const std::uint8_t level = grey(x, y);
        return std::array<std::uint8_t, 3>{level, level, level};
    });
}

void WriteColourBitmap(const std::filesystem::path& path, int width, int height,
                       const std::function<std::array<std::uint8_t, 3>(int x, int y)>& rgb) {
    // File header (14 bytes) and info header (40 bytes), then bottom-up rows
    // of blue, green, red triples padded to 4 bytes.
    constexpr std::size_t HeadersSize = 54;
    // Each row of three-byte pixels is rounded up to a multiple of 4: width 5 gives 15 bytes, and
    // (15 + 3) / 4 * 4 = 16.
    const std::size_t rowLength = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    // The buffer starts zeroed, so row padding and the header fields left unset (compression,
    // image size, resolution, palette counts) stay 0.
    std::vector<std::uint8_t> bytes(HeadersSize + rowLength * static_cast<std::size_t>(height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, HeadersSize);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height tells readers that rows are stored bottom-up.
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    for (int y = 0; y < height; ++y) {
        // Row y = 0 (the top) lands last in the file: with height 3, y = 0 is written at file row
        // 2.
        std::uint8_t* row = &bytes[HeadersSize + rowLength * static_cast<std::size_t>(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 3> colour = rgb(x, y);
            // The file stores blue, green, red, the reverse of the callback's order.
            row[3 * x] = colour[2];
            row[3 * x + 1] = colour[1];
            row[3 * x + 2] = colour[0];
        }
    }
    WriteFileBytes(path, bytes);
}

std::vector<SubtitleBlock> ReadAllBlocks(const std::filesystem::path& sup) {
    DataFile file;
    OpenDataFile(&file, sup.c_str(), OfRead);
    std::vector<SubtitleBlock> blocks;
    SubtitleBlock block;
    while (ReadSubtitleBlock(&file, &block) == 1) blocks.push_back(block);
    return blocks;
}

}  // namespace ostrel::fixture
