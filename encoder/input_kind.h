// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the encoder must not take for subtitle text: sub-picture streams,
// VobSub files and pictures, known by their extension or their first bytes.
// Encoding one would replace it (a ".sup" is its own output) or turn its
// bytes into nonsense, so such a file is refused before anything is written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ostrel {

// Why the file at `path`, beginning with `head`, is no subtitle text: what
// it is and which program reads it, as one message that names the file.
// Empty for a file the encoder can read.
std::string ForeignInputMessage(const std::string& path, std::span<const std::uint8_t> head);

}  // namespace ostrel
