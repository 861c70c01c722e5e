// SPDX-License-Identifier: GPL-3.0-or-later
// PGS screens as DVD sub-pictures: places scaled onto the DVD frame, text,
// edge and antialiasing found whatever palette entries carry them, alpha
// below one half left out, pictures and their end times over a stream, and
// the stream palette.
#include "supkit/pgs_dvd_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/pgs_fixture.h"

namespace ostrel {
namespace {

using fixture::Bytes;
using fixture::ClearingSet;
using fixture::PgsFixtureObject;
using fixture::PgsFixtureSet;
using fixture::Placed;
using fixture::PgsInk;

// Ticks in one second of the 90 kHz clock that pts values use.
constexpr std::uint32_t Second = 90000;

// An object of `letters` letter-like shapes `size` pixels high, with an edge
// and a clear margin around them.
PgsFixtureObject TextObject(std::uint16_t id, int letters, int size, const PgsInk& ink = {}, int edge = 3) {
    // The margin leaves two clear pixels beyond the edge on every side of the strokes.
    const int margin = edge + 2;
    // Each letter takes seven tenths of size in width: 8 letters at size 60 give 336, plus a
    // margin of 5 on each side for edge 3, so 346 x 70.
    const int width = letters * size * 7 / 10 + 2 * margin;
    const int height = size + 2 * margin;
    // The stroke width is an eighth of the size, but never less than 2 pixels.
    const auto strokes = fixture::LetterStrokes(letters, size, std::max(size / 8, 2), margin, margin);
    return PgsFixtureObject{id, width, height, fixture::StrokedPixels(width, height, strokes, edge, ink), 1};
}

// A set that starts an epoch and shows the objects under the ink's palette.
PgsFixtureSet ShowSet(std::uint32_t pts, int frameWidth, int frameHeight, std::vector<PgsCompositionObject> placed,
                      std::vector<PgsFixtureObject> objects, const PgsInk& ink = {}) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = static_cast<std::uint16_t>(frameWidth);
    set.composition.height = static_cast<std::uint16_t>(frameHeight);
    // An epoch start with one window over the whole frame, so the objects need nothing from
    // earlier sets.
    set.composition.state = PgsEpochStart;
    set.composition.objects = std::move(placed);
    set.windows = {PgsWindow{0, 0, 0, static_cast<std::uint16_t>(frameWidth), static_cast<std::uint16_t>(frameHeight)}};
    set.palette = fixture::InkPalette(ink);
    set.objects = std::move(objects);
    return set;
}

PgsFixtureSet ShowSet1080(std::uint32_t pts, std::vector<PgsCompositionObject> placed,
                          std::vector<PgsFixtureObject> objects, const PgsInk& ink = {}) {
    return ShowSet(pts, 1920, 1080, std::move(placed), std::move(objects), ink);
}

// A set that changes only the palette of the objects on show.
PgsFixtureSet PaletteSet(std::uint32_t pts, std::vector<PgsCompositionObject> placed,
                         std::vector<PgsPaletteEntry> entries) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    // A normal-case set with paletteUpdateOnly and no object data or windows, so it only makes
    // sense after a set that showed the same placed objects.
    set.composition.state = PgsNormalCase;
    set.composition.paletteUpdateOnly = true;
    set.composition.objects = std::move(placed);
    set.palette = std::move(entries);
    return set;
}

PgsStream Read(const std::vector<PgsFixtureSet>& sets) {
    PgsStream stream = ReadPgsStream(fixture::BuildPgs(sets));
    // gtest evaluates the streamed message only when the check fails, so problems[0] is read only
    // when problems is not empty.
    EXPECT_TRUE(stream.problems.empty()) << stream.problems[0].text;
    return stream;
}

// The (white, alpha) ink entries for a text fading in or out.
std::vector<PgsPaletteEntry> FadedInk(std::uint8_t alpha, const PgsInk& ink = {}) {
    // The rim's alpha is scaled to 96 of 255: alpha 200 gives 200 * 96 / 255 = 75.
    return {fixture::GreyEntry(ink.text, 255, alpha), fixture::GreyEntry(ink.edge, 0, alpha),
            fixture::GreyEntry(ink.blend, 128, alpha), fixture::GreyEntry(ink.rim, 0, alpha * 96 / 255)};
}

// DVD alpha runs from 0 to 15, and 15 is fully opaque.
constexpr DvdColour White{255, 255, 255, 15};
constexpr DvdColour Black{0, 0, 0, 15};

TEST(PgsDvdPicturesTest, RectanglesScaleOntoTheWholeDvdFrame) {
    struct Case {
        const char* name;
        int x, y, width, height, frameWidth, frameHeight;
        DvdFrame frame;
        DvdArea expected;
    };
    // Start edges scale down and end edges scale up. For 1080p to 576 lines, x = 960 * 720 / 1920
    // = 360, and the right edge (960 + 300) * 0.375 = 472.5 becomes 473, so the width is 113. The
    // bottom edge 980 * 576 / 1080 = 522.7 becomes 523, so the height is 43. A one-pixel rectangle
    // on source row 1 maps to 0.53 to 1.07 and so covers two DVD lines.
    const std::vector<Case> cases = {
        {"1080p to 576 lines", 960, 900, 300, 80, 1920, 1080, DvdFrame576, {360, 480, 113, 43}},
        {"1080p to 480 lines", 960, 900, 300, 80, 1920, 1080, DvdFrame480, {360, 400, 113, 36}},
        {"720p to 576 lines", 640, 600, 200, 60, 1280, 720, DvdFrame576, {360, 480, 113, 48}},
        {"the whole frame", 0, 0, 1920, 1080, 1920, 1080, DvdFrame576, {0, 0, 720, 576}},
        {"one pixel inside one DVD pixel", 1, 0, 1, 1, 1920, 1080, DvdFrame576, {0, 0, 1, 1}},
        {"one pixel across two DVD lines", 1, 1, 1, 1, 1920, 1080, DvdFrame576, {0, 0, 1, 2}},
        {"cut at the frame's edge", 1800, 1000, 400, 200, 1920, 1080, DvdFrame576, {675, 533, 45, 43}},
        {"outside the frame", 1920, 0, 10, 10, 1920, 1080, DvdFrame576, {}},
        {"no frame size", 0, 0, 10, 10, 0, 0, DvdFrame576, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToDvd(c.x, c.y, c.width, c.height, c.frameWidth, c.frameHeight, c.frame), c.expected) << c.name;
    }
}

TEST(PgsDvdPicturesTest, PicturesTakeTheObjectsScaledPlace) {
    struct Case {
        const char* name;
        int frameWidth, frameHeight, x, y;
        DvdFrame frame;
        DvdArea expected;
    };
    const PgsFixtureObject object = TextObject(0, 8, 60);  // 346 x 70
    ASSERT_EQ(object.width, 346);
    ASSERT_EQ(object.height, 70);
    // The same rounding for the 346 x 70 object: at 1080p the right edge 1306 * 0.375 = 489.75
    // becomes 490, so the width is 130. From 720 x 480 to 576 lines the width is unchanged and
    // rows scale by 1.2, so 400 to 470 becomes 480 to 564, height 84.
    const std::vector<Case> cases = {
        {"1080p, 576 lines", 1920, 1080, 960, 900, DvdFrame576, {360, 480, 130, 38}},
        {"1080p, 480 lines", 1920, 1080, 960, 900, DvdFrame480, {360, 400, 130, 32}},
        {"720p, 576 lines", 1280, 720, 640, 600, DvdFrame576, {360, 480, 195, 56}},
        {"720p, 480 lines", 1280, 720, 640, 600, DvdFrame480, {360, 400, 195, 47}},
        {"2160p: many source pixels under each", 3840, 2160, 1920, 1800, DvdFrame576, {360, 480, 65, 19}},
        {"480 lines up to 576", 720, 480, 100, 400, DvdFrame576, {100, 480, 346, 84}},
    };
    for (const Case& c : cases) {
        const PgsStream stream = Read({ShowSet(Second, c.frameWidth, c.frameHeight, {Placed(0, c.x, c.y)}, {object})});
        const DvdSubPictures dvd = ReduceForDvd(stream, c.frame);
        ASSERT_EQ(dvd.pictures.size(), 1u) << c.name;
        const DvdPicture& picture = dvd.pictures[0];
        EXPECT_EQ(picture.area, c.expected) << c.name;
        EXPECT_EQ(picture.indices.size(), static_cast<std::size_t>(c.expected.width) * c.expected.height) << c.name;
        // A single object gives a single position, equal to the whole area.
        EXPECT_EQ(picture.positions, std::vector<DvdArea>{c.expected}) << c.name;
        EXPECT_EQ(picture.pts, Second) << c.name;
        EXPECT_GT(std::count(picture.indices.begin(), picture.indices.end(), DvdTextIndex), 0) << c.name;
    }
}

TEST(PgsDvdPicturesTest, TextEdgeAndAntialiasingAreFoundWhateverEntriesCarryThem) {
    // A block of text 80 x 60 pixels with an edge around it (thicker when the
    // edge is to outweigh the text), in an object at (960, 540).
    struct Case {
        const char* name;
        PgsInk ink;
        int edge;
    };
    // Each PgsInk lists the palette entries that carry each role, so the same shapes are tried
    // with their colours stored under different entry numbers.
    const std::vector<Case> cases = {
        {"entries 0 to 4", PgsInk{0, 1, 2, 3, 4}, 9},
        {"text and edge entries swapped", PgsInk{0, 2, 1, 4, 3}, 9},
        {"entries anywhere", PgsInk{200, 17, 99, 5, 250}, 9},
        {"transparent entry not 0", PgsInk{255, 0, 7, 8, 9}, 9},
        {"more edge than text", PgsInk{0, 1, 2, 3, 4}, 25},
    };
    for (const Case& c : cases) {
        // The margin leaves six clear pixels beyond the edge, so the object's corner at (960, 540)
        // must be background.
        const int margin = c.edge + 6;
        PgsFixtureObject object{0, 80 + 2 * margin, 60 + 2 * margin, {}, 1};
        object.pixels = fixture::StrokedPixels(object.width, object.height, {{margin, margin, 80, 60}}, c.edge, c.ink);
        const PgsStream stream = Read({ShowSet1080(Second, {Placed(0, 960, 540)}, {object}, c.ink)});
        const std::optional<DvdPicture> picture = ReducePgsScreen(stream.sets[0], DvdFrame576);
        ASSERT_TRUE(picture) << c.name;
        // Whatever entries carried them, text, edge and antialiasing must land on fixed DVD
        // indices with fixed alpha and palette words.
        EXPECT_EQ(picture->colours[DvdTextIndex], White) << c.name;
        EXPECT_EQ(picture->colours[DvdEdgeIndex], Black) << c.name;
        EXPECT_EQ(picture->colours[DvdAntialiasIndex], (DvdColour{128, 128, 128, 15})) << c.name;
        EXPECT_EQ(picture->colours[DvdBackgroundIndex].alpha, 0) << c.name;
        EXPECT_EQ(picture->alphaWord, 0xFFF0) << c.name;
        EXPECT_EQ(picture->paletteWord, 0x3210) << c.name;

        // The DVD pixel over a point of the frame, in the picture.
        const auto at = [&](int frameX, int frameY) {
            // Maps a frame point to its DVD pixel by scaling down, as start edges are scaled, and
            // makes it relative to the picture's area.
            return picture->At(frameX * 720 / 1920 - picture->area.x, frameY * 576 / 1080 - picture->area.y);
        };
        const int textX = 960 + margin;
        const int textY = 540 + margin;
        EXPECT_EQ(at(textX + 40, textY + 30), DvdTextIndex) << c.name << ": amid the text";
        // A point half the edge width to the left of the text lies inside the edge band.
        EXPECT_EQ(at(textX - c.edge / 2, textY + 30), DvdEdgeIndex) << c.name << ": amid the edge";
        EXPECT_EQ(at(960, 540), DvdBackgroundIndex) << c.name << ": the clear margin";
        std::array<int, DvdIndexCount> counts{};
        for (std::uint8_t index : picture->indices) ++counts[index];
        // At least one pixel where the text meets the edge must be antialiasing.
        EXPECT_GT(counts[DvdAntialiasIndex], 0) << c.name << ": the text's border lies between text and edge";
    }
}

TEST(PgsDvdPicturesTest, DarkTextInALightEdgeIsTheEnclosedColour) {
    const PgsInk ink;
    PgsFixtureSet set = ShowSet1080(Second, {Placed(0, 400, 800)}, {TextObject(0, 10, 60, ink, 4)}, ink);
    // The palette is rebuilt so that the text is black and the edge white; the text index must
    // still get black, the colour the edge encloses.
    set.palette = {fixture::GreyEntry(ink.clear, 0, 0), fixture::GreyEntry(ink.text, 0, 255),
                   fixture::GreyEntry(ink.edge, 255, 255), fixture::GreyEntry(ink.blend, 128, 255),
                   fixture::GreyEntry(ink.rim, 255, 96)};
    const PgsStream stream = Read({set});
    const std::optional<DvdPicture> picture = ReducePgsScreen(stream.sets[0], DvdFrame576);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->colours[DvdTextIndex], Black);
    EXPECT_EQ(picture->colours[DvdEdgeIndex], White);
}

TEST(PgsDvdPicturesTest, AlphaBelowOneHalfIsBackground) {
    // At 720 x 576 the picture keeps its pixels one for one: the left half
    // is white at alpha 127, the right half white at alpha 128.
    PgsFixtureObject object{0, 20, 4, std::vector<std::uint8_t>(80, 1), 1};
    // Columns 10 to 19 of every row use entry 2, and columns 0 to 9 keep entry 1.
    for (int y = 0; y < 4; ++y) std::fill_n(object.pixels.begin() + y * 20 + 10, 10, 2);
    PgsFixtureSet set = ShowSet(Second, 720, 576, {Placed(0, 100, 500)}, {object});
    // Entry 1 is white at alpha 127, which is below one half of 255, and entry 2 is white at alpha
    // 128, which is not.
    set.palette = {fixture::GreyEntry(1, 255, 127), fixture::GreyEntry(2, 255, 128)};
    const PgsStream stream = Read({set});
    const std::optional<DvdPicture> picture = ReducePgsScreen(stream.sets[0], DvdFrame576);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->area, (DvdArea{100, 500, 20, 4}));
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(picture->At(x, 2), x < 10 ? DvdBackgroundIndex : DvdTextIndex) << "column " << x;
    }
    // Alpha is rescaled to the 0 to 15 range: 128 * 15 / 255 = 7.53, rounded to 8.
    EXPECT_EQ(picture->colours[DvdTextIndex].alpha, 8) << "alpha 128 of 255 is 8 of 15";

    // With both entries below one half nothing is visible, so ReducePgsScreen gives no picture.
    set.palette = {fixture::GreyEntry(1, 255, 127), fixture::GreyEntry(2, 255, 100)};
    EXPECT_FALSE(ReducePgsScreen(Read({set}).sets[0], DvdFrame576)) << "nothing visible, no picture";
}

TEST(PgsDvdPicturesTest, OneColourIsAllTextAndThinVisibleLinesAreFound) {
    // White strokes with no edge at all, at 720 x 576 (pixels one for one);
    // the second object is clear but for its second row, a line one pixel high.
    PgsFixtureObject strokes{0, 30, 12, std::vector<std::uint8_t>(360, 0), 1};
    // Rows 2 to 9 and columns 4 to 23 give 8 * 20 = 160 white pixels, which map one for one to
    // text pixels.
    for (int y = 2; y < 10; ++y) std::fill_n(strokes.pixels.begin() + y * 30 + 4, 20, 1);
    PgsFixtureObject line{1, 40, 12, std::vector<std::uint8_t>(480, 0), 1};
    // Bytes 40 to 79 of this 40-wide object make up its whole second row.
    std::fill_n(line.pixels.begin() + 40, 40, 1);
    PgsFixtureSet set = ShowSet(Second, 720, 576, {Placed(0, 100, 400)}, {strokes});
    set.palette = {fixture::GreyEntry(0, 0, 0), fixture::GreyEntry(1, 255, 255)};
    const std::optional<DvdPicture> picture = ReducePgsScreen(Read({set}).sets[0], DvdFrame576);
    ASSERT_TRUE(picture);
    std::array<int, DvdIndexCount> counts{};
    for (std::uint8_t index : picture->indices) ++counts[index];
    EXPECT_EQ(counts[DvdTextIndex], 160);
    // With only one visible colour there is neither edge nor antialiasing.
    EXPECT_EQ(counts[DvdEdgeIndex] + counts[DvdAntialiasIndex], 0);
    EXPECT_EQ(picture->colours[DvdTextIndex], White);

    // The same set with the line object instead: the picture keeps the object's clear first row,
    // so the line sits on row 1 of the picture.
    set.composition.objects = {Placed(1, 100, 400)};
    set.objects = {line};
    const std::optional<DvdPicture> thin = ReducePgsScreen(Read({set}).sets[0], DvdFrame576);
    ASSERT_TRUE(thin) << "a screen visible in one line of pixels still shows";
    EXPECT_EQ(thin->At(0, 1), DvdTextIndex);
}

TEST(PgsDvdPicturesTest, TextPixelsLieWhereTheSourceTextWas) {
    // Letters at an odd place; the source's text share of each DVD pixel is
    // worked out here pixel by pixel, for frames scaled down a little, a lot
    // (more than four source pixels under a DVD pixel) and up.
    struct Case {
        const char* name;
        int frameWidth, frameHeight, objectX, objectY, size;
    };
    const std::vector<Case> cases = {
        {"1080p", 1920, 1080, 333, 777, 64},
        {"2160p", 3840, 2160, 1111, 1555, 128},
        {"480 lines", 720, 480, 77, 333, 40},
    };
    const PgsInk ink;
    for (const Case& c : cases) {
        const PgsFixtureObject object = TextObject(0, 12, c.size, ink, 4);
        const PgsStream stream =
            Read({ShowSet(Second, c.frameWidth, c.frameHeight, {Placed(0, c.objectX, c.objectY)}, {object}, ink)});
        const std::optional<DvdPicture> picture = ReducePgsScreen(stream.sets[0], DvdFrame576);
        ASSERT_TRUE(picture) << c.name;
        // Source pixels per DVD pixel on each axis: 2.67 by 1.875 for 1080p, 5.33 by 3.75 for
        // 2160p, and 1 by 0.83 for 480 lines, where rows are scaled up.
        const double scaleX = c.frameWidth / 720.0, scaleY = c.frameHeight / 576.0;
        // The shares of a DVD pixel covered by text pixels and by text or blend pixels.
        const auto shares = [&](int u, int v) {
            const double left = u * scaleX, right = (u + 1) * scaleX, top = v * scaleY, bottom = (v + 1) * scaleY;
            double text = 0, inked = 0;
            // The loops cover every source pixel that touches the DVD pixel's bounds, from the
            // floor of the start to the ceiling of the end.
            for (int y = static_cast<int>(top); y < static_cast<int>(std::ceil(bottom)); ++y) {
                for (int x = static_cast<int>(left); x < static_cast<int>(std::ceil(right)); ++x) {
                    const int ox = x - c.objectX, oy = y - c.objectY;
                    if (ox < 0 || oy < 0 || ox >= object.width || oy >= object.height) continue;
                    // Overlap area of this source pixel with the DVD pixel's bounds, so partly
                    // covered pixels at the border count only in part.
                    const double part = (std::min<double>(x + 1, right) - std::max<double>(x, left)) *
                                        (std::min<double>(y + 1, bottom) - std::max<double>(y, top));
                    const std::uint8_t entry = object.pixels[static_cast<std::size_t>(oy) * object.width + ox];
                    if (entry == ink.text) text += part;
                    if (entry == ink.text || entry == ink.blend) inked += part;
                }
            }
            // Dividing by the DVD pixel's area in source pixels keeps both shares between 0 and 1.
            return std::pair{text / (scaleX * scaleY), inked / (scaleX * scaleY)};
        };
        int solid = 0;
        for (int v = 0; v < picture->area.height; ++v) {
            for (int u = 0; u < picture->area.width; ++u) {
                const auto [text, inked] = shares(picture->area.x + u, picture->area.y + v);
                const std::uint8_t index = picture->At(u, v);
                // A DVD pixel that is at least 80% text must get the text index.
                if (text >= 0.8) {
                    ++solid;
                    EXPECT_EQ(index, DvdTextIndex) << c.name << " (" << u << ", " << v << ") is mostly text";
                }
                // A DVD pixel with no text or blend under it must get an index no higher than
                // DvdEdgeIndex.
                if (inked == 0) {
                    EXPECT_LE(index, DvdEdgeIndex) << c.name << " (" << u << ", " << v << ") has no text";
                }
            }
        }
        // More than 200 pixels must pass the 80% test, so that check does not pass vacuously.
        EXPECT_GT(solid, 200) << c.name;
    }
}

TEST(PgsDvdPicturesTest, TwoObjectsMakeOnePictureWithTwoPositions) {
    const PgsFixtureObject top = TextObject(1, 6, 60);
    const PgsFixtureObject bottom = TextObject(2, 10, 60);
    // The bottom object is named first: positions come top first all the same.
    const PgsStream stream =
        Read({ShowSet1080(Second, {Placed(2, 600, 900, true), Placed(1, 800, 60)}, {top, bottom})});
    const DvdSubPictures dvd = ReduceForDvd(stream, DvdFrame576);
    ASSERT_EQ(dvd.pictures.size(), 1u);
    const DvdPicture& picture = dvd.pictures[0];
    const DvdArea topPlace = ScaleToDvd(800, 60, top.width, top.height, 1920, 1080, DvdFrame576);
    const DvdArea bottomPlace = ScaleToDvd(600, 900, bottom.width, bottom.height, 1920, 1080, DvdFrame576);
    EXPECT_EQ(picture.positions, (std::vector<DvdArea>{topPlace, bottomPlace}));
    // The area is the bounding box of both places: its left comes from the bottom object (600 lies
    // left of 800), its top from the top object, its right from the top object's wider end, and
    // its bottom from the bottom object.
    EXPECT_EQ(picture.area.x, bottomPlace.x);
    EXPECT_EQ(picture.area.y, topPlace.y);
    EXPECT_EQ(picture.area.x + picture.area.width, topPlace.x + topPlace.width);
    EXPECT_EQ(picture.area.y + picture.area.height, bottomPlace.y + bottomPlace.height);
    EXPECT_TRUE(picture.forced) << "one of its objects is forced";
    int topInk = 0, middleInk = 0, bottomInk = 0;
    for (int y = 0; y < picture.area.height; ++y) {
        for (int x = 0; x < picture.area.width; ++x) {
            if (picture.At(x, y) != DvdTextIndex) continue;
            const int frameY = picture.area.y + y;
            (frameY < topPlace.y + topPlace.height ? topInk : frameY >= bottomPlace.y ? bottomInk : middleInk)++;
        }
    }
    EXPECT_GT(topInk, 0);
    EXPECT_GT(bottomInk, 0);
    EXPECT_EQ(middleInk, 0) << "between the two lines the picture is clear";
}

TEST(PgsDvdPicturesTest, PicturesEndWhereTheScreenIsClearedOrReplaced) {
    // The palette-only set at 2 s reuses this placement, so it names the same object already on
    // show.
    const std::vector<PgsCompositionObject> first = {Placed(0, 700, 900)};
    PgsFixtureSet replace = ShowSet1080(5 * Second, {Placed(0, 500, 880)}, {TextObject(0, 14, 60)});
    replace.composition.state = PgsNormalCase;
    const PgsStream stream = Read({
        ShowSet1080(1 * Second, first, {TextObject(0, 8, 60)}),
        PaletteSet(2 * Second, first, FadedInk(200)),  // dimmer, the same picture
        ClearingSet(3 * Second),
        ShowSet1080(4 * Second, {Placed(0, 800, 900, true)}, {TextObject(0, 5, 60)}),
        replace,
    });
    ASSERT_EQ(stream.sets.size(), 5u);
    // The palette-only set shows the same picture, so it must not start a new one.
    ASSERT_TRUE(stream.sets[1].samePicture);
    const DvdSubPictures dvd = ReduceForDvd(stream, DvdFrame576);
    ASSERT_EQ(dvd.pictures.size(), 3u);
    struct Expected {
        std::size_t set;
        std::uint32_t pts;
        std::optional<std::uint32_t> end;
        bool forced;
    };
    // Set 0 ends at the clearing set at 3 s, set 3 ends at 5 s where set 4 replaces it, and set 4
    // has nothing after it, so it has no end; only set 3 placed a forced object.
    const std::vector<Expected> expected = {
        {0, 1 * Second, 3 * Second, false},
        {3, 4 * Second, 5 * Second, true},
        {4, 5 * Second, std::nullopt, false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dvd.pictures[i].set, expected[i].set) << i;
        EXPECT_EQ(dvd.pictures[i].pts, expected[i].pts) << i;
        EXPECT_EQ(dvd.pictures[i].end, expected[i].end) << i;
        EXPECT_EQ(dvd.pictures[i].forced, expected[i].forced) << i;
    }
    // Set 0 at full alpha and set 1 at alpha 200 share one picture, and its colours must come from
    // set 0, the more opaque.
    EXPECT_EQ(dvd.pictures[0].colours[DvdTextIndex], White) << "the colours where the picture is most opaque";
}

TEST(PgsDvdPicturesTest, PaletteFadesShowThePictureWhileItIsVisible) {
    const std::vector<PgsCompositionObject> placed = {Placed(0, 700, 900)};
    PgsFixtureSet faint = ShowSet1080(1 * Second, placed, {TextObject(0, 8, 60)});
    // Alpha 64 is below one half, so this set alone shows nothing; entry 0 is added as a clear
    // entry, since FadedInk has none.
    faint.palette = FadedInk(64);
    faint.palette.push_back(fixture::GreyEntry(0, 0, 0));
    const PgsStream stream = Read({
        faint,                                          // too faint to show
        PaletteSet(Second * 3 / 2, placed, FadedInk(160)),  // shows from here
        PaletteSet(2 * Second, placed, FadedInk(255)),
        PaletteSet(3 * Second, placed, FadedInk(0)),    // gone
        PaletteSet(4 * Second, placed, FadedInk(255)),  // back
        ClearingSet(5 * Second),
    });
    const DvdSubPictures dvd = ReduceForDvd(stream, DvdFrame576);
    ASSERT_EQ(dvd.pictures.size(), 2u);
    // The picture starts at the first set at or above half, alpha 160 at 1.5 s (set 1), and ends
    // when alpha 0 arrives at 3 s. Alpha 255 at 4 s starts a second picture, which the clearing
    // set ends at 5 s.
    EXPECT_EQ(dvd.pictures[0].pts, Second * 3 / 2);
    EXPECT_EQ(dvd.pictures[0].end, 3 * Second);
    EXPECT_EQ(dvd.pictures[0].set, 1u);
    // The alpha word must come from the fully opaque set at 2 s, not from set 1.
    EXPECT_EQ(dvd.pictures[0].alphaWord, 0xFFF0) << "the colours of the fully opaque set";
    EXPECT_EQ(dvd.pictures[1].pts, 4 * Second);
    EXPECT_EQ(dvd.pictures[1].end, 5 * Second);
}

// Fills the four colours in index order: background, edge, antialias, text. The antialias colour
// is the rounded mean of edge and text, so black and white give (0 + 255 + 1) / 2 = 128, which is
// 0x808080.
DvdPicture Coloured(DvdColour edge, DvdColour text) {
    DvdPicture picture;
    picture.colours = {DvdColour{}, edge, DvdColour{static_cast<std::uint8_t>((edge.red + text.red + 1) / 2),
                                                    static_cast<std::uint8_t>((edge.green + text.green + 1) / 2),
                                                    static_cast<std::uint8_t>((edge.blue + text.blue + 1) / 2), 15},
                       text};
    return picture;
}

TEST(PgsDvdPicturesTest, TheMostCommonColourTriplesGetThePalette) {
    const DvdColour yellow{255, 255, 0, 15};
    // Near white lies close enough to white to share white's entries.
    const DvdColour nearWhite{252, 253, 255, 15};
    std::vector<DvdPicture> pictures = {
        Coloured(Black, yellow), Coloured(Black, White), Coloured(Black, nearWhite), Coloured(Black, White),
        Coloured(Black, yellow),
    };
    // Four reds, at levels 40, 80, 120 and 160, each on black and each used once.
    for (std::uint8_t level : {40, 80, 120, 160}) pictures.push_back(Coloured(Black, DvdColour{level, 0, 0, 15}));
    pictures.push_back(Coloured(Black, DvdColour{250, 250, 10, 15}));  // near yellow, not near enough to share
    pictures.push_back(Coloured(DvdColour{0, 0, 200, 15}, DvdColour{0, 210, 0, 15}));  // never taken
    // AssignDvdPalette fills the 16 entries and sets each picture's paletteWord.
    const std::array<std::uint32_t, DvdPaletteSize> palette = AssignDvdPalette(&pictures);

    // White on black three times (one near white), yellow twice, then the
    // four reds and the near yellow once each: the first three of these.
    const std::array<std::uint32_t, DvdPaletteSize> expected = {
        0x000000, 0x000000, 0x808080, 0xFFFFFF, 0x000000, 0x808000, 0xFFFF00, 0x000000,
        0x140000, 0x280000, 0x000000, 0x280000, 0x500000, 0x000000, 0x3C0000, 0x780000,
    };
    EXPECT_EQ(palette, expected);
    // Read against the expected palette, each word's nibbles from high to low name the entries for
    // text, antialias, edge and background. 0x9870 is red 40 at 9, its half level 0x14 at 8, black
    // at 7 and entry 0; red 160 is left without entries of its own.
    const std::vector<std::uint16_t> words = {0x6540, 0x3210, 0x3210, 0x3210, 0x6540, 0x9870, 0xCBA0, 0xFED0};
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(pictures[i].paletteWord, words[i]) << i;
    // Near yellow's text and antialias use yellow's entries 6 and 5, and its black edge uses entry
    // 1.
    EXPECT_EQ(pictures[9].paletteWord, 0x6510) << "near yellow: its colours' nearest entries, black first on 1";
    EXPECT_EQ(pictures[10].paletteWord & 0x000F, 0) << "the background stays on entry 0";
}

TEST(PgsDvdPicturesTest, StreamsGetOnePaletteWhateverEntriesTheyUse) {
    // Each role moves to another entry here, but the colours stay the default ink's.
    const PgsInk swapped{9, 4, 3, 2, 1};
    PgsFixtureSet yellow = ShowSet1080(5 * Second, {Placed(0, 700, 900)}, {TextObject(0, 8, 60)});
    yellow.palette[1] = PgsPaletteEntry{1, 219, 138, 16, 255};  // yellow in video levels
    const PgsStream stream = Read({
        ShowSet1080(1 * Second, {Placed(0, 700, 900)}, {TextObject(0, 8, 60)}),
        ClearingSet(2 * Second),
        ShowSet1080(3 * Second, {Placed(0, 700, 900)}, {TextObject(0, 6, 60, swapped)}, swapped),
        ClearingSet(4 * Second),
        yellow,
        ClearingSet(6 * Second),
    });
    const DvdSubPictures dvd = ReduceForDvd(stream, DvdFrame576);
    ASSERT_EQ(dvd.pictures.size(), 3u);
    EXPECT_EQ(dvd.pictures[0].paletteWord, 0x3210);
    // The same colours taken from other entries must give the same word.
    EXPECT_EQ(dvd.pictures[1].paletteWord, 0x3210) << "the same colours from other entries";
    // The yellow text gets the second triple of entries: 6, 5, 4 and background 0.
    EXPECT_EQ(dvd.pictures[2].paletteWord, 0x6540);
    EXPECT_EQ(dvd.palette[0], 0x000000u);
    EXPECT_EQ(dvd.palette[1], 0x000000u);
    EXPECT_EQ(dvd.palette[3], 0xFFFFFFu);
    // Entry 6 holds the yellow converted from video levels, with red high and blue near zero.
    EXPECT_GE(dvd.palette[6] >> 16, 0xF0u) << "yellow: red";
    EXPECT_LE(dvd.palette[6] & 0xFF, 0x10u) << "yellow: no blue";
}

}  // namespace
}  // namespace ostrel
