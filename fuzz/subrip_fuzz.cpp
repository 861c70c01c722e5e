// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the SubRip reader on the bytes of a file: decoding (UTF-8,
// UTF-16, or a code page picked by the input's length), the cutting into
// entries with their times, tags and faults, and the good entries written
// again and read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "subrip/subrip_reader.h"
#include "subrip/subrip_writer.h"

namespace {

// Code pages an ANSI SubRip file may be in: Western, Central European,
// and double-byte Japanese.
constexpr int FallbackCodePages[] = {1252, 1250, 932};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int codePage = FallbackCodePages[size % std::size(FallbackCodePages)];
    const std::string text = DecodeSubRipBytes(bytes, codePage);
    LooksLikeSubRip(text);
    std::vector<SubRipEntry> good;
    for (const SubRipItem& item : ParseSubRip(text)) {
        SubRipFaultText(item.fault);
        if (item.fault == SubRipFault::None) good.push_back(item.entry);
    }
    const std::string written = FormatSubRipFile(good);
    ParseSubRip(written);
    return 0;
}
