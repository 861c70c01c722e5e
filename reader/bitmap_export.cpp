// SPDX-License-Identifier: GPL-3.0-or-later
// Export of decoded sub-pictures as 8-bit bitmap files under a fixed grey
// palette.
#include "reader/bitmap_export.h"

#include <cstdio>
#include <vector>

#include "frontend/path_text.h"
#include "supkit/output_kinds.h"

#include "supkit/bitmap_writer.h"

namespace ostrel {
namespace {

constexpr char PagePictureTag[] = "_page";

}  // namespace

// Index 2 is 170 rather than a lighter grey so that a grey level's top two
// bits (170 >> 6 = 2) give back the colour index when the encoder reads the
// exported file: decode-then-encode keeps every index.
const std::array<RgbQuad, 4> ExportPalette = {{
    {0, 0, 0, 0},
    {100, 100, 100, 0},
    {170, 170, 170, 0},
    {255, 255, 255, 0},
}};

std::string BlockPicturePath(const std::string& stem, int number, const char* extension) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%06d", number);
    return stem + suffix + extension;
}

std::string BlockBitmapPath(const std::string& stem, int number) { return BlockPicturePath(stem, number, ".bmp"); }

std::string PagePicturePath(const std::string& stem, int number, const char* extension) {
    return BlockPicturePath(stem + PagePictureTag, number, extension);
}

std::string SaveIndexedBitmap(const IndexedBitmap& picture, const std::string& path, OutputGate* gate,
                              FileOutcome* outcome) {
    std::vector<std::uint8_t> bytes;
    if (MakeBitmapFile(picture, ExportPalette, &bytes) != BitmapWriteResult::Ok) {
        NoteFileProblem(outcome, "cannot write", path);
        return {};
    }
    OutputFile* output = CreateOutput(gate, DerivedRequest(gate->input, path, OutputUse::Regenerated, ForeignToPicture), outcome);
    if (output == nullptr) return {};
    WriteOutput(output, bytes);
    FinishOutput(output);
    return output->path;
}

}  // namespace ostrel
