// SPDX-License-Identifier: GPL-3.0-or-later
// Streams of units through a VobSub: laid out by AddVobSubUnit, read back by
// GatherVobSubStreams with their exact times, and the rules for times when
// the index and the packets disagree.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/sup_fixture.h"
#include "support/vobsub_fixture.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_units.h"

namespace ostrel {
namespace {

using namespace fixture;

std::vector<VobSubUnitStream> ReadBack(const std::string& indexText, const Bytes& sub,
                                       std::vector<LocatedProblem>* problems) {
    VobSubIndex index;
    std::vector<LocatedProblem> lineProblems;
    EXPECT_TRUE(ParseVobSubIndex(indexText, &index, &lineProblems));
    EXPECT_TRUE(lineProblems.empty());
    return GatherVobSubStreams(index, sub, problems);
}

// The units alternate between the two streams, and the 5000- and 2100-byte units each span more
// than one pack, so every stream's packets are interleaved with the other's.
TEST(VobSubUnits, TwoInterleavedStreamsComeBackToTheTick) {
    VobSubOutput output;
    output.index.width = 720;
    output.index.height = 576;
    output.index.streams = {{"en", 0, {}}, {"de", 1, {}}};
    const struct {
        std::size_t stream;
        std::uint32_t startTime;
        std::uint32_t spare;
        std::size_t size;
    } units[] = {
        {0, 90001, 0, 100},
        {1, 90089, 0x01020304, 5000},
        {0, 4000000000u, 0xFFFFFFFF, 2100},
        {1, 0, 0, 4},
    };
    for (const auto& u : units)
        AddVobSubUnit(&output, u.stream, TestUnit(u.size, static_cast<std::uint8_t>(u.size)), u.startTime, u.spare);
    EXPECT_EQ(output.index.streams[0].entries[1].timestamp, 44444444);  // 4000000000 / 90, rounded down

    std::vector<LocatedProblem> problems;
    const auto streams = ReadBack(FormatVobSubIndex(output.index), output.sub, &problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].id, "de");
    // next counts the units matched so far in each stream, so the i-th unit added to a stream is
    // paired with the i-th unit read back from it.
    std::size_t next[2] = {0, 0};
    for (const auto& u : units) {
        ASSERT_LT(next[u.stream], streams[u.stream].units.size());
        const VobSubStreamUnit& read = streams[u.stream].units[next[u.stream]++];
        EXPECT_EQ(read.startTime, u.startTime);
        EXPECT_EQ(read.spare, u.spare);
        EXPECT_EQ(read.bytes, TestUnit(u.size, static_cast<std::uint8_t>(u.size)));
    }
    // Stream 0's second unit lands at 0x2000: the 100-byte unit fills the pack at 0, the 5000-byte
    // unit needs three packs (0x800 to 0x1800), and this is the first pack after them.
    EXPECT_EQ(streams[0].units[1].filePosition, 0x2000u);
    EXPECT_EQ(streams[0].units[1].lineNumber, 9);
}

// A unit's time: the PTS when it agrees with the index line within 1 ms,
// else the index line; delay lines shift both.
TEST(VobSubUnits, TimesFromThePtsOrTheIndex) {
    // Index times are in ms and start times in 90 kHz ticks. 00:00:01:001 is 90090 ticks, so PTS
    // 90000 is 90 ticks (1 ms) off and kept, while 89999 is 91 off and the index wins. A delay of
    // 2 s adds 180000 to PTS 90000, giving 270000. One hour less 500 ms is 3599500 ms, which is
    // 323955000 ticks, and PTS 5000 is far from it. 3007 ms is 270630.
    const struct {
        std::optional<std::uint64_t> pts;
        std::string delayLine;
        std::string timestamp;
        std::uint32_t startTime;
    } cases[] = {
        {90089, "", "00:00:01:000", 90089},                         // PTS within the millisecond
        {90089, "", "00:00:01:001", 90089},
        {90000, "", "00:00:01:001", 90000},                         // 1 ms below
        {89999, "", "00:00:01:001", 90090},                         // further: the index
        {90000, "delay: 00:00:02:000\n", "00:00:01:000", 270000},   // PTS + delay
        {5000, "delay: -00:00:00:500\n", "01:00:00:000", 323955000},  // clock restarted: index + delay
        {std::nullopt, "", "00:00:03:007", 270630},                  // no PTS: the index
    };
    for (const auto& c : cases) {
        // Each case's .sub is one pack at offset 0 holding a single packet of stream 0x20, the
        // stream the index line's "index: 0" names.
        const Bytes sub = Pack({SubPicturePes(0x20, c.pts, TestUnit(20))});
        std::vector<LocatedProblem> problems;
        const auto streams = ReadBack("# VobSub index file, v7 (do not modify this line!)\nid: en, index: 0\n" +
                                          c.delayLine + "timestamp: " + c.timestamp + ", filepos: 000000000\n",
                                      sub, &problems);
        EXPECT_TRUE(problems.empty());
        ASSERT_EQ(streams[0].units.size(), 1u);
        EXPECT_EQ(streams[0].units[0].startTime, c.startTime) << c.timestamp << " " << c.delayLine;
    }
}

// Two junk bytes come first, so the only pack sits at filepos 2. The index adds entries past the
// end, off a pack, shifted below zero by a delay, and of a stream with no packet there.
TEST(VobSubUnits, BadUnitsAreNamedAndTheGoodOnesKept) {
    Bytes sub;
    sub.insert(sub.end(), {'x', 'y'});
    const Bytes first = Pack({SubPicturePes(0x20, 90000, TestUnit(20))});
    sub.insert(sub.end(), first.begin(), first.end());
    std::vector<LocatedProblem> problems;
    const auto streams = ReadBack(
        "# VobSub index file, v7 (do not modify this line!)\n"
        "id: en, index: 0\n"
        "timestamp: 00:00:01:000, filepos: 000000002\n"
        "timestamp: 00:00:02:000, filepos: 000000802\n"
        "timestamp: 00:00:03:000, filepos: 000000100\n"
        "delay: -00:00:09:000\n"
        "timestamp: 00:00:01:000, filepos: 000000002\n"
        "id: de, index: 1\n"
        "timestamp: 00:00:01:000, filepos: 000000002\n",
        sub, &problems);
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0].place, LocatedProblem::Place::Offset);
    EXPECT_EQ(problems[0].text, "bytes before the first pack at offset 0x0");
    const struct {
        int line;
        std::string text;
    } expected[] = {
        {4, "unit at filepos 000000802: filepos past the end of the .sub"},
        {5, "unit at filepos 000000100: filepos not on a pack"},
        {7, "unit at filepos 000000002: time outside the range of a .sup time stamp"},
        {9, "unit at filepos 000000002: no packet of the stream in the pack at filepos"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(problems[i + 1].place, LocatedProblem::Place::Line);
        EXPECT_EQ(problems[i + 1].lineNumber, expected[i].line);
        EXPECT_EQ(problems[i + 1].text, expected[i].text);
    }
    ASSERT_EQ(streams[0].units.size(), 1u);
    // The PTS of 90000 agrees with the index line's 1 s, so the start time is the PTS.
    EXPECT_EQ(streams[0].units[0].startTime, 90000u);
    EXPECT_TRUE(streams[1].units.empty());
}

// Cut, flipped and spliced indexes and ".sub"s, each unit found parsed and
// decoded: under the sanitizers nothing may read out of bounds, and every
// unit handed out holds exactly the bytes its size word gives.
TEST(VobSubUnits, DamagedVobSubsNeverReadOutOfBounds) {
    // large gets a 4000-byte even field, so its unit spans packs while the two small picture units
    // fit in one.
    FixtureBlock picture = ShowHideBlock(90000, 0x3210, 0xFFF0, 0, 15, 0, 3, 100);
    picture.evenField = {0x00, 0x03, 0x00, 0x01};
    picture.oddField = {0x00, 0x02, 0x00, 0x00};
    FixtureBlock large = picture;
    large.evenField = Bytes(4000, 0x41);
    const FixtureVobSub good = BuildVobSub(
        {"en", "de"}, {{0, 90000, UnitOfBlock(BuildSupBlock(picture))}, {1, 180000, UnitOfBlock(BuildSupBlock(large))},
                       {0, 270000, UnitOfBlock(BuildSupBlock(picture))}});
    const auto readAll = [](const std::string& text, const Bytes& sub) {
        VobSubIndex index;
        std::vector<LocatedProblem> lineProblems;
        // Index texts that ParseVobSubIndex rejects are skipped. Only units that come out of a
        // successful parse are checked.
        if (!ParseVobSubIndex(text, &index, &lineProblems)) return;
        std::vector<LocatedProblem> problems;
        for (const VobSubUnitStream& stream : GatherVobSubStreams(index, sub, &problems))
            for (const VobSubStreamUnit& unit : stream.units) {
                ASSERT_GE(unit.bytes.size(), 2u);
                // A unit's first two bytes are its big-endian size word, and the gathered bytes
                // must be exactly that long, never cut short or padded.
                EXPECT_EQ(unit.bytes.size(), static_cast<std::size_t>(unit.bytes[0] << 8 | unit.bytes[1]));
                SubtitleBlock block;
                ParseSubPictureUnit(unit.bytes, &block);
                IndexedBitmap bitmap;
                // Decoding runs only when the parse produced a header. The parse and decode
                // results are ignored here, because only their memory accesses are under test.
                if (UsedHeaderCount(block) > 0) DecodeSubPicture(block.headers[0], &bitmap);
            }
    };
    std::mt19937 random(11);
    // The parameter is auto and taken by value, so the same lambda makes changed copies of both
    // the std::string index and the Bytes sub. On empty input it does nothing.
    const auto mutate = [&random](auto bytes, int flips) {
        for (int i = 0; i < flips && !bytes.empty(); ++i)
            bytes[random() % bytes.size()] ^= static_cast<char>(1 << random() % 8);
        return bytes;
    };
    // The .sub is cut every 97 bytes and the index every 3 characters, each tried with the other
    // left whole.
    for (std::size_t cut = 0; cut < good.sub.size(); cut += 97)
        readAll(good.index, Bytes(good.sub.begin(), good.sub.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (std::size_t cut = 0; cut < good.index.size(); cut += 3) readAll(good.index.substr(0, cut), good.sub);
    for (int round = 0; round < 1500; ++round) {
        readAll(mutate(good.index, 2), good.sub);
        readAll(good.index, mutate(good.sub, 3));
        const std::size_t from = random() % good.sub.size();
        const std::size_t to = random() % good.sub.size();
        // spliced is good[0, from) followed by good[to, end): bytes are dropped when to is above
        // from and repeated when it is below.
        Bytes spliced(good.sub.begin(), good.sub.begin() + static_cast<std::ptrdiff_t>(from));
        spliced.insert(spliced.end(), good.sub.begin() + static_cast<std::ptrdiff_t>(to), good.sub.end());
        readAll(good.index, spliced);
    }
}

}  // namespace
}  // namespace ostrel
