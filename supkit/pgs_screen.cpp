// Composing a display set's screen from its shown objects.
#include "supkit/pgs_screen.h"

#include <algorithm>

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
    for (const PgsShownObject& object : set.shown) {
        const Box box = ObjectBox(object, set.composition);
        if (IsEmpty(box)) continue;  // wholly outside the frame: the screen may not reach its lines
        for (int y = box.top; y < box.bottom; ++y) {
            const std::uint8_t* from = object.Row(y - object.y);
            PgsColour* to = screen.pixels.data() + static_cast<std::size_t>(y - screen.y) * screen.width;
            for (int x = box.left; x < box.right; ++x) {
                const PgsColour& top = set.colours[from[x - object.x]];
                PgsColour& under = to[x - screen.x];
                // Most pixels are opaque or lie on nothing: no blending to do.
                under = top.alpha == Opaque || under.alpha == 0 ? top : OverColour(top, under);
            }
        }
    }
    return screen;
}

}  // namespace ostrel
