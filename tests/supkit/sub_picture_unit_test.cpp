// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the unit codec on bytes: the framing-free parse and build, the
// forced show, truncated units, and the bound on what a hostile chain holds.
#include "supkit/sub_picture_unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "supkit/block_writer.h"
#include "supkit/data_file.h"
#include "support/sup_fixture.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The palette, alpha and rectangle are fixed, so only the command, the delay and the forced flag
// differ between sequences.
ControlHeader Header(std::uint8_t command, std::int32_t delay, bool forced = false) {
    ControlHeader header;
    header.command = command;
    header.forced = forced;
    header.delay = delay;
    header.palette = 0x3210;
    header.alpha = 0xFFF0;
    header.rect = {10, 20, 109, 39};
    return header;
}

SubtitleBlock ShowHide(bool forced) {
    SubtitleBlock block;
    block.startTime = 90000;
    // A show at delay 0 carries both field codes, followed by a stop at delay 20480.
    block.headers = {Header(CommandShow, 0, forced), Header(CommandHide, 2048 * 10)};
    block.headers[0].fields[0].bytes = {0x11, 0x22, 0x33};
    block.headers[0].fields[1].bytes = {0x44, 0x55};
    block.headerCount = 2;
    return block;
}

TEST(SubPictureUnit, BuildThenParseKeepsTheHeadersAndTheForcedShow) {
    for (const bool forced : {false, true}) {
        SubtitleBlock block = ShowHide(forced);
        Bytes unit;
        ASSERT_EQ(BuildSubPictureUnit(&block, &unit), UnitStatus::Ok);
        // The built size must agree with the size that is computed without building.
        ASSERT_EQ(unit.size(), SubPictureUnitSize(block));
        EXPECT_EQ(unit.size() % 2, 0u);
        // The show command byte of the first sequence: 0x00 forced, 0x01 plain.
        const std::size_t firstSequence = static_cast<std::size_t>(unit[2] << 8 | unit[3]);
        EXPECT_EQ(unit[firstSequence + 4], forced ? CommandForcedShow : CommandShow);

        SubtitleBlock parsed;
        // Parsing turns the forced command back into a show plus the forced flag.
        EXPECT_EQ(ParseSubPictureUnit(unit, &parsed), UnitStatus::Ok);
        ASSERT_EQ(parsed.headerCount, 2);
        EXPECT_EQ(parsed.headers[0].command, CommandShow);  // a forced show is still a show
        EXPECT_EQ(parsed.headers[0].forced, forced);
        EXPECT_FALSE(parsed.headers[1].forced);
        EXPECT_EQ(parsed.headers[0].fields[0].bytes, block.headers[0].fields[0].bytes);
        EXPECT_EQ(parsed.headers[0].fields[1].bytes, block.headers[0].fields[1].bytes);
        EXPECT_EQ(parsed.headers[1].delay, 2048 * 10);

    }
}

TEST(SubPictureUnit, FramingWritesTheSameUnitBytes) {
    SubtitleBlock block = ShowHide(true);
    Bytes unit;
    ASSERT_EQ(BuildSubPictureUnit(&block, &unit), UnitStatus::Ok);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "ostrel_unit_framing.sup";
    {
        DataFile out;
        // The inner scope destroys out before the file is read back.
        OpenDataFile(&out, path.c_str(), OfWrite);
        ASSERT_EQ(WriteSubtitleBlock(&out, &block), UnitStatus::Ok);
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // The framed file is the block head followed by the very bytes of the framing-free build.
    ASSERT_EQ(file.size(), BlockHeadSize + unit.size());
    EXPECT_EQ(Bytes(file.begin() + BlockHeadSize, file.end()), unit);
}

TEST(SubPictureUnit, ShortUnitIsReportedAndReadsZeroPastItsEnd) {
    SubtitleBlock block = ShowHide(false);
    Bytes unit;
    ASSERT_EQ(BuildSubPictureUnit(&block, &unit), UnitStatus::Ok);
    // Cuts at 0, 1 and 3 bytes fall inside the unit's 4-byte head, and the others fall inside the
    // sequences.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, unit.size() / 2, unit.size() - 1}) {
        SubtitleBlock parsed;
        const Bytes shortUnit(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(ParseSubPictureUnit(shortUnit, &parsed), UnitStatus::Truncated) << cut;
        // Even an empty input yields at least one header.
        EXPECT_GE(parsed.headerCount, 1) << cut;
    }
}

TEST(SubPictureUnit, EmptyFieldCodeParsesToAnEmptyChunk) {
    // Command 6 whose even field ends where it starts: a chunk of no bytes
    // (copied without touching the empty chunk's storage).
    const Bytes unit = {0x00, 0x10, 0x00, 0x04,                          // S = 16, C = 4
                        0x00, 0x00, 0x00, 0x04,                          // delay 0, next = itself
                        0x01, 0x06, 0x00, 0x0E, 0x00, 0x0E, 0xFF, 0xFF};  // show, fields at 14 and 14
    SubtitleBlock parsed;
    EXPECT_EQ(ParseSubPictureUnit(unit, &parsed), UnitStatus::Ok);
    // The sequence's next offset points at itself, so the chain ends after this one sequence.
    ASSERT_EQ(UsedHeaderCount(parsed), 1u);
    EXPECT_TRUE(parsed.headers[0].fields[0].bytes.empty());
}

TEST(SubPictureUnit, RefusesWhatCannotBeWritten) {
    Bytes unit = {1, 2, 3};
    SubtitleBlock empty;
    EXPECT_EQ(BuildSubPictureUnit(&empty, &unit), UnitStatus::NotWritable);
    // A refused build leaves the output empty rather than keeping the old {1, 2, 3}.
    EXPECT_TRUE(unit.empty());
    SubtitleBlock huge = ShowHide(false);
    // A field code of MaxUnitSize bytes fills the limit on its own, so once the headers are added
    // the unit cannot fit.
    huge.headers[0].fields[0].bytes.assign(MaxUnitSize, 0);
    EXPECT_EQ(BuildSubPictureUnit(&huge, &unit), UnitStatus::NotWritable);
    EXPECT_TRUE(unit.empty());
}

TEST(SubPictureUnit, UsedHeaderCountStaysInsideTheTable) {
    SubtitleBlock block = ShowHide(false);
    // The count is clamped to 0..headers.size(), so -5 gives 0 and 9 gives the 2 headers present.
    const struct { std::int32_t count; std::size_t used; } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const auto& c : cases) {
        block.headerCount = c.count;
        EXPECT_EQ(UsedHeaderCount(block), c.used) << c.count;
    }
}

TEST(SubPictureUnit, HostileChainHoldsABoundedAmount) {
    SubtitleBlock parsed;
    ParseSubPictureUnit(fixture::HostileUnit(), &parsed);
    // The chain is cut at MaxControlHeaders sequences.
    ASSERT_EQ(parsed.headerCount, MaxControlHeaders);
    std::size_t held = 0;
    for (const ControlHeader& header : parsed.headers)
        held += header.fields[0].bytes.size() + header.fields[1].bytes.size() + header.colContrast.bytes.size();
    EXPECT_LE(held, MaxHeldChunkBytes);
    // The first sequence still has all it names.
    EXPECT_EQ(parsed.headers[0].fields[0].bytes.size(), 0x2000u - 4);
}

}  // namespace
}  // namespace ostrel
