// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a line of run-length code into entries.
#include "supkit/pgs_line_decoder.h"

namespace ostrel {
namespace {

// Writes `count` entries of `entry` at `at`, where `room` entries (at least
// count) may be written. A short run is written as one block of a word or
// four: the entries past it are written again by the runs after it.
inline void FillRun(std::uint8_t* at, int count, int room, std::uint8_t entry) {
    constexpr int Word = sizeof(std::uint64_t);
    constexpr int Words = 4;
    const std::uint64_t word = entry * std::uint64_t{0x0101010101010101};
    if (count <= Word && room >= Word) {
        std::memcpy(at, &word, Word);
    } else if (count <= Words * Word && room >= Words * Word) {
        const std::uint64_t block[Words] = {word, word, word, word};
        std::memcpy(at, block, sizeof block);
    } else {
        std::memset(at, entry, static_cast<std::size_t>(count));
    }
}

}  // namespace

void PgsLineDecoder::Next(std::uint8_t* out, int from, int to) {
    const int size = to - from;
    NextRuns(from, to, [out, size](int at, int count, std::uint8_t entry) { FillRun(out + at, count, size - at, entry); });
}

}  // namespace ostrel
