// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: OstrelHTML's whole per-file path on the bytes written as a
// ".sup" file: the framing, the reader and the page of every block. One
// input runs its first blocks within fuzz::BoundedSupInput: more or larger
// blocks only repeat what fewer and smaller ones reach.
#include <cstddef>
#include <cstdint>

#include "htmlview/html_report.h"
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
    ostrel::fuzz::RunOnSupFile(ostrel::fuzz::Input(data, size), MaxBlocks, ostrel::WriteHtmlReport,
                               ostrel::OptionList{{"ntsc"}});
    return 0;
}
