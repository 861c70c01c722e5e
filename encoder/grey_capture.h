// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the text surface back as the encoder's 8-bit grey picture.
#pragma once

#include "platform/text_surface.h"
#include "supkit/control_header_builder.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

// Fills `picture` from `surface` with a picture of the given size (sides
// below 0 taken as 0) of grey pixels. `perPixel` reads pixel by pixel instead
// of the whole buffer at once; both give the same picture. The pixels are
// left empty when no buffer could be had.
void CaptureGreyPicture(const platform::TextSurface& surface, bool perPixel, FrameSize size,
                        IndexedBitmap* picture);

}  // namespace ostrel
