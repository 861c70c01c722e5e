// SPDX-License-Identifier: GPL-3.0-or-later
// PNG reading and writing on libpng. libpng reports errors by a long jump:
// every function here that calls into libpng sets its own jump point first
// and holds nothing that a jump past it would have to release, so buffers
// are made before and released after those calls.
#include "platform/png_image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace ostrel::platform {
namespace {

// Each row handed to the sink holds 4 bytes per pixel once ReadHeader's transforms are in place,
// and ReadHeader checks the transformed row size against this.
constexpr std::size_t RgbaBytes = 4;
// PNG keeps width and height in 32 bits with the top bit clear, so FitsWriter refuses any larger
// dimension.
constexpr png_uint_32 MaxWrittenDimension = 0x7FFFFFFF;
// IsWritable refuses a palette with more entries than this.
constexpr std::size_t MaxPaletteEntries = 256;
constexpr int BitsPerByte = 8;
// Ancillary chunks whose data libpng would hold in memory, none of which a
// grey picture needs: they are skipped unread, so that a declared length is
// never a reason to allocate (libpng allocates such a chunk whole first).
constexpr png_byte SkippedChunks[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0eXIf\0pCAL\0sCAL\0";
// Must equal the number of four-letter names in SkippedChunks, each ended by its own NUL; there
// are eight.
constexpr int SkippedChunkCount = 8;
// Deflate packs at most 1032 bytes of data into one byte: a file that holds
// fewer bytes than its rows need at that rate ends before its picture does,
// and is refused before any picture memory is taken for it.
constexpr std::uint64_t MaxDeflateRatio = 1032;

// What libpng's read callback works with: plain data only.
struct ReadState {
    // The file itself is opened and closed by ReadPngImage; this only borrows its handle.
    FileHandle file = InvalidFile;
    // Starts past the eight signature bytes, because libpng is told they were already consumed.
    std::int64_t offset = 0;  // of the next byte to read
    // Set by ReadData before it raises an error, so FailedRead can tell a short file from a
    // damaged one.
    bool truncated = false;
};

// The read callback libpng uses for every byte after the signature. A short read marks the state
// truncated and png_error jumps to the jump point of whichever helper is calling libpng, so the
// offset is advanced only on a full read.
void ReadData(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    const std::int64_t got = ReadFileAt(state->file, state->offset, data, length);
    if (got != static_cast<std::int64_t>(length)) {
        state->truncated = true;
        png_error(png, "file ends early");
    }
    state->offset += got;
}

// The message is dropped; control returns to the latest setjmp(png_jmpbuf(png)), which each helper
// below sets for itself.
void JumpOnError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
// Warnings are discarded, so reading prints nothing.
void IgnoreWarning(png_structp, png_const_charp) {}

// The destructor frees whichever of the two records exist and runs when ReadPngImage returns. No
// jump crosses that frame, because every jump lands in a helper's frame.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

// Reads the header and asks libpng for rows of 8-bit RGBA; false on an error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32 maxDimension, png_uint_32* width,
                png_uint_32* height, bool* interlaced, std::uint64_t* rawRowBytes) {
    // A libpng error inside this function lands here as a nonzero return, and the header counts as
    // unreadable. The out-parameters may then be only partly set.
    if (setjmp(png_jmpbuf(png))) return false;
    // libpng refuses a larger width or height while reading the header, before any row memory is
    // taken.
    png_set_user_limits(png, maxDimension, maxDimension);
    // With PNG_HANDLE_CHUNK_NEVER, the listed chunks are discarded as they are met.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SkippedChunks, SkippedChunkCount);
    // Reads every chunk up to the picture data.
    png_read_info(png, info);
    *rawRowBytes = png_get_rowbytes(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // These transforms together turn every stored format into 8-bit RGBA. For example, 2-bit grey
    // is widened to 8 bits, copied to red, green and blue, and given alpha 255. Palette entries
    // are looked up, and a tRNS chunk becomes real alpha.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < BitsPerByte) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Scales rather than drops the low byte, which gives the rounding the header documents.
    if (bitDepth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Filler alpha is only for pictures that get no alpha from a channel or from tRNS, so those
    // never end up with two alpha bytes.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    *interlaced = png_set_interlace_handling(png) > 1;
    // Required before reading rows, so that the row size and the row reads reflect the transforms.
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Any other transformed row size counts as failure. For width 100, the row must be 400 bytes.
    return png_get_rowbytes(png, info) == *width * RgbaBytes;
}

// Has its own jump point, so an error in the middle of a row returns false. The caller's row
// buffer lives in a frame the jump does not cross.
bool ReadOneRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

// Same arrangement as ReadOneRow, for the whole interlaced picture.
bool ReadAllRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Bytes from the reader's offset to the end of the file.
std::uint64_t BytesLeft(const ReadState& state) {
    // A failed size query or an offset at or past the end both give 0.
    const std::int64_t end = FileSizeOf(state.file);
    return end > state.offset ? static_cast<std::uint64_t>(end - state.offset) : 0;
}

// Only a failure that ReadData marked as a short read is Truncated; every other libpng error is
// NotSupported.
PngResult FailedRead(const ReadState& state) {
    return state.truncated ? PngResult::Truncated : PngResult::NotSupported;
}

// Non-interlaced rows go to the sink one by one through one row buffer.
PngResult StreamRows(png_structp png, const ReadState& state, std::int32_t width, std::int32_t height,
                     const PngRowSink& sink) {
    // One buffer is reused for every row, so the sink must copy what it keeps before the next row
    // overwrites it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * RgbaBytes, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        // On a failure the sink has already been given the earlier rows.
        if (!ReadOneRow(png, row.data())) return FailedRead(state);
        sink.row(y, row.data());
    }
    return PngResult::Ok;
}

// Interlaced pictures are read whole, then handed on row by row.
PngResult ReadWholePicture(png_structp png, const ReadState& state, std::int32_t width, std::int32_t height,
                           const PngRowSink& sink) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * RgbaBytes;
    // Adam7 passes fill scattered rows, so the whole picture must be in memory. It is allocated
    // here, outside ReadAllRows' jump point.
    std::vector<std::uint8_t> picture(rowBytes * static_cast<std::size_t>(height), 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = picture.data() + y * rowBytes;
    // The sink receives nothing unless every pass succeeds, unlike the row-by-row path.
    if (!ReadAllRows(png, rows.data())) return FailedRead(state);
    for (std::int32_t y = 0; y < height; ++y) sink.row(y, rows[static_cast<std::size_t>(y)]);
    return PngResult::Ok;
}

// Samples per pixel in PngPicture::samples; a palette pixel is one index. The value after the
// switch covers an enum value outside the listed ones.
int ChannelsOf(PngColourType type) {
    switch (type) {
        case PngColourType::Grey: return 1;
        case PngColourType::GreyAlpha: return 2;
        case PngColourType::Palette: return 1;
        case PngColourType::Rgb: return 3;
        case PngColourType::Rgba: return 4;
    }
    return 1;
}

// The value after the switch covers an enum value outside the listed ones.
int LibpngColourType(PngColourType type) {
    switch (type) {
        case PngColourType::Grey: return PNG_COLOR_TYPE_GRAY;
        case PngColourType::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngColourType::Palette: return PNG_COLOR_TYPE_PALETTE;
        case PngColourType::Rgb: return PNG_COLOR_TYPE_RGB;
        case PngColourType::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_GRAY;
}

// The bit depths PNG allows for each colour type.
bool DepthAllowed(PngColourType type, int depth) {
    switch (type) {
        case PngColourType::Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PngColourType::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        // Grey with alpha, RGB and RGBA.
        default: return depth == 8 || depth == 16;
    }
}

bool IsWritable(const PngPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || !DepthAllowed(picture.colourType, picture.bitDepth))
        return false;
    // For example, a 3 by 2 RGB picture must hold exactly 18 samples.
    const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 static_cast<std::size_t>(ChannelsOf(picture.colourType));
    if (picture.samples.size() != expected) return false;
    // At depth 4 the limit is 16, so samples 0 to 15 pass. At depth 16 every uint16 value passes.
    const std::uint32_t limit = 1u << picture.bitDepth;
    if (std::any_of(picture.samples.begin(), picture.samples.end(), [&](std::uint16_t s) { return s >= limit; }))
        return false;
    // A palette picture needs 1 to 256 entries and no more alpha values than entries.
    if (picture.colourType == PngColourType::Palette &&
        (picture.palette.empty() || picture.palette.size() > MaxPaletteEntries ||
         picture.paletteAlpha.size() > picture.palette.size()))
        return false;
    return true;
}

// Packs the samples of each row as PNG stores them: several to a byte from
// the most significant bits down below 8 bits, big-endian pairs at 16.
std::vector<std::uint8_t> PackRows(const PngPicture& picture, std::size_t rowBytes) {
    // Zero-filled because sub-byte samples are ORed in, which also leaves the unused bits at a
    // row's end as 0.
    std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(picture.height), 0);
    const std::size_t perRow = static_cast<std::size_t>(picture.width) * ChannelsOf(picture.colourType);
    const int depth = picture.bitDepth;
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        std::uint8_t* row = packed.data() + y * rowBytes;
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint16_t sample = picture.samples[y * perRow + i];
            if (depth == 16) {
                // For example, 0x1234 is stored as 0x12 then 0x34.
                row[2 * i] = static_cast<std::uint8_t>(sample >> 8);
                row[2 * i + 1] = static_cast<std::uint8_t>(sample);
            } else if (depth == 8) {
                row[i] = static_cast<std::uint8_t>(sample);
            } else {
                // At depth 2, sample 5 starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2
                // = 4, so it fills bits 5 and 4. Sample 4 fills the top two bits of the same byte.
                const std::size_t bit = i * depth;
                row[bit / BitsPerByte] |= static_cast<std::uint8_t>(sample << (BitsPerByte - depth - bit % BitsPerByte));
            }
        }
    }
    return packed;
}

// Everything the writer hands to libpng, prepared beforehand.
struct WriteJob {
    // The write callback appends to this vector.
    std::vector<std::uint8_t>* bytes = nullptr;  // receives the file's bytes
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int interlace = PNG_INTERLACE_NONE;
    // A null pointer or zero count here means the chunk is not written.
    const png_color* palette = nullptr;
    int paletteEntries = 0;
    const png_byte* paletteAlpha = nullptr;
    int paletteAlphaEntries = 0;
    const png_color_16* transparentColour = nullptr;
    png_bytepp rows = nullptr;
};

// The write callback: every block libpng codes is appended to the job's vector.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// All buffers and pointers are prepared by WritePicture beforehand, so a jump back here skips only
// plain values.
bool WriteAll(png_structp png, png_infop info, const WriteJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, job.bytes, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, job.width, job.height, job.bitDepth, job.colourType, job.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.palette != nullptr) png_set_PLTE(png, info, job.palette, job.paletteEntries);
    // A palette job passes its alpha list and a colour-key job passes its colour. libpng takes
    // whichever one fits the colour type.
    if (job.paletteAlphaEntries > 0 || job.transparentColour != nullptr)
        png_set_tRNS(png, info, job.paletteAlpha, job.paletteAlphaEntries, job.transparentColour);
    png_write_info(png, info);
    // Writes every row, in all seven passes when the job is interlaced.
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool HasPngSignature(const std::uint8_t* bytes, std::size_t count) {
    // Fewer than 8 bytes, or a null pointer, never match.
    return bytes != nullptr && count >= PngSignature.size() &&
           std::equal(PngSignature.begin(), PngSignature.end(), bytes);
}

PngResult ReadPngImage(const char* path, std::int32_t maxDimension, const PngRowSink& sink) {
    // A missing path or sink callback is reported as CannotOpen.
    if (path == nullptr || !sink.size || !sink.row) return PngResult::CannotOpen;
    const FileCloser file(OpenExistingFile(path, false));
    if (file.file == InvalidFile) return PngResult::CannotOpen;
    std::uint8_t signature[PngSignature.size()];
    // A failed read is clamped to 0 bytes. A file shorter than the signature is Truncated, while 8
    // bytes that do not match are NotSupported.
    const std::int64_t got = std::max<std::int64_t>(ReadFileAt(file.file, 0, signature, sizeof signature), 0);
    if (!HasPngSignature(signature, static_cast<std::size_t>(got)))
        return got < static_cast<std::int64_t>(sizeof signature) ? PngResult::Truncated : PngResult::NotSupported;

    ReadStructs structs;
    // JumpOnError and IgnoreWarning keep every libpng error inside the helpers' jump points, with
    // nothing printed.
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (structs.png == nullptr) return PngResult::NoMemory;
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) return PngResult::NoMemory;
    ReadState state;
    state.file = file.file;
    state.offset = got;
    png_set_read_fn(structs.png, &state, ReadData);
    // Tells libpng that the signature has already been checked, to match the state's starting
    // offset.
    png_set_sig_bytes(structs.png, static_cast<int>(PngSignature.size()));

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    std::uint64_t rawRowBytes = 0;
    // A maxDimension of zero or below is taken as 1.
    const auto limit = static_cast<png_uint_32>(std::max(maxDimension, 1));
    if (!ReadHeader(structs.png, structs.info, limit, &width, &height, &interlaced, &rawRowBytes))
        return FailedRead(state);
    // Zero sizes are refused here, along with any size past the limit that libpng let through.
    if (width == 0 || height == 0 || width > limit || height > limit) return PngResult::NotSupported;
    // Each row takes its filter byte and its data.
    if (BytesLeft(state) * MaxDeflateRatio < std::uint64_t{height} * (rawRowBytes + 1)) return PngResult::Truncated;
    // Both values are at most the limit, which came from an int32, so the casts keep their values.
    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    // The sink's chance to refuse or to allocate comes before any row is read. A refusal is
    // returned unchanged.
    const PngResult accepted = sink.size(w, h);
    if (accepted != PngResult::Ok) return accepted;
    return interlaced ? ReadWholePicture(structs.png, state, w, h, sink) : StreamRows(structs.png, state, w, h, sink);
}

namespace {

// Codes the picture as the bytes of a PNG file into `bytes`.
bool WritePicture(const PngPicture& picture, std::vector<std::uint8_t>* bytes) {
    // For example, width 10 in 1-bit grey is 10 bits, rounded up to 2 bytes. Width 3 in 16-bit RGB
    // is 144 bits, or 18 bytes.
    const std::size_t rowBits = static_cast<std::size_t>(picture.width) * ChannelsOf(picture.colourType) *
                                static_cast<std::size_t>(picture.bitDepth);
    const std::size_t rowBytes = (rowBits + BitsPerByte - 1) / BitsPerByte;
    std::vector<std::uint8_t> packed = PackRows(picture, rowBytes);
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    std::vector<png_color> palette;
    for (const auto& entry : picture.palette) palette.push_back({entry[0], entry[1], entry[2]});
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = packed.data() + y * rowBytes;

    // Grey and red both come from element 0. libpng reads gray for a grey picture and red, green
    // and blue for RGB, so one record serves both.
    png_color_16 transparent{};
    transparent.gray = picture.transparentColour[0];
    transparent.red = picture.transparentColour[0];
    transparent.green = picture.transparentColour[1];
    transparent.blue = picture.transparentColour[2];
    // Only grey and RGB pictures use a transparent colour; for any other colour type the flag is
    // ignored.
    const bool colourKey = picture.hasTransparentColour && (picture.colourType == PngColourType::Grey ||
                                                            picture.colourType == PngColourType::Rgb);
    WriteJob job;
    job.bytes = bytes;
    job.width = static_cast<png_uint_32>(picture.width);
    job.height = static_cast<png_uint_32>(picture.height);
    job.bitDepth = picture.bitDepth;
    job.colourType = LibpngColourType(picture.colourType);
    job.interlace = picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    if (picture.colourType == PngColourType::Palette) {
        job.palette = palette.data();
        job.paletteEntries = static_cast<int>(palette.size());
        // An empty alpha list gives a zero count, so no tRNS chunk is written for the palette.
        job.paletteAlpha = picture.paletteAlpha.data();
        job.paletteAlphaEntries = static_cast<int>(picture.paletteAlpha.size());
    }
    job.transparentColour = colourKey ? &transparent : nullptr;
    job.rows = rows.data();
    WriteStructs structs;
    // The libpng records are created after every buffer, so WriteAll's jump point only has to
    // guard libpng's own work.
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (structs.png == nullptr) return false;
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) return false;
    return WriteAll(structs.png, structs.info, job);
}

// Checked before any buffer is built.
bool FitsWriter(const PngPicture& picture) {
    return IsWritable(picture) && static_cast<png_uint_32>(picture.width) <= MaxWrittenDimension &&
           static_cast<png_uint_32>(picture.height) <= MaxWrittenDimension;
}

}  // namespace

PngResult EncodePngImage(const PngPicture& picture, std::vector<std::uint8_t>* bytes) {
    if (bytes == nullptr) return PngResult::NotSupported;
    // Emptied before and after a failed attempt, so bytes that a jump cut short never reach the
    // caller.
    bytes->clear();
    if (FitsWriter(picture) && WritePicture(picture, bytes)) return PngResult::Ok;
    bytes->clear();
    return PngResult::NotSupported;
}

}  // namespace ostrel::platform
