// SPDX-License-Identifier: GPL-3.0-or-later
// Big-endian access to ".sup" files: open, close, seek, and the reading and
// writing of bytes, 16-bit big-endian words and runs of bytes as they stand.
// Reads past the end of the file give 0 bytes. Access is buffered, so no
// primitive costs a system call of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_io.h"

namespace ostrel {

constexpr std::int32_t OfRead = 0;
constexpr std::int32_t OfWrite = 1;
constexpr std::int32_t OfReadWrite = 2;

// What opening or closing a DataFile gives.
enum class DataFileStatus {
    Ok,
    CannotOpen,  // the file cannot be opened, or created for writing
    WriteLost,   // a write since opening did not reach the file (a full disk, an I/O error)
};

// One file opened for big-endian reading or writing. Not open while `handle`
// is platform::InvalidFile. Closing (or destroying) it flushes pending writes.
struct DataFile {
    platform::FileHandle handle = platform::InvalidFile;
    std::int64_t position = 0;             // logical file position
    // The read window: readCacheBytes bytes of the file from cacheStart. Its
    // room is allocated once and never cleared, so that a small file costs
    // only the bytes read.
    std::unique_ptr<std::uint8_t[]> readCache;
    std::size_t readCacheBytes = 0;
    std::int64_t cacheStart = 0;
    std::vector<std::uint8_t> pendingWrite;  // bytes to be written at writeStart
    std::int64_t writeStart = 0;
    bool readShort = false;                // the last read could not be filled
    bool writeLost = false;                // a write since opening was lost; CloseDataFile reports it
    int lostError = 0;                     // the system's error number of the first lost write; kept after closing
    bool ownsHandle = true;                // closing releases the handle

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();
};

// True when the file is open.
bool IsDataFileOpen(const DataFile* file);

// Opens `path`, closing the file first if it is open. With OfRead the file
// must exist; with OfWrite or OfReadWrite an existing file is truncated to
// length 0 and a missing one is created. Ok, or CannotOpen with the file
// not open.
DataFileStatus OpenDataFile(DataFile* file, const char* path, std::int32_t mode);

// Starts writing into an open file that is not the DataFile's to release
// (an output being staged), from position 0. Closing flushes and leaves the
// handle open.
DataFileStatus WriteDataFileOn(DataFile* file, platform::FileHandle handle);

// Flushes and closes the file. WriteLost when a write since opening (this
// flush included) did not reach the file; Ok otherwise, and when the file
// is not open.
DataFileStatus CloseDataFile(DataFile* file);

// Moves the position (origin 0 start, 1 current, 2 end). Returns the new
// position; -1, leaving the position, when it would be negative or beyond
// 32 bits or the origin is unknown; 0 when the file is not open.
std::int32_t SeekDataFile(DataFile* file, std::int32_t offset, std::int32_t origin);

// Size of the file in bytes, pending writes included; 0 when not open.
std::int64_t DataFileSize(DataFile* file);

// Reads one byte; 0 when the file has none at the position.
std::uint8_t ReadByte(DataFile* file);
// The first byte read is the high byte.
std::uint16_t ReadWord(DataFile* file);
// Reads `count` bytes as they stand; bytes past the end are set to 0.
// Returns the number of bytes the file supplied.
std::uint32_t ReadBytes(DataFile* file, void* buffer, std::uint32_t count);

// Writes the low 8 bits of `value`.
void WriteByte(DataFile* file, std::uint32_t value);
// Writes bits 15..8, then bits 7..0.
void WriteWord(DataFile* file, std::uint32_t value);
// Writes `count` bytes as they stand.
void WriteBytes(DataFile* file, const void* buffer, std::uint32_t count);

}  // namespace ostrel
