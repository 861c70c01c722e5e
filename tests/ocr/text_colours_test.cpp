// SPDX-License-Identifier: GPL-3.0-or-later
// Which colour indices are text, from the layers of synthetic pictures: any
// assignment of the indices, outline, box, box with an outline inside, a
// second text colour, an antialiased rim, no outline, transparent indices
// and real colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "ocr/text_colours.h"

namespace ostrel::ocr {
namespace {

constexpr int Width = 96;
constexpr int Height = 40;

// Letter-like ink: bars, a ring and a bar with a foot, in two words.
bool IsInk(int x, int y) {
    if (y < 12 || y >= 28) return false;
    const bool ring = x >= 40 && x < 50 && !(x >= 43 && x < 47 && y >= 15 && y < 25);
    const bool foot = x >= 54 && x < 62 && y >= 25;
    return (x >= 16 && x < 19) || (x >= 24 && x < 27) || (x >= 30 && x < 33) || ring || foot ||
           (x >= 54 && x < 57) || (x >= 70 && x < 73) || (x >= 76 && x < 79);
}

bool IsSecondWord(int x) { return x >= 52; }

// Chessboard distance from (x, y) to the nearest ink, up to `limit` + 1.
int InkDistance(int x, int y, int limit) {
    for (int d = 0; d <= limit; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            for (int dx = -d; dx <= d; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < Width && ny < Height && IsInk(nx, ny)) return d;
            }
        }
    }
    return limit + 1;
}

IndexPicture Draw(const std::function<int(int x, int y)>& index) {
    IndexPicture picture;
    picture.width = Width;
    picture.height = Height;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) picture.indices.push_back(static_cast<std::uint8_t>(index(x, y)));
    }
    return picture;
}

ColourSet Only(std::initializer_list<int> indices) {
    ColourSet set{};
    for (int i : indices) set[i] = true;
    return set;
}

TEST(TextColours, OutlinedTextUnderEveryAssignmentOfIndices) {
    std::array<int, 4> roles{0, 1, 2, 3};  // background, outline, text, unused
    do {
        const IndexPicture picture = Draw([&](int x, int y) {
            const int d = InkDistance(x, y, 2);
            return roles[d == 0 ? 2 : d <= 2 ? 1 : 0];
        });
        ColourHints hints;
        hints.alpha = 0xFFFF;  // nothing transparent: the layers alone decide
        const TextColours found = FindTextColours(picture, hints);
        EXPECT_EQ(found.background, roles[0]);
        EXPECT_EQ(found.text, Only({roles[2]})) << roles[0] << roles[1] << roles[2] << roles[3];
    } while (std::next_permutation(roles.begin(), roles.end()));
}

struct LayerCase {
    const char* name;
    std::function<int(int x, int y)> index;
    ColourSet text;
};

std::vector<LayerCase> KnownLayers() {
    const auto inBox = [](int x, int y) { return x >= 10 && x < 86 && y >= 8 && y < 32; };
    return {
        {"box", [&](int x, int y) { return IsInk(x, y) ? 3 : inBox(x, y) ? 1 : 0; }, Only({3})},
        {"box with an outline inside",
         [&](int x, int y) {
             const int d = InkDistance(x, y, 2);
             return d == 0 ? 2 : d <= 2 ? 3 : inBox(x, y) ? 1 : 0;
         },
         Only({2})},
        {"second text colour",
         [](int x, int y) {
             const int d = InkDistance(x, y, 2);
             return d == 0 ? (IsSecondWord(x) ? 2 : 3) : d <= 2 ? 1 : 0;
         },
         Only({2, 3})},
        {"antialiased rim",
         [](int x, int y) {
             const int d = InkDistance(x, y, 3);
             return d == 0 ? 1 : d == 1 ? 2 : d <= 3 ? 0 : 3;
         },
         Only({1, 2})},
        {"no outline", [](int x, int y) { return IsInk(x, y) ? 2 : 1; }, Only({2})},
        {"no outline, two text colours",
         [](int x, int y) { return IsInk(x, y) ? (IsSecondWord(x) ? 1 : 2) : 0; }, Only({1, 2})},
        {"nothing but background", [](int, int) { return 3; }, Only({})},
    };
}

TEST(TextColours, LayersOfKnownPictures) {
    for (const LayerCase& c : KnownLayers()) {
        ColourHints hints;
        hints.alpha = 0xFFFF;
        EXPECT_EQ(FindTextColours(Draw(c.index), hints).text, c.text) << c.name;
    }
}

// A picture the size of the frame, empty but for the text: its layers are
// those of the text's own picture, wherever in the frame it lies.
TEST(TextColours, ThePictureOfTheTextAloneAndTheWholeFrameAlike) {
    constexpr int FrameWidth = 3 * Width;
    constexpr int FrameHeight = 4 * Height;
    for (const LayerCase& c : KnownLayers()) {
        ColourHints hints;
        hints.alpha = 0xFFFF;
        const IndexPicture alone = Draw(c.index);
        const TextColours expected = FindTextColours(alone, hints);
        for (const auto& [left, top] : {std::pair{0, 0}, std::pair{Width, 2 * Height}, std::pair{2 * Width, 3 * Height}}) {
            IndexPicture frame;
            frame.width = FrameWidth;
            frame.height = FrameHeight;
            frame.indices.assign(static_cast<std::size_t>(FrameWidth) * FrameHeight,
                                 static_cast<std::uint8_t>(expected.background));
            for (int y = 0; y < Height; ++y)
                std::copy_n(&alone.indices[static_cast<std::size_t>(y) * Width], Width,
                            &frame.indices[static_cast<std::size_t>(top + y) * FrameWidth + left]);
            const TextColours found = FindTextColours(frame, hints);
            EXPECT_EQ(found.background, expected.background) << c.name << " at " << left << "," << top;
            EXPECT_EQ(found.text, expected.text) << c.name << " at " << left << "," << top;
            EXPECT_EQ(found.depth, expected.depth) << c.name << " at " << left << "," << top;
        }
    }
}

TEST(TextColours, TransparentIndexIsNeverText) {
    // Outline 1 around text 2, with index 2 shown fully transparent.
    const IndexPicture picture = Draw([](int x, int y) {
        const int d = InkDistance(x, y, 2);
        return d == 0 ? 2 : d <= 2 ? 1 : 0;
    });
    ColourHints hints;
    hints.alpha = 0xF0FF;
    EXPECT_FALSE(FindTextColours(picture, hints).text[2]);
}

TEST(TextColours, RealColoursKeepTheRimOfGreyText) {
    // Grey text 1 with a white antialiased rim 2 inside a black outline 0.
    const IndexPicture picture = Draw([](int x, int y) {
        const int d = InkDistance(x, y, 3);
        return d == 0 ? 1 : d == 1 ? 2 : d <= 3 ? 0 : 3;
    });
    ColourHints hints;
    hints.alpha = 0x0FFF;
    hints.rgb = std::array<std::uint32_t, 4>{0x000000, 0x888888, 0xFFFFFF, 0x000000};
    EXPECT_EQ(FindTextColours(picture, hints).text, Only({1, 2}));
}

TEST(TextColours, RealColoursDropADarkShadowBesideLightText) {
    // Text 3 with a shadow 2 set apart down and right, both on the background:
    // the layers cannot tell them apart.
    const IndexPicture picture = Draw([](int x, int y) {
        if (IsInk(x, y)) return 3;
        return x >= 4 && y >= 4 && IsInk(x - 4, y - 4) ? 2 : 0;
    });
    ColourHints hints;
    hints.alpha = 0xFFF0;
    EXPECT_EQ(FindTextColours(picture, hints).text, Only({2, 3}));
    hints.rgb = std::array<std::uint32_t, 4>{0x000000, 0x808080, 0x101010, 0xF0F0F0};
    EXPECT_EQ(FindTextColours(picture, hints).text, Only({3}));
}

}  // namespace
}  // namespace ostrel::ocr
