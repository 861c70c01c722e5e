// SPDX-License-Identifier: GPL-3.0-or-later
// The packs of a VobSub ".sub": the layout our writer gives, the layouts
// other programs give (stuffing, interleaved streams, foreign packets), and
// damaged files, which must be reported without reading out of bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/vobsub_fixture.h"
#include "supkit/vobsub_packs.h"

namespace ostrel {
namespace {

using namespace fixture;

constexpr std::size_t PackSize = 2048;
constexpr std::size_t FirstPackRoom = 2019;  // unit bytes in a pack whose PES carries a PTS
constexpr std::size_t NextPackRoom = 2024;   // unit bytes in a continuation pack

VobSubUnit Gather(const Bytes& sub, std::uint64_t filePosition, int stream, VobSubUnitStatus expected) {
    const VobSubPackets packets = ScanVobSubPacks(sub);
    VobSubUnit unit;
    EXPECT_EQ(GatherVobSubUnit(sub, packets, filePosition, stream, &unit), expected)
        << "filepos " << filePosition << " stream " << stream;
    return unit;
}

std::vector<std::string> ProblemTexts(const Bytes& sub) {
    std::vector<std::string> texts;
    for (const LocatedProblem& problem : ScanVobSubPacks(sub).problems) texts.push_back(problem.text);
    return texts;
}

TEST(VobSubPacks, OneSmallUnitIsOnePaddedPack) {
    Bytes sub;
    const Bytes unit = TestUnit(10);
    EXPECT_EQ(AppendVobSubUnit(&sub, unit, 0x1ABCDEF01, 3), 0u);
    ASSERT_EQ(sub.size(), PackSize);
    const Bytes head(sub.begin(), sub.begin() + 38);
    EXPECT_EQ(head, (Bytes{
                        0x00, 0x00, 0x01, 0xBA, 0x76, 0xBC, 0xDF, 0x78, 0x0C, 0x01, 0x01, 0x89, 0xC3, 0xF8,  // pack
                        0x00, 0x00, 0x01, 0xBD, 0x00, 0x13, 0x81, 0x80, 0x05,                                // PES
                        0x2D, 0xAF, 0x37, 0xDE, 0x03,                                                        // PTS
                        0x23,                                                                                // stream 3
                        0x00, 0x0A, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,                                // unit
                    }));
    EXPECT_EQ(Bytes(sub.begin() + 38, sub.begin() + 45), (Bytes{0x0A, 0x00, 0x00, 0x01, 0xBE, 0x07, 0xD3}));
    EXPECT_EQ(sub.back(), 0xFF);

    const VobSubPackets packets = ScanVobSubPacks(sub);
    EXPECT_TRUE(packets.problems.empty());
    const VobSubUnit read = Gather(sub, 0, 3, VobSubUnitStatus::Ok);
    EXPECT_TRUE(read.hasPts);
    EXPECT_EQ(read.pts, 0x1ABCDEF01u);
    EXPECT_EQ(read.bytes, unit);
}

// Sizes around the pack boundaries: the rest of a pack is filled with PES
// stuffing when fewer bytes are left than a padding packet needs.
TEST(VobSubPacks, UnitsOfEverySizeComeBackWhole) {
    const struct {
        std::size_t size;
        std::size_t packs;
    } cases[] = {
        {4, 1},
        {FirstPackRoom - 6, 1},  // a padding packet of 6 bytes, its data empty
        {FirstPackRoom - 5, 1},  // 5 bytes of PES stuffing
        {FirstPackRoom - 1, 1},
        {FirstPackRoom, 1},
        {FirstPackRoom + 1, 2},
        {FirstPackRoom + NextPackRoom, 2},
        {FirstPackRoom + NextPackRoom + 1, 3},
        {65535, 33},
    };
    for (const auto& c : cases) {
        Bytes sub = Pack({SubPicturePes(0x21, 1, TestUnit(30))});  // another stream's unit first
        const Bytes unit = TestUnit(c.size, static_cast<std::uint8_t>(c.size));
        const std::uint64_t filePosition = AppendVobSubUnit(&sub, unit, 90000, 0);
        EXPECT_EQ(filePosition, PackSize);
        EXPECT_EQ(sub.size(), PackSize * (1 + c.packs)) << c.size;
        EXPECT_TRUE(ProblemTexts(sub).empty()) << c.size;
        const VobSubUnit read = Gather(sub, filePosition, 0, VobSubUnitStatus::Ok);
        EXPECT_EQ(read.pts, 90000u);
        EXPECT_EQ(read.bytes, unit) << c.size;
    }
}

// Two streams interleaved pack by pack, a unit spanning packs with the other
// stream's packs, a video packet and a padding-only pack between them;
// stuffing in the pack header and in the PES headers.
TEST(VobSubPacks, ReadsInterleavedStreamsAndForeignPackets) {
    const Bytes en1 = TestUnit(3000, 1);
    const Bytes de1 = TestUnit(100, 2);
    const Bytes en2 = TestUnit(40, 3);
    Bytes sub;
    const auto add = [&sub](const Bytes& pack) { sub.insert(sub.end(), pack.begin(), pack.end()); };
    const Bytes enFirst(en1.begin(), en1.begin() + 1500);
    const Bytes enSecond(en1.begin() + 1500, en1.begin() + 2500);
    const Bytes enThird(en1.begin() + 2500, en1.end());
    add(Pack({SubPicturePes(0x20, 90000, enFirst, 3)}));                     // 0x0000 en 1 begins
    add(Pack({SubPicturePes(0x21, 180000, de1)}));                           // 0x0800 de 1
    add(Pack({OtherPacket(0xE0, 500), SubPicturePes(0x20, {}, enSecond)}));  // 0x1000 en 1 goes on
    add(Pack({SubPicturePes(0x80, {}, Bytes(20, 7))}));                      // 0x1800 an audio substream
    Bytes stuffed = PackHeader(0, 7);
    for (const Bytes& packet : {SubPicturePes(0x20, {}, enThird, 32), PaddingPacket(PackSize - 21 - 9 - 32 - 1 -
                                                                                    enThird.size())})
        stuffed.insert(stuffed.end(), packet.begin(), packet.end());
    add(stuffed);                                                            // 0x2000 en 1 ends
    add(Pack({SubPicturePes(0x21, 270000, TestUnit(10)), SubPicturePes(0x20, 360000, en2)}));  // 0x2800

    ASSERT_EQ(sub.size(), 6 * PackSize);
    EXPECT_TRUE(ProblemTexts(sub).empty());
    EXPECT_EQ(Gather(sub, 0x0000, 0, VobSubUnitStatus::Ok).bytes, en1);
    EXPECT_EQ(Gather(sub, 0x0800, 1, VobSubUnitStatus::Ok).bytes, de1);
    const VobSubUnit second = Gather(sub, 0x2800, 0, VobSubUnitStatus::Ok);
    EXPECT_EQ(second.bytes, en2);
    EXPECT_EQ(second.pts, 360000u);
    Gather(sub, 0x1800, 0, VobSubUnitStatus::NoPacket);
    Gather(sub, 0x0800, 0, VobSubUnitStatus::NoPacket);
}

TEST(VobSubPacks, ReportsDamage) {
    Bytes good;
    AppendVobSubUnit(&good, TestUnit(3000), 90000, 0);  // two packs
    AppendVobSubUnit(&good, TestUnit(50), 180000, 0);    // at 0x1000

    {  // cut inside the second pack of the first unit
        const Bytes cut(good.begin(), good.begin() + PackSize + 100);
        EXPECT_EQ(ProblemTexts(cut), std::vector<std::string>{"the .sub ends inside a packet at offset 0x80E"});
        Gather(cut, 0, 0, VobSubUnitStatus::Truncated);
        Gather(cut, 0x1000, 0, VobSubUnitStatus::PastEnd);
        Gather(cut, 0x400, 0, VobSubUnitStatus::NotOnPack);
    }
    {  // a PES length that runs past its pack: the packet is dropped
        Bytes bad = good;
        bad[0x800 + 18] = 0x09;
        EXPECT_EQ(ProblemTexts(bad), std::vector<std::string>{"PES length runs past its pack at offset 0x80E"});
        Gather(bad, 0, 0, VobSubUnitStatus::SizeDisagrees);  // the next unit's PTS comes first
        EXPECT_EQ(Gather(bad, 0x1000, 0, VobSubUnitStatus::Ok).bytes, TestUnit(50));
    }
    {  // size words that disagree with the packets
        Bytes longer = good;
        longer[0x1000 + 29 + 1] = 51;
        Gather(longer, 0x1000, 0, VobSubUnitStatus::Truncated);
        Bytes shorter = good;
        shorter[0x1000 + 29 + 1] = 49;
        Gather(shorter, 0x1000, 0, VobSubUnitStatus::SizeDisagrees);
        Bytes claimsMore = good;
        claimsMore[29] = 0x0C;  // 3256: the next unit's PES comes first
        Gather(claimsMore, 0, 0, VobSubUnitStatus::SizeDisagrees);
    }
    {  // garbage before the first pack and between packs
        Bytes shifted = {'j', 'u', 'n', 'k'};
        shifted.insert(shifted.end(), good.begin(), good.end());
        EXPECT_EQ(ProblemTexts(shifted), std::vector<std::string>{"bytes before the first pack at offset 0x0"});
        EXPECT_EQ(Gather(shifted, 4, 0, VobSubUnitStatus::Ok).bytes, TestUnit(3000));
        EXPECT_EQ(Gather(shifted, 0x1004, 0, VobSubUnitStatus::Ok).bytes, TestUnit(50));
        Gather(shifted, 0, 0, VobSubUnitStatus::NotOnPack);

        Bytes gap = good;
        gap.insert(gap.begin() + 0x1000, {1, 2, 3});
        EXPECT_EQ(ProblemTexts(gap), std::vector<std::string>{"no pack header at offset 0x1000"});
        EXPECT_EQ(Gather(gap, 0x1003, 0, VobSubUnitStatus::Ok).bytes, TestUnit(50));
    }
    EXPECT_EQ(ProblemTexts(Bytes(100, 0)), std::vector<std::string>{"no pack header at offset 0x0"});
    EXPECT_TRUE(ProblemTexts(Bytes{}).empty());
}

// Cut, flipped and spliced files: every filepos of the original is gathered
// from each; under the sanitizers nothing may read out of bounds.
TEST(VobSubPacks, DamagedFilesNeverReadOutOfBounds) {
    Bytes good = Pack({SubPicturePes(0x21, 5, TestUnit(200), 2)});
    AppendVobSubUnit(&good, TestUnit(2500), 90000, 0);
    AppendVobSubUnit(&good, TestUnit(8), 180000, 1);
    const std::uint64_t positions[] = {0, 0x800, 0x1000, 0x1800, 0x17FF};
    const auto gatherAll = [&positions](const Bytes& sub) {
        const VobSubPackets packets = ScanVobSubPacks(sub);
        for (const std::uint64_t position : positions)
            for (int stream = 0; stream < 2; ++stream) {
                VobSubUnit unit;
                GatherVobSubUnit(sub, packets, position, stream, &unit);
                EXPECT_LE(unit.bytes.size(), 65535u);
            }
    };
    std::mt19937 random(7);
    for (std::size_t cut = 0; cut < good.size(); cut += 13) gatherAll(Bytes(good.begin(), good.begin() + cut));
    for (int round = 0; round < 3000; ++round) {
        Bytes flipped = good;
        for (int i = 0; i < 4; ++i) flipped[random() % flipped.size()] ^= static_cast<std::uint8_t>(1 << random() % 8);
        gatherAll(flipped);
    }
    for (int round = 0; round < 500; ++round) {
        const std::size_t from = random() % good.size();
        const std::size_t to = random() % good.size();
        Bytes spliced(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(from));
        spliced.insert(spliced.end(), good.begin() + static_cast<std::ptrdiff_t>(to), good.end());
        gatherAll(spliced);
    }
}

}  // namespace
}  // namespace ostrel
