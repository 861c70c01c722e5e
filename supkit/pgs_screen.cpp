// SPDX-License-Identifier: GPL-3.0-or-later
// Composing a display set's screen from its shown objects, each decoded a
// line at a time straight onto the screen.
#include "supkit/pgs_screen.h"

#include <algorithm>

#include "supkit/pgs_line_decoder.h"

namespace ostrel {
namespace {

constexpr int Opaque = 255;

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;  // one past the last column
    int bottom = 0;
};

// The frame's part of the object's rectangle.
Box ObjectBox(const PgsShownObject& object, const PgsComposition& composition) {
    return Box{std::max(object.x, 0), std::max(object.y, 0), std::min(object.x + object.width, int{composition.width}),
               std::min(object.y + object.height, int{composition.height})};
}

bool IsEmpty(const Box& box) { return box.left >= box.right || box.top >= box.bottom; }

bool FrameIsUsable(const PgsComposition& composition) {
    return composition.width > 0 && composition.height > 0 && composition.width <= PgsMaxFrameSide &&
           composition.height <= PgsMaxFrameSide;
}

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Paints the part of the object inside `box` onto the screen, decoding its
// code a line at a time. On a clear part of the screen (no object painted
// there before) each run of the code is a run of its colour; elsewhere the
// line's entries are decoded into `line` and laid over what is there.
void PaintObject(const PgsShownObject& object, const Box& box, const PgsColours& colours, bool onClear,
                 PgsScreen* screen, std::vector<std::uint8_t>* line) {
    const int count = box.right - box.left;
    const int from = object.cropX + (box.left - object.x);  // the box's first column, in the object
    line->resize(static_cast<std::size_t>(count));
    PgsLineDecoder decoder(object.object->code, object.object->width);
    for (int row = object.cropY + (box.top - object.y); row > 0; --row) decoder.Skip();
    for (int y = box.top; y < box.bottom; ++y) {
        PgsColour* to = screen->pixels.data() + static_cast<std::size_t>(y - screen->y) * screen->width +
                        (box.left - screen->x);
        if (onClear) {
            decoder.NextRuns(from, from + count, [to, &colours](int at, int run, std::uint8_t entry) {
                std::fill_n(to + at, run, colours[entry]);
            });
            continue;
        }
        decoder.Next(line->data(), from, from + count);
        const std::uint8_t* entries = line->data();
        for (int x = 0; x < count; ++x) {
            const PgsColour& top = colours[entries[x]];
            // Most pixels are opaque or lie on nothing: no blending to do.
            to[x] = top.alpha == Opaque || to[x].alpha == 0 ? top : OverColour(top, to[x]);
        }
    }
}

}  // namespace

PgsColour OverColour(const PgsColour& top, const PgsColour& bottom) {
    if (top.alpha == Opaque || bottom.alpha == 0) return top;
    if (top.alpha == 0) return bottom;
    // Alpha out = a + b (1 - a); each channel weighs its colour by its share of it.
    const int under = bottom.alpha * (Opaque - top.alpha);  // bottom's share, in 255ths of 255ths
    const int total = top.alpha * Opaque + under;
    const auto channel = [&](int upper, int lower) {
        return static_cast<std::uint8_t>((upper * top.alpha * Opaque + lower * under + total / 2) / total);
    };
    return PgsColour{channel(top.red, bottom.red), channel(top.green, bottom.green), channel(top.blue, bottom.blue),
                     static_cast<std::uint8_t>((total + Opaque / 2) / Opaque)};
}

PgsScreen ComposePgsScreen(const PgsDisplaySet& set) {
    PgsScreen screen;
    if (!FrameIsUsable(set.composition)) return screen;
    Box all{int{set.composition.width}, int{set.composition.height}, 0, 0};
    for (const PgsShownObject& object : set.shown) {
        const Box box = ObjectBox(object, set.composition);
        if (IsEmpty(box)) continue;
        all = Box{std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
                  std::max(all.bottom, box.bottom)};
    }
    if (IsEmpty(all)) return screen;
    screen.x = all.left;
    screen.y = all.top;
    screen.width = all.right - all.left;
    screen.height = all.bottom - all.top;
    screen.pixels.assign(static_cast<std::size_t>(screen.width) * screen.height, PgsColour{});
    std::vector<Box> painted;
    std::vector<std::uint8_t> line;
    for (const PgsShownObject& object : set.shown) {
        const Box box = ObjectBox(object, set.composition);
        if (IsEmpty(box)) continue;  // wholly outside the frame: the screen may not reach its lines
        const bool onClear =
            std::none_of(painted.begin(), painted.end(), [&box](const Box& other) { return Overlap(box, other); });
        PaintObject(object, box, set.colours, onClear, &screen, &line);
        painted.push_back(box);
    }
    return screen;
}

}  // namespace ostrel
