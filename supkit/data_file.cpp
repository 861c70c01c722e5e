// SPDX-License-Identifier: GPL-3.0-or-later
// Big-endian access to ".sup" files, buffered: reads come from a window of
// the file refilled with one positioned read, writes gather in a pending
// buffer that is written out when the position moves away from its end, when
// something is read, and when the file is closed.
#include "supkit/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace ostrel {
namespace {

constexpr std::size_t ReadWindowSize = 64 * 1024;
constexpr std::size_t WriteFlushSize = 64 * 1024;
// Positions stay within the signed 32-bit range because SeekDataFile returns them as int32.
constexpr std::int64_t MaxPosition = std::numeric_limits<std::int32_t>::max();
// Only these two bits choose the access: a read-only mode opens an existing file, and every other
// mode goes through platform::CreateTruncatedFile.
constexpr std::int32_t AccessModeBits = 0x3;  // OfRead, OfWrite, OfReadWrite; the rest are share flags
constexpr std::int32_t SeekFromStart = 0;
constexpr std::int32_t SeekFromCurrent = 1;
constexpr std::int32_t SeekFromEnd = 2;
constexpr unsigned BitsPerByte = 8;
constexpr std::uint32_t ByteMask = 0xFF;

void FlushPendingWrite(DataFile* file) {
    if (file->pendingWrite.empty()) return;
    // errno is cleared so that a short write which sets no error can be recognised; ENOSPC is
    // recorded in that case.
    errno = 0;
    const std::int64_t written = platform::WriteFileAt(file->handle, file->writeStart,
                                                       file->pendingWrite.data(), file->pendingWrite.size());
    if (written != static_cast<std::int64_t>(file->pendingWrite.size())) {
        // Only the first failure's error is kept; later failures only keep writeLost set.
        if (!file->writeLost) file->lostError = errno != 0 ? errno : ENOSPC;
        file->writeLost = true;
    }
    // The buffer is cleared on failure as well, so lost bytes are not retried; CloseDataFile
    // reports the loss as WriteLost.
    file->pendingWrite.clear();
}

std::int64_t PendingWriteEnd(const DataFile* file) {
    return file->writeStart + static_cast<std::int64_t>(file->pendingWrite.size());
}

// Copies what the read window holds at the position; returns the bytes copied.
std::size_t CopyFromWindow(DataFile* file, std::uint8_t* out, std::size_t count) {
    // Example: a window loaded from 4096 with 100 bytes and a position of 4150 give into 54, so at
    // most 46 bytes are copied.
    const std::int64_t into = file->position - file->cacheStart;
    if (into < 0 || into >= static_cast<std::int64_t>(file->readCacheBytes)) return 0;
    const std::size_t available = file->readCacheBytes - static_cast<std::size_t>(into);
    const std::size_t taken = std::min(count, available);
    std::memcpy(out, file->readCache.get() + into, taken);
    file->position += static_cast<std::int64_t>(taken);
    return taken;
}

// Loads the window that starts at the position; false when the file has no byte there.
bool RefillWindow(DataFile* file) {
    // The 64 KiB window is allocated on first need and left uninitialised; only its first
    // readCacheBytes bytes are ever copied out.
    if (!file->readCache) file->readCache = std::make_unique_for_overwrite<std::uint8_t[]>(ReadWindowSize);
    const std::int64_t got =
        platform::ReadFileAt(file->handle, file->position, file->readCache.get(), ReadWindowSize);
    file->readCacheBytes = got > 0 ? static_cast<std::size_t>(got) : 0;
    // A failed or empty read still moves the window start and leaves the window empty, so
    // CopyFromWindow copies nothing there.
    file->cacheStart = file->position;
    return got > 0;
}

// Reads straight into `out`, bypassing the window; returns the bytes the file supplied.
std::size_t ReadDirect(DataFile* file, std::uint8_t* out, std::size_t count) {
    const std::int64_t got = platform::ReadFileAt(file->handle, file->position, out, count);
    if (got <= 0) return 0;
    file->position += got;
    return static_cast<std::size_t>(got);
}

// Fills `out` from the position; bytes the file cannot supply become 0.
std::uint32_t ReadInto(DataFile* file, std::uint8_t* out, std::uint32_t count) {
    // Pending bytes are written first so that the read sees them.
    FlushPendingWrite(file);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t copied = CopyFromWindow(file, out + done, count - done);
        done += copied;
        if (copied > 0) continue;
        // When 64 KiB or more is still wanted, the rest is read in one call straight into out
        // instead of through the window, and a short answer ends the read.
        if (count - done >= ReadWindowSize) {
            done += ReadDirect(file, out + done, count - done);
            break;
        }
        if (!RefillWindow(file)) break;
    }
    // Bytes the file lacks are zeroed, so callers such as ReadWord see 0 past the end; readShort
    // records that this happened.
    std::memset(out + done, 0, count - done);
    file->readShort = done < count;
    return static_cast<std::uint32_t>(done);
}

void WriteFrom(DataFile* file, const std::uint8_t* bytes, std::uint32_t count) {
    // A write that does not continue the pending run flushes it first, so pendingWrite always
    // covers one contiguous range starting at writeStart.
    if (!file->pendingWrite.empty() && file->position != PendingWriteEnd(file))
        FlushPendingWrite(file);
    if (file->pendingWrite.empty()) file->writeStart = file->position;
    // The read window may hold the old contents of the bytes being written, so it is dropped.
    file->readCacheBytes = 0;
    file->pendingWrite.insert(file->pendingWrite.end(), bytes, bytes + count);
    file->position += count;
    // Once 64 KiB have gathered, they go out in one write.
    if (file->pendingWrite.size() >= WriteFlushSize) FlushPendingWrite(file);
}

void ResetDataFile(DataFile* file) {
    file->handle = platform::InvalidFile;
    file->position = 0;
    file->readCacheBytes = 0;
    file->cacheStart = 0;
    file->pendingWrite.clear();
    file->writeStart = 0;
    file->readShort = false;
    file->writeLost = false;
    // lostError is not reset here, so it can still be read after CloseDataFile; OpenDataFile
    // clears it.
    file->ownsHandle = true;
}

}  // namespace

DataFile::~DataFile() { CloseDataFile(this); }

bool IsDataFileOpen(const DataFile* file) {
    return file != nullptr && file->handle != platform::InvalidFile;
}

DataFileStatus OpenDataFile(DataFile* file, const char* path, std::int32_t mode) {
    if (file == nullptr) return DataFileStatus::CannotOpen;
    // Any file already open is closed first, which flushes its pending writes.
    CloseDataFile(file);
    file->lostError = 0;
    const bool readOnly = (mode & AccessModeBits) == OfRead;
    file->handle = readOnly ? platform::OpenExistingFile(path, false)
                            : platform::CreateTruncatedFile(path);
    return IsDataFileOpen(file) ? DataFileStatus::Ok : DataFileStatus::CannotOpen;
}

DataFileStatus WriteDataFileOn(DataFile* file, platform::FileHandle handle) {
    if (file == nullptr) return DataFileStatus::CannotOpen;
    CloseDataFile(file);
    file->lostError = 0;
    file->handle = handle;
    // The handle is not owned, so CloseDataFile flushes to it but leaves it open.
    file->ownsHandle = false;
    return IsDataFileOpen(file) ? DataFileStatus::Ok : DataFileStatus::CannotOpen;
}

DataFileStatus CloseDataFile(DataFile* file) {
    if (!IsDataFileOpen(file)) return DataFileStatus::Ok;
    FlushPendingWrite(file);
    const bool lost = file->writeLost;
    if (file->ownsHandle) platform::CloseFile(file->handle);
    ResetDataFile(file);
    return lost ? DataFileStatus::WriteLost : DataFileStatus::Ok;
}

std::int32_t SeekDataFile(DataFile* file, std::int32_t offset, std::int32_t origin) {
    if (!IsDataFileOpen(file)) return 0;
    std::int64_t base = 0;
    switch (origin) {
        case SeekFromStart: base = 0; break;
        case SeekFromCurrent: base = file->position; break;
        case SeekFromEnd: base = DataFileSize(file); break;
        // An unknown origin gives -1 and leaves the position unchanged.
        default: return -1;
    }
    const std::int64_t target = base + offset;
    // Example: position 10 with offset -20 from the current position gives target -10, so the call
    // returns -1 and the position does not move.
    if (target < 0 || target > MaxPosition) return -1;
    // Moving away from the end of the pending run flushes it; the read window stays, since
    // CopyFromWindow checks the position against it.
    if (target != file->position) FlushPendingWrite(file);
    file->position = target;
    return static_cast<std::int32_t>(target);
}

std::int64_t DataFileSize(DataFile* file) {
    if (!IsDataFileOpen(file)) return 0;
    std::int64_t size = std::max<std::int64_t>(platform::FileSizeOf(file->handle), 0);
    // Bytes still pending are counted, so the size includes writes not yet on disk.
    if (!file->pendingWrite.empty()) size = std::max(size, PendingWriteEnd(file));
    return size;
}

std::uint8_t ReadByte(DataFile* file) {
    std::uint8_t value = 0;
    ReadBytes(file, &value, 1);
    return value;
}

std::uint16_t ReadWord(DataFile* file) {
    std::uint8_t bytes[2] = {0, 0};
    ReadBytes(file, bytes, 2);
    // Big-endian: the first byte is the high one, and bytes past the end read as 0.
    return static_cast<std::uint16_t>(bytes[0] << BitsPerByte | bytes[1]);
}

std::uint32_t ReadBytes(DataFile* file, void* buffer, std::uint32_t count) {
    // A closed file, a null buffer or a zero count reads nothing and leaves the buffer as it was.
    if (!IsDataFileOpen(file) || buffer == nullptr || count == 0) return 0;
    return ReadInto(file, static_cast<std::uint8_t*>(buffer), count);
}

void WriteByte(DataFile* file, std::uint32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value & ByteMask);
    WriteBytes(file, &byte, 1);
}

void WriteWord(DataFile* file, std::uint32_t value) {
    // Big-endian: bits 15..8, then bits 7..0.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> BitsPerByte & ByteMask),
                                   static_cast<std::uint8_t>(value & ByteMask)};
    WriteBytes(file, bytes, 2);
}

void WriteBytes(DataFile* file, const void* buffer, std::uint32_t count) {
    if (!IsDataFileOpen(file) || buffer == nullptr || count == 0) return;
    WriteFrom(file, static_cast<const std::uint8_t*>(buffer), count);
}

}  // namespace ostrel
