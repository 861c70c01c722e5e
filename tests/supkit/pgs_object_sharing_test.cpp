// SPDX-License-Identifier: GPL-3.0-or-later
// What a presentation graphics stream may make the reader hold: each object
// version's code kept once and shared by every set that shows it, an epoch's
// objects within one object buffer, and the stream's decoded objects within
// its budget, with the good sets kept when a stream asks for more.
#include <gtest/gtest.h>

#include <set>

#include "tools/pgs_fixture.h"
#include "supkit/pgs_stream.h"

namespace ostrel {
namespace {

using fixture::Bytes;
using fixture::PgsFixtureObject;
using fixture::PgsFixtureSet;
using fixture::Placed;

constexpr std::uint32_t Second = 90000;
constexpr std::size_t EndSegmentSize = PgsSegmentHeadSize;

// A 1080p set placing `placed`, defining `objects`, with a grey palette.
PgsFixtureSet Set(std::uint32_t pts, std::uint8_t state, std::vector<PgsCompositionObject> placed,
                  std::vector<PgsFixtureObject> objects) {
    PgsFixtureSet set;
    set.pts = pts;
    set.composition.width = 1920;
    set.composition.height = 1080;
    set.composition.state = state;
    set.composition.objects = std::move(placed);
    set.palette = {fixture::GreyEntry(0, 0, 0), fixture::GreyEntry(1, 255, 255), fixture::GreyEntry(2, 0, 255)};
    set.objects = std::move(objects);
    return set;
}

PgsFixtureObject Largest(std::uint16_t id) {
    return PgsFixtureObject{id, PgsMaxObjectSide, PgsMaxObjectSide,
                            fixture::FramedPixels(PgsMaxObjectSide, PgsMaxObjectSide, 1, 2), 1};
}

// The distinct object codes the stream's sets hold, their bytes, and the
// bytes they decode to.
struct Held {
    std::size_t buffers = 0;
    std::uint64_t bytes = 0;
    std::uint64_t decodedBytes = 0;
};

Held HeldBy(const PgsStream& stream) {
    std::set<const PgsObjectCode*> seen;
    Held held;
    for (const PgsDisplaySet& set : stream.sets) {
        for (const PgsShownObject& shown : set.shown) {
            if (!seen.insert(shown.object.get()).second) continue;
            held.bytes += shown.object->code.size();
            held.decodedBytes += static_cast<std::uint64_t>(shown.object->width) * shown.object->height;
        }
    }
    held.buffers = seen.size();
    return held;
}

TEST(PgsObjectSharingTest, OneLargeObjectShownInThousandsOfSetsIsKeptOnce) {
    // The largest object, defined once, then shown again and again: whole and
    // cropped in normal sets, by palette-only fades and acquisition points.
    constexpr int Repeats = 3000;
    PgsCompositionObject cropped = Placed(0, 10, 700);
    cropped.cropped = true;
    cropped.cropX = 1;
    cropped.cropY = 1;
    cropped.cropWidth = 300;
    cropped.cropHeight = 40;
    std::vector<PgsFixtureSet> sets = {Set(0, PgsEpochStart, {Placed(0, 0, 0)}, {Largest(0)})};
    for (int i = 1; i <= Repeats; ++i) {
        const std::uint32_t pts = static_cast<std::uint32_t>(i) * Second;
        PgsFixtureSet set = i % 3 == 0 ? Set(pts, PgsAcquisitionPoint, {Placed(0, 0, 0)}, {})
                                       : Set(pts, PgsNormalCase, {Placed(0, 0, 0), cropped}, {});
        set.composition.paletteUpdateOnly = i % 3 == 2;
        sets.push_back(std::move(set));
    }
    const Bytes bytes = fixture::BuildPgs(sets);
    const PgsStream stream = ReadPgsStream(bytes);
    EXPECT_TRUE(stream.problems.empty()) << stream.problems[0].text;
    ASSERT_EQ(stream.sets.size(), std::size_t{Repeats} + 1);

    const Held held = HeldBy(stream);
    EXPECT_EQ(held.buffers, 1u) << "one copy of the code for every set";
    EXPECT_EQ(held.bytes, EncodePgsObject(Largest(0).pixels, PgsMaxObjectSide, PgsMaxObjectSide).size())
        << "the code as the stream holds it";
    EXPECT_EQ(held.decodedBytes, PgsMaxEpochObjectBytes);
    const PgsShownObject& first = stream.sets[0].shown[0];
    std::size_t placements = 0;
    for (const PgsDisplaySet& set : stream.sets) placements += set.shown.size();
    EXPECT_EQ(first.object.use_count(), static_cast<long>(placements)) << "the reader keeps no copy of its own";

    const PgsShownObject& part = stream.sets[1].shown[1];
    EXPECT_EQ(part.width, 300);
    EXPECT_EQ(part.height, 40);
    EXPECT_EQ(ShownEntries(part), std::vector<std::uint8_t>(300 * 40, 1)) << "the crop lies inside the edge";
    EXPECT_TRUE(stream.sets[2].samePicture) << "a fade shows the same picture";
    EXPECT_TRUE(stream.sets[3].composition.state == PgsAcquisitionPoint && !stream.sets[3].samePicture)
        << "one object where the set before showed two";
}

TEST(PgsObjectSharingTest, AnEpochsObjectsFitOneObjectBuffer) {
    // The largest object fills the buffer: a second object in the same epoch
    // does not fit, a new version of the first replaces it, a new epoch
    // starts with an empty buffer.
    const PgsFixtureSet first = Set(0, PgsEpochStart, {Placed(0, 0, 0)}, {Largest(0)});
    const std::vector<std::uint8_t> small(4, 1);
    const PgsFixtureSet overflow = Set(Second, PgsNormalCase, {Placed(1, 0, 0)}, {PgsFixtureObject{1, 2, 2, small, 1}});
    const PgsFixtureSet replaced = Set(2 * Second, PgsNormalCase, {Placed(0, 0, 0)}, {Largest(0)});
    const PgsFixtureSet fresh = Set(3 * Second, PgsEpochStart, {Placed(1, 0, 0)}, {PgsFixtureObject{1, 2, 2, small, 1}});
    const Bytes bytes = fixture::BuildPgs({first, overflow, replaced, fresh});
    const PgsStream stream = ReadPgsStream(bytes);
    ASSERT_EQ(stream.sets.size(), 4u);
    ASSERT_FALSE(stream.problems.empty());
    const std::size_t overflowAt = fixture::BuildPgsSet(first).size();
    const std::size_t objectAt = overflowAt + fixture::BuildPgsSet(overflow).size() - EndSegmentSize -
                                 (PgsSegmentHeadSize + 11 + EncodePgsObject(small, 2, 2).size());
    EXPECT_EQ(stream.problems[0].offset, objectAt);
    EXPECT_EQ(stream.problems[0].text,
              "object 1 does not fit the epoch's object buffer: 16777220 bytes decoded with the objects in force, at "
              "most 16777216");
    ASSERT_EQ(stream.problems.size(), 2u) << "then the set cannot show it";
    EXPECT_NE(stream.problems[1].text.find("object 1, which is not defined"), std::string::npos);
    EXPECT_EQ(stream.sets[0].shown.size(), 1u) << "the good set is kept";
    EXPECT_TRUE(stream.sets[1].shown.empty());
    EXPECT_EQ(stream.sets[2].shown.size(), 1u) << "a new version takes the old one's place";
    EXPECT_EQ(stream.sets[3].shown.size(), 1u) << "a new epoch, an empty buffer";
}

// The segments of a set that places object 0 and defines it as the largest
// object whose run-length data is missing: a few bytes that decode to 16 MB.
Bytes HollowLargestSet(std::uint32_t pts) {
    const Bytes set = fixture::BuildPgsSet(Set(pts, PgsEpochStart, {Placed(0, 0, 0)}, {}));
    Bytes bytes(set.begin(), set.end() - EndSegmentSize);
    const Bytes object = {0, 0, 0, 0xC0, 0, 0, 4, 0x10, 0x00, 0x10, 0x00};  // id, version, first and last, size
    const Bytes segment = fixture::PgsSegmentBytes(PgsObjectType, pts, object);
    bytes.insert(bytes.end(), segment.begin(), segment.end());
    const Bytes end = fixture::PgsSegmentBytes(PgsEndType, pts, {});
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

TEST(PgsObjectSharingTest, AStreamHoldsNoMoreDecodedObjectsThanItsSizeAllows) {
    constexpr int Epochs = 200;
    Bytes bytes;
    for (int i = 0; i < Epochs; ++i) {
        const Bytes set = HollowLargestSet(static_cast<std::uint32_t>(i) * Second);
        bytes.insert(bytes.end(), set.begin(), set.end());
    }
    const PgsStream stream = ReadPgsStream(bytes);
    ASSERT_EQ(stream.sets.size(), std::size_t{Epochs}) << "every set is read";
    const Held held = HeldBy(stream);
    EXPECT_GE(held.buffers, 1u) << "the first set shows its object";
    EXPECT_LE(held.bytes, PgsMaxEpochObjectBytes + PgsMaxObjectBytesPerStreamByte * bytes.size());
    std::size_t refused = 0;
    for (const LocatedProblem& problem : stream.problems) {
        if (problem.text == "object 0 takes the stream's decoded objects beyond 1024 bytes per byte of the stream")
            ++refused;
    }
    EXPECT_EQ(refused, Epochs - held.buffers) << "each refused object is named";
}

}  // namespace
}  // namespace ostrel
