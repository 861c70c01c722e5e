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
    const ostrel::fuzz::Input bounded = ostrel::fuzz::BoundedSupInput(ostrel::fuzz::Input(data, size), MaxBlocks);
    const auto input = ostrel::fuzz::WriteScratchFile("in.sup", bounded);
    const ostrel::OptionList options{{"bitmap"}};
    const ostrel::FileOutcome outcome = ostrel::DecodeToText(options, input.c_str(), "in.sup");
    ostrel::fuzz::Require(outcome.status != ostrel::FileStatus::Failed, "the decoder never fails a file");
    ostrel::fuzz::ClearScratchFolder();
    return 0;
}
