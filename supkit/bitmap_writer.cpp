// Writes indexed pictures as bitmap files (layout in the header).
#include "supkit/bitmap_writer.h"

#include <cstring>
#include <vector>

#include "platform/file_io.h"

namespace ostrel {
namespace {

std::vector<std::uint8_t> FileHead(const BitmapInfoHeader& header, std::span<const RgbQuad> table,
                                   std::size_t tableEntries) {
    const std::size_t pixelOffset = BitmapFileHeaderSize + BitmapInfoHeaderSize + tableEntries * RgbQuadSize;
    std::vector<std::uint8_t> head(pixelOffset, 0);
    PutLittle16(&head[0], BitmapFileType);
    PutLittle32(&head[2], static_cast<std::uint32_t>(pixelOffset + header.biSizeImage));
    PutLittle32(&head[10], static_cast<std::uint32_t>(pixelOffset));
    const auto info = PackBitmapInfoHeader(header);
    std::memcpy(&head[BitmapFileHeaderSize], info.data(), info.size());
    std::uint8_t* entries = &head[BitmapFileHeaderSize + BitmapInfoHeaderSize];
    for (std::size_t i = 0; i < table.size() && i < tableEntries; ++i) {
        entries[i * RgbQuadSize + 0] = table[i].blue;
        entries[i * RgbQuadSize + 1] = table[i].green;
        entries[i * RgbQuadSize + 2] = table[i].red;
        entries[i * RgbQuadSize + 3] = table[i].reserved;
    }
    return head;
}

bool WriteExactly(platform::FileHandle file, std::int64_t offset, const void* bytes, std::size_t count) {
    const std::int64_t put = platform::WriteFileAt(file, offset, bytes, count);
    return put >= 0 && static_cast<std::size_t>(put) == count;
}

}  // namespace

BitmapWriteResult WriteBitmapFile(const char* path, const IndexedBitmap& picture, std::span<const RgbQuad> table,
                                  std::size_t tableEntries, bool openExistingOnFailure) {
    const std::size_t imageSize = picture.header.biSizeImage;
    if (path == nullptr || picture.pixels.size() < imageSize) return BitmapWriteResult::ShortBuffer;
    platform::FileHandle file = platform::CreateTruncatedFile(path);
    if (file == platform::InvalidFile && openExistingOnFailure) file = platform::OpenExistingFile(path, true);
    if (file == platform::InvalidFile) return BitmapWriteResult::CannotCreate;
    const std::vector<std::uint8_t> head = FileHead(picture.header, table, tableEntries);
    const bool written = WriteExactly(file, 0, head.data(), head.size()) &&
                         WriteExactly(file, static_cast<std::int64_t>(head.size()), picture.pixels.data(), imageSize);
    platform::CloseFile(file);
    return written ? BitmapWriteResult::Ok : BitmapWriteResult::ShortWrite;
}

}  // namespace ostrel
