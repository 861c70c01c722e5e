// Fuzz target: OstrelVobSub's whole per-file path. An input that begins with
// a VobSub index's first line is cut where the first MPEG pack starts: the
// text before it becomes "in.idx", the rest "in.sub", and the VobSub is
// converted to ".sup" files. Any other input is written as "in.sup" and
// converted to a VobSub.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "supkit/vobsub_index.h"
#include "vobsub/vobsub_convert.h"

namespace {

constexpr std::array<std::uint8_t, 4> PackStart = {0x00, 0x00, 0x01, 0xBA};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ostrel::fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    const fuzz::Input bytes(data, size);
    const char* name = "in.sup";
    if (LooksLikeVobSubIndex(bytes)) {
        const auto pack = std::search(bytes.begin(), bytes.end(), PackStart.begin(), PackStart.end());
        const auto cut = static_cast<std::size_t>(pack - bytes.begin());
        fuzz::WriteScratchFile("in.sub", bytes.subspan(cut));
        name = "in.idx";
        fuzz::WriteScratchFile(name, bytes.first(cut));
    } else {
        fuzz::WriteScratchFile(name, bytes);
    }
    const auto path = fuzz::ScratchFolder() / name;
    const FileOutcome outcome = ConvertVobSub(OptionList{}, path.c_str(), name);
    fuzz::Require(outcome.status != FileStatus::Failed, "the converter never fails a file");
    fuzz::ClearScratchFolder();
    return 0;
}
