// SPDX-License-Identifier: GPL-3.0-or-later
// Appending big-endian values to a byte vector, as the segment heads and
// payloads of a PGS stream are laid out.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel {

inline void Put8(std::vector<std::uint8_t>* out, unsigned value) { out->push_back(static_cast<std::uint8_t>(value)); }
inline void Put16(std::vector<std::uint8_t>* out, unsigned value) {
    Put8(out, value >> 8);
    Put8(out, value);
}
inline void Put24(std::vector<std::uint8_t>* out, unsigned value) {
    Put8(out, value >> 16);
    Put16(out, value);
}
inline void Put32(std::vector<std::uint8_t>* out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value);
}

}  // namespace ostrel
