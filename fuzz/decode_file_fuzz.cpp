// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: OstrelDecode's whole per-file path, with bitmaps, on the bytes
// written as a ".sup" file: the framing, the reader, the picture export and
// the report of bytes that are not blocks. One input runs its first blocks
// within fuzz::BoundedSupInput: each block writes a bitmap file, and more or
// larger blocks only repeat what fewer and smaller ones reach.
#include <cstddef>
#include <cstdint>

#include "decoder/text_export.h"
#include "fuzz/fuzz_support.h"

namespace {

// Blocks run per input.
constexpr std::size_t MaxBlocks = 32;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ostrel::fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel::fuzz::RunOnSupFile(ostrel::fuzz::Input(data, size), MaxBlocks, ostrel::DecodeToText,
                               ostrel::OptionList{{"bitmap"}});
    return 0;
}
