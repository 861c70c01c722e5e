// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one text subtitle into the encoder's grey picture: lines measured,
// centred and drawn white on black, placed at the bottom or top, and given a
// contour or a box.
#pragma once

#include <cstdint>
#include <string>

#include "encoder/settings.h"
#include "encoder/subtitle_event.h"
#include "platform/text_surface.h"
#include "supkit/control_header_builder.h"
#include "supkit/indexed_bitmap.h"

namespace ostrel {

// Grey levels of the rendered picture.
constexpr std::uint8_t BackgroundGrey = 0;
constexpr std::uint8_t ContourGrey = 100;
constexpr std::uint8_t TextGrey = 255;

// A rectangle in picture pixels; right and bottom are exclusive.
struct TextRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// What drawing keeps from one subtitle to the next in one run: the fonts
// opened so far and the drawing surface. Fonts opened for a subtitle stay
// valid while it is drawn.
struct RenderResources {
    platform::FontEnginePtr fonts;
    platform::TextSurface surface;
};

// Resources over the system's fonts, or over the font files of `fontFolder`
// alone. `fonts` is null when no font engine can start.
RenderResources MakeRenderResources(const std::string& fontFolder = {});

// How one subtitle is rendered.
struct RenderSettings {
    bool measureOnly = false;      // only the text rectangle; the picture is left alone
    bool perPixel = false;         // read the drawing back pixel by pixel
    std::int32_t onTop = 0;
    std::int32_t indent = 40;
    std::int32_t dynamicSize = 0;
    std::int32_t rightToLeft = 0;  // non-zero: right-to-left paragraphs
    bool directionFromText = false;  // with rightToLeft 0: each line reads in the order of its own characters
    LogFont font;                  // the runs' styles add to its own
    std::int32_t contour = 0;      // > 0 outlines the text by that many pixels, < 0 draws a box
    FrameSize size;                // the picture size without dynamicSize
    RenderResources* resources = nullptr;  // the run's; null draws with resources of the call's own
};

enum class RenderStatus {
    Ok,
    NoPicture,  // no picture can be made in that size (0, or above platform::MaxSurfaceDimension)
};

// The face the renderer draws `font` with (its plain style).
platform::TextFontFace FaceOfFont(RenderResources* resources, const LogFont& font);

// Measures `text` and, unless `measureOnly`, draws it into `picture`.
// `textRect` receives the block of lines in both cases. Lines are centred
// one by one; a line whose runs differ in style is measured, centred and
// contoured as one line. NoPicture leaves the picture's pixels empty.
RenderStatus RenderSubtitleText(const SubtitleText& text, const RenderSettings& settings, TextRect* textRect,
                        IndexedBitmap* picture);

// Adds the contour (n = `contour` > 0) or the box (`contour` < 0) around
// `rect` to a captured grey picture.
void AddContour(IndexedBitmap* picture, const TextRect& rect, std::int32_t contour);

}  // namespace ostrel
