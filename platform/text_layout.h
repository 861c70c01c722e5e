// SPDX-License-Identifier: GPL-3.0-or-later
// Line layout for the text surface: a line of pieces in their fonts split
// into runs of one bidi level, font, face and script, the runs put in visual
// order, each shaped with HarfBuzz, and the few most recent shaped lines
// kept with the engine.
// Internal to platform/.
#pragma once

#include "platform/font_choice.h"

#include <span>
#include <string_view>

namespace ostrel::platform {

// The shaped line in visual order, from the engine's few most recent lines
// when it is there; the result belongs to the engine and stays valid until
// the next call. Every piece's font belongs to `engine`.
const ShapedLine& ShapeLine(FontEngine* engine, std::span<const TextPiece> pieces, TextDirection direction);

}  // namespace ostrel::platform
