// Fuzz target: OstrelHTML's whole per-file path on the bytes written as a
// ".sup" file: the framing, the reader and the page of every block. One
// input runs its first blocks within fuzz::BoundedSupInput: more or larger
// blocks only repeat what fewer and smaller ones reach.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "htmlview/html_report.h"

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
    const ostrel::OptionList options{{"ntsc"}};
    const ostrel::FileOutcome outcome = ostrel::WriteHtmlReport(options, input.c_str(), "in.sup");
    ostrel::fuzz::Require(outcome.status != ostrel::FileStatus::Failed, "the viewer never fails a file");
    ostrel::fuzz::ClearScratchFolder();
    return 0;
}
