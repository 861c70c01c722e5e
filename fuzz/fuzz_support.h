// What the fuzz targets share: a scratch folder for the targets that go
// through files, standard output silenced, and a check that stops the run
// with the input when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "supkit/subtitle_block.h"

namespace ostrel::fuzz {

// The bytes libFuzzer hands over.
using Input = std::span<const std::uint8_t>;

// A folder of this process's own (in memory when the system offers it),
// created on first use and removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` as the file `name` in the scratch folder; returns its path.
std::filesystem::path WriteScratchFile(const char* name, Input bytes);

// Removes everything in the scratch folder.
void ClearScratchFolder();

// Sends standard output to /dev/null: the programs' progress lines would
// drown the fuzzer's own lines.
void SilenceStandardOutput();

// True when the rectangle's picture has at most 2^16 pixels. Targets about
// containers decode only such pictures: the whole-path targets decode
// whatever the programs decode, and larger pictures here would only slow
// the search down.
bool IsSmallPicture(const DisplayRect& rect);

// Aborts with `what` on standard error when `holds` is false, so that
// libFuzzer keeps the input as a finding.
void Require(bool holds, const char* what);

}  // namespace ostrel::fuzz
