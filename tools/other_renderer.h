// SPDX-License-Identifier: GPL-3.0-or-later
// A second subtitle renderer, for testing and measuring text recognition on
// pictures the suite's own renderer did not make: FreeType draws the text
// with antialiasing in another face (DejaVu Serif by default), a stroked
// outline goes around it, and the four roles (background, outline, the
// antialiased edge, the text) go to colour indices of the caller's choice.
// The pictures are coded into ".sup" blocks with the toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "supkit/indexed_bitmap.h"

namespace ostrel::tools {

enum PixelRole { RoleBackground = 0, RoleOutline = 1, RoleEdge = 2, RoleText = 3 };

struct OtherRendering {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    int pixelSize = 27;         // em size in pixels
    int outlinePixels = 2;      // width of the stroked outline
    std::array<std::uint8_t, 4> indexOf{3, 0, 2, 1};  // colour index of each PixelRole
    std::uint16_t palette = 0x0F82;
    std::uint16_t alpha = 0x0FFF;  // the background's index transparent
    bool onTop = false;
};

// One subtitle: its lines (UTF-8) and its times in 90 kHz ticks.
struct OtherSubtitle {
    std::vector<std::string> lines;
    std::uint32_t startTicks = 0;
    std::uint32_t durationTicks = 0;
    bool forced = false;  // shown with the forced start command
};

// Draws the lines, centred, into an 8-bit picture for EncodeSubPicture (each
// pixel's colour index in its top two bits). False when the font cannot be
// used.
bool RenderOtherPicture(const std::vector<std::string>& lines, const OtherRendering& rendering,
                        IndexedBitmap* picture);

// Writes the subtitles as a ".sup" file, each picture placed in a 720x576
// frame. False when a picture or the file cannot be made.
bool WriteOtherSup(const std::string& path, const std::vector<OtherSubtitle>& subtitles,
                   const OtherRendering& rendering);

}  // namespace ostrel::tools
