// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub on a DVD-Video disc made by the real authoring tools: one
// VobSub of a title's streams with their ids, the title's palette and the
// disc's frame size; "-sup" per stream; the titles "-title:" picks; "-list"
// against lsdvd; the same output from the folder and the image; mkvmerge
// taking the VobSub; and damaged discs, said with file and place while the
// good streams are written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "platform/dvd_disc.h"
#include "reader/subtitle_input.h"
#include "supkit/dvd_palette.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/vobsub_index.h"
#include "supkit/vobsub_packs.h"
#include "support/dvd_fixture.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Tolerance for start times, in 90 kHz ticks: ExpectTimes accepts a cue at 1500 ms when the read
// time is anywhere from 134910 to 135090 ticks.
constexpr std::int64_t OneMillisecond = 90;
// Cues adds this to every cue of its second file, so a cue at 500 ms in "t1b" is expected at 4500
// ms.
constexpr long FirstVobMs = 4000;  // title 1's second VOB starts its clock anew, 4 s in

// RunProgram is given `folder`, and the tests then look for what was written there, e.g. DISC.idx.
ProgramRun RunVobSub(const std::vector<std::string>& arguments, const fs::path& folder) {
    return RunProgram(fixture::VobSubProgram, arguments, folder);
}

// The names of the files in a folder.
std::vector<std::string> FileNames(const fs::path& folder) {
    // Lists only the entries directly in `folder`, not those in subfolders.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives no set order, so the names are sorted to compare with the expected
    // lists, which are written in ascending order ("DISC.de.sup" before "DISC.en.sup").
    std::sort(names.begin(), names.end());
    return names;
}

// One stream as the shared input reads it back from what was written.
struct ReadStream {
    std::string id;
    // Start times in 90 kHz ticks, one per unit; `units` and `forced` hold the entry at the same
    // position for the same unit.
    std::vector<std::uint32_t> times;
    std::vector<std::vector<std::uint8_t>> units;
    // True where any used control header of the unit is forced, as ShowsForced finds it.
    std::vector<bool> forced;
};

// Streams keep the order the input gives them. `problems` is filled even when the input could not
// be opened, and then `streams` stays empty.
struct ReadInput {
    std::vector<ReadStream> streams;
    VobSubIndex index;
    std::vector<std::string> problems;
};

// Looks only at the first UsedHeaderCount headers; later entries of `headers` are not counted.
bool ShowsForced(const SubtitleBlock& block) {
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i)
        if (block.headers[i].forced) return true;
    return false;
}

// Reads a disc folder, an image, an index or a .sup alike. `part` is passed to OpenSubtitleInput,
// which decides what it selects.
ReadInput ReadBack(const fs::path& path, InputPart part = {}) {
    ReadInput read;
    FileOutcome outcome;
    SubtitleInput input;
    if (OpenSubtitleInput(path.string(), &input, &outcome, part)) {
        read.index = input.index;
        for (std::size_t s = 0; s < input.streams.size(); ++s) {
            ReadStream stream;
            stream.id = input.streams[s].id;
            InputUnit unit;
            SubtitleBlock block;
            while (ReadInputUnit(&input, s, &unit, &block)) {
                stream.times.push_back(unit.startTime);
                stream.units.push_back(unit.bytes);
                stream.forced.push_back(ShowsForced(block));
                // Each unit is read into a fresh block, so ShowsForced cannot count a header left
                // over from the unit before.
                block = SubtitleBlock{};
            }
            read.streams.push_back(std::move(stream));
        }
    }
    read.problems = outcome.problems;
    return read;
}

// The cues of `first`, then those of `second` moved by FirstVobMs, because title 1's second VOB
// restarts its clock. With one file, the cues of `first` are returned unchanged.
std::vector<SubRipCue> Cues(const std::string& first, const std::string& second = "") {
    std::vector<SubRipCue> cues = TestDiscCues(first);
    if (!second.empty())
        for (const SubRipCue& cue : TestDiscCues(second)) cues.push_back({cue.startMs + FirstVobMs, cue.endMs + FirstVobMs});
    return cues;
}

void ExpectTimes(const ReadStream& stream, const std::vector<SubRipCue>& cues) {
    // A wrong count stops the check for this stream, so the index loop below never runs past
    // `times`.
    ASSERT_EQ(stream.times.size(), cues.size()) << stream.id;
    for (std::size_t i = 0; i < cues.size(); ++i)
        EXPECT_NEAR(stream.times[i], cues[i].startMs * OneMillisecond, OneMillisecond) << stream.id << " " << i;
}

// Unlike ExpectTimes, this needs ids, times, bytes and forced flags to be exactly equal.
void ExpectSameUnits(const ReadStream& a, const ReadStream& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.times, b.times) << a.id;
    EXPECT_EQ(a.units, b.units) << a.id;
    EXPECT_EQ(a.forced, b.forced) << a.id;
}

class VobSubDiscTest : public ::testing::Test {
protected:
    // Every test needs the shared disc, so each one fails with the authoring log if the disc was
    // not made.
    void SetUp() override { ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log; }
};

TEST_F(VobSubDiscTest, OneVobSubHoldsTheMainTitlesStreams) {
    TempFolder folder;
    // With no options, only the main title is written, as one index and sub named after the disc
    // folder.
    const ProgramRun run = RunVobSub({SharedTestDisc().disc.string()}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find(SharedTestDisc().disc.string() + " --> DISC.idx\n"), std::string::npos)
        << run.standardOutput;
    EXPECT_EQ(FileNames(folder.path), (std::vector<std::string>{"DISC.idx", "DISC.sub"}));

    const std::string index = ReadFileText(folder.path / "DISC.idx");
    EXPECT_NE(index.find("size: 720x576\r\n"), std::string::npos) << index;
    EXPECT_NE(index.find("id: en, index: 0\r\n"), std::string::npos) << index;
    EXPECT_NE(index.find("id: de, index: 1\r\n"), std::string::npos) << index;
    const ReadInput written = ReadBack(folder.path / "DISC.idx");
    EXPECT_TRUE(written.problems.empty()) << written.problems.front();
    const platform::DvdOpenResult opened = platform::OpenDvdDisc(SharedTestDisc().disc.string());
    // The palette of the disc's first title, converted to RGB, must be the index's 16 colours in
    // order.
    const std::array<std::uint32_t, 16> palette = DvdPaletteToRgb(opened.info.titles[0].palette);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), written.index.palette.begin()));

    // The units as the disc holds them, at the times spumux was given, the
    // German ones forced.
    const ReadInput disc = ReadBack(SharedTestDisc().disc);
    ASSERT_EQ(written.streams.size(), 2u);
    ASSERT_EQ(disc.streams.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) ExpectSameUnits(written.streams[s], disc.streams[s]);
    ExpectTimes(written.streams[0], Cues("t1a.en.srt", "t1b.en.srt"));
    ExpectTimes(written.streams[1], Cues("t1a.de.srt", "t1b.de.srt"));
    // Four English units, none of them forced, and two German ones, all forced.
    EXPECT_EQ(written.streams[0].forced, std::vector<bool>(4, false));
    EXPECT_EQ(written.streams[1].forced, std::vector<bool>(2, true));
}

TEST_F(VobSubDiscTest, FolderAndImageWriteTheSame) {
    TempFolder folder;
    ASSERT_EQ(RunVobSub({SharedTestDisc().disc.string()}, folder.path).exitStatus, 0);
    // The VIDEO_TS folder and the disc folder both lead to "DISC." names. With "-sup" and
    // "-title:all", every stream of titles 2 and 3 gets a "t02."/"t03." prefix.
    ASSERT_EQ(RunVobSub({(SharedTestDisc().disc / "VIDEO_TS").string(), "-title:all", "-sup"}, folder.path).exitStatus, 0);
    // The image's outputs are named OSTREL_TEST, so they sit next to the folder's in the same
    // folder without overwriting them.
    ASSERT_EQ(RunVobSub({SharedTestDisc().image.string(), "-title:all", "-sup"}, folder.path).exitStatus, 0);
    ASSERT_EQ(RunVobSub({SharedTestDisc().image.string()}, folder.path).exitStatus, 0);
    // The image and the folder must give byte-identical index and sub files.
    EXPECT_EQ(ReadFileBytes(folder.path / "DISC.idx"), ReadFileBytes(folder.path / "OSTREL_TEST.idx"));
    EXPECT_EQ(ReadFileBytes(folder.path / "DISC.sub"), ReadFileBytes(folder.path / "OSTREL_TEST.sub"));
    for (const char* stream : {"en", "de", "t02.en", "t02.de", "t03.fr"}) {
        SCOPED_TRACE(stream);
        const std::vector<std::uint8_t> fromFolder = ReadFileBytes(folder.path / ("DISC." + std::string(stream) + ".sup"));
        // Guards against two missing files comparing equal as empty.
        EXPECT_FALSE(fromFolder.empty());
        EXPECT_EQ(fromFolder, ReadFileBytes(folder.path / ("OSTREL_TEST." + std::string(stream) + ".sup")));
    }
}

// "-sup": one ".sup" per stream, with the line that gives the stream's
// index back.
TEST_F(VobSubDiscTest, SupWritesOneFilePerStream) {
    TempFolder folder;
    const ProgramRun run = RunVobSub({"-sup", SharedTestDisc().disc.string()}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(FileNames(folder.path), (std::vector<std::string>{"DISC.de.sup", "DISC.en.sup"}));
    // The printed "index options" let the stream's language and palette be given back when the
    // .sup is turned into an index again.
    EXPECT_NE(run.standardOutput.find("  index options: -lang:de -palette:"), std::string::npos) << run.standardOutput;
    const ReadInput disc = ReadBack(SharedTestDisc().disc);
    ASSERT_EQ(disc.streams.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        // A .sup holds one stream and carries no id, so the disc stream's id is copied in before
        // the comparison.
        ReadStream sup = ReadBack(folder.path / ("DISC." + disc.streams[s].id + ".sup")).streams.at(0);
        sup.id = disc.streams[s].id;
        ExpectSameUnits(sup, disc.streams[s]);
    }
}

// The default case must match "-title:1", so title 1 is the main title. Title 3 has a single
// stream.
TEST_F(VobSubDiscTest, TitlePicksATitleTheMainOneByDefault) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
        // With "-title:all", only title 3's index is read back; the other titles are checked
        // through the file names alone.
        std::string index;                   // the one to read back
        std::vector<std::vector<SubRipCue>> cues;
    } cases[] = {
        {{}, {"DISC.idx", "DISC.sub"}, "DISC.idx", {Cues("t1a.en.srt", "t1b.en.srt"), Cues("t1a.de.srt", "t1b.de.srt")}},
        {{"-title:1"}, {"DISC.idx", "DISC.sub"}, "DISC.idx", {Cues("t1a.en.srt", "t1b.en.srt"), Cues("t1a.de.srt", "t1b.de.srt")}},
        {{"-title:2"}, {"DISC.t02.idx", "DISC.t02.sub"}, "DISC.t02.idx", {Cues("t2.en.srt"), Cues("t2.de.srt")}},
        {{"-title:3"}, {"DISC.t03.idx", "DISC.t03.sub"}, "DISC.t03.idx", {Cues("t3.wide.srt")}},
        {{"-title:all"},
         {"DISC.idx", "DISC.sub", "DISC.t02.idx", "DISC.t02.sub", "DISC.t03.idx", "DISC.t03.sub"},
         "DISC.t03.idx",
         {Cues("t3.wide.srt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
        TempFolder folder;
        std::vector<std::string> arguments = c.options;
        arguments.push_back(SharedTestDisc().disc.string());
        const ProgramRun run = RunVobSub(arguments, folder.path);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(FileNames(folder.path), c.files);
        const ReadInput written = ReadBack(folder.path / c.index);
        ASSERT_EQ(written.streams.size(), c.cues.size());
        for (std::size_t s = 0; s < c.cues.size(); ++s) ExpectTimes(written.streams[s], c.cues[s]);
    }
}

// lsdvd's plain listing: "Title: 01, Length: 00:00:07.000 ..." and
// "Subtitle: 01, Language: en - English, ...", then "Longest track: 01".
struct Listing {
    // Hours with no leading zero; LsdvdListing drops lsdvd's first hour digit so both listings
    // read alike.
    std::vector<std::string> lengths;                 // "0:00:07.000"
    std::vector<std::vector<std::string>> languages;  // per title
    // A 1-based title number; it stays 0 when no main or longest title is printed.
    int longest = 0;
};

Listing LsdvdListing(const fs::path& disc) {
    // "-s" makes lsdvd list the subtitle streams. The output is parsed line by line; a title line
    // opens a new entry in `languages` for the subtitle lines that follow it.
    const ProgramRun run = RunProgram("lsdvd", {"-s", disc.string()}, disc.parent_path());
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    Listing listing;
    std::istringstream text(run.standardOutput);
    std::string line;
    std::smatch match;
    while (std::getline(text, line)) {
        // "0?" turns lsdvd's "00:00:07.000" into "0:00:07.000".
        if (std::regex_search(line, match, std::regex(R"(^Title: \d+, Length: 0?(\d+:\d\d:\d\d\.\d\d\d))"))) {
            listing.lengths.push_back(match[1]);
            listing.languages.emplace_back();
        } else if (std::regex_search(line, match, std::regex(R"(Subtitle: \d+, Language: (\w+))"))) {
            listing.languages.back().push_back(match[1]);
        } else if (std::regex_search(line, match, std::regex(R"(^Longest track: (\d+))"))) {
            listing.longest = std::stoi(match[1]);
        }
    }
    return listing;
}

Listing OurListing(const std::string& text) {
    Listing listing;
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        // Our title lines have the form "Title 1: 0:00:07.000 ..."; group 1 is the number and
        // group 2 the length.
        if (std::regex_search(line, match, std::regex(R"(^Title (\d+): (\d+:\d\d:\d\d\.\d\d\d))"))) {
            listing.lengths.push_back(match[2]);
            listing.languages.emplace_back();
            if (line.find("(main title)") != std::string::npos) listing.longest = std::stoi(match[1]);
        } else if (std::regex_search(line, match, std::regex(R"(^  Subtitle \d+: (\w+),)"))) {
            listing.languages.back().push_back(match[1]);
        }
    }
    return listing;
}

TEST_F(VobSubDiscTest, ListAgreesWithLsdvdAndWritesNothing) {
    OSTREL_REQUIRE_PROGRAM("lsdvd");
    // The folder and the image must both agree with lsdvd, and both must leave `folder` empty.
    for (const fs::path& disc : {SharedTestDisc().disc, SharedTestDisc().image}) {
        SCOPED_TRACE(disc.string());
        TempFolder folder;
        const ProgramRun run = RunVobSub({"-list", disc.string()}, folder.path);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE(FileNames(folder.path).empty());
        const Listing ours = OurListing(run.standardOutput);
        const Listing theirs = LsdvdListing(disc);
        ASSERT_EQ(ours.lengths.size(), 3u) << run.standardOutput;
        EXPECT_EQ(ours.lengths, theirs.lengths);
        EXPECT_EQ(ours.languages, theirs.languages);
        EXPECT_EQ(ours.longest, theirs.longest);
        // Without "-title:", the line ends at the stream id and gives no unit counts.
        EXPECT_NE(run.standardOutput.find("  Subtitle 2: de, forced only, stream 0x21\n"), std::string::npos)
            << run.standardOutput;
    }
    // With "-title:" the units of the titles named are counted, forced shows too.
    TempFolder folder;
    // Naming a title adds the counts of units and of forced units to each subtitle line.
    const ProgramRun run = RunVobSub({"-list", "-title:1", SharedTestDisc().image.string()}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardOutput.find("  Subtitle 2: de, forced only, stream 0x21, 2 units, 2 forced\n"),
              std::string::npos) << run.standardOutput;
    EXPECT_TRUE(FileNames(folder.path).empty());
}

// mkvmerge muxes the disc's VobSub as two subtitle tracks in their languages.
TEST_F(VobSubDiscTest, MkvmergeTakesTheDiscsVobSub) {
    OSTREL_REQUIRE_PROGRAM("mkvmerge");
    TempFolder folder;
    ASSERT_EQ(RunVobSub({SharedTestDisc().image.string()}, folder.path).exitStatus, 0);
    const ProgramRun mux = RunProgram("mkvmerge", {"-o", "movie.mkv", "OSTREL_TEST.idx"}, folder.path);
    // Warnings alone would make mkvmerge exit with 1, so an exit status of 0 means a clean mux.
    EXPECT_EQ(mux.exitStatus, 0) << mux.standardOutput;  // 1 would mean warnings
    const ProgramRun identify = RunProgram("mkvmerge", {"-J", "movie.mkv"}, folder.path);
    ASSERT_EQ(identify.exitStatus, 0) << identify.standardOutput;
    const std::string& json = identify.standardOutput;
    std::ptrdiff_t tracks = 0;
    // Counts each occurrence of "VobSub" in mkvmerge's JSON as one track; with two streams,
    // exactly two are expected.
    for (std::size_t at = json.find("\"VobSub\""); at != std::string::npos; at = json.find("\"VobSub\"", at + 1)) ++tracks;
    EXPECT_EQ(tracks, 2) << json;
    // The index's two-letter ids come out as the three-letter codes "eng" and "ger".
    EXPECT_NE(json.find("\"language\": \"eng\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"language\": \"ger\""), std::string::npos) << json;
}

void Patch(const fs::path& file, std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
    // Opened for both reading and writing, so the file keeps its length and only the given bytes
    // change.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(at));
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The first packet of stream 0 without a PTS (the second of a long unit)
// has its PES length spoiled; the offset of its length field.
std::uint64_t CutAPacket(const fs::path& disc) {
    const fs::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    const VobSubPackets packets = ScanVobSubPacks(ReadFileBytes(vob));
    for (const VobSubPacket& packet : packets.packets)
        if (packet.substream == 0x20 && !packet.hasPts) {
            // 14 bytes of MPEG-2 pack header, then the 4-byte start code 00 00 01 BD, bring us to
            // the 2-byte PES length. Writing 0xFFFF there claims more bytes than a 2048-byte pack
            // can hold.
            const std::uint64_t lengthField = packet.packOffset + 14 + 4;  // after the pack header and start code
            Patch(vob, lengthField, {0xFF, 0xFF});
            // Returns the offset of the PES start code, which the error message reports. A pack at
            // 0x800, for example, gives a field at 0x812 and a return value of 0x80E.
            return lengthField - 4;
        }
    // Returns 0 after the failure is recorded, so any later "<cut>" shows as 0x0.
    ADD_FAILURE() << "no packet to cut";
    return 0;
}

// Every pack of the title set but its navigation packs marked scrambled.
void Scramble(const fs::path& vob) {
    std::vector<std::uint8_t> bytes = ReadFileBytes(vob);
    // Only whole sectors are touched. Offset 0x11 is the stream id after the 14-byte pack header
    // and the 3-byte prefix. At 0x14, the PES flags byte, 0x10 sets the two scrambling-control
    // bits to 01.
    for (std::size_t sector = 0; sector + platform::DvdSectorSize <= bytes.size(); sector += platform::DvdSectorSize)
        if (bytes[sector + 0x11] != 0xBB) bytes[sector + 0x14] |= 0x10;  // 0xBB: a navigation pack's system header
    WriteFileBytes(vob, bytes);
}

// Damaged discs: exit status 1, the message names the file and the place,
// and what can be read is written.
TEST_F(VobSubDiscTest, DamageIsSaidAndTheGoodStreamsAreWritten) {
    // Captured by reference by the "cut packet" case, so its `<cut>` placeholder can show the
    // offset that case found.
    std::uint64_t cutAt = 0;
    const struct {
        std::string name;
        std::function<void(const fs::path& disc)> damage;
        std::vector<std::string> options;
        std::vector<std::string> says;
        std::vector<std::string> files;
    } cases[] = {
        {"no DVD in the folder", [](const fs::path& disc) { fs::remove_all(disc / "VIDEO_TS"); }, {},
         {"is a folder, not a subtitle file"}, {}},
        {"title set IFO and backup damaged",
         [](const fs::path& disc) {
             // IFO and backup are both cut to 100 bytes. The expected files show that title 3
             // belongs to title set 2, while titles 1 and 2 are still written.
             fs::resize_file(disc / "VIDEO_TS" / "VTS_02_0.IFO", 100);
             fs::resize_file(disc / "VIDEO_TS" / "VTS_02_0.BUP", 100);
         },
         {"-title:all"},
         {"cannot read \"VTS_02_0.IFO\" nor its backup \"VTS_02_0.BUP\" of \"<disc>\": the titles of title set 2 are left out"},
         {"DISC.idx", "DISC.sub", "DISC.t02.idx", "DISC.t02.sub"}},
        {"the damaged title asked for",
         [](const fs::path& disc) {
             fs::resize_file(disc / "VIDEO_TS" / "VTS_02_0.IFO", 100);
             fs::resize_file(disc / "VIDEO_TS" / "VTS_02_0.BUP", 100);
         },
         {"-title:3"}, {"cannot read title 3 of \"<disc>\": its title set's tables are damaged"}, {}},
        {"missing VOB", [](const fs::path& disc) { fs::remove(disc / "VIDEO_TS" / "VTS_02_1.VOB"); }, {"-title:all"},
         {"cannot open \"VTS_02_1.VOB\" of \"<disc>\": the titles of title set 2 cannot be read"},
         {"DISC.idx", "DISC.sub", "DISC.t02.idx", "DISC.t02.sub"}},
        {"IFO tables that crash the disc library", [](const fs::path& disc) { fixture::OverrunFirstPlayCommands(disc); },
         {}, {"\"<disc>\" cannot be read: its .IFO tables are damaged"}, {}},
        {"no such title", [](const fs::path&) {}, {"-title:7"}, {"\"<disc>\" has no title 7 (it has titles 1 to 3)"}, {}},
        {"cut packet", [&cutAt](const fs::path& disc) { cutAt = CutAPacket(disc); }, {},
         {"PES length runs past its pack at offset <cut> of \"VTS_01_1.VOB\" in \"<disc>\""},
         {"DISC.idx", "DISC.sub"}},
        {"scrambled title", [](const fs::path& disc) { Scramble(disc / "VIDEO_TS" / "VTS_02_1.VOB"); }, {"-title:3"},
         {"title 3 is scrambled (CSS) and cannot be read without descrambling, which is not done here"}, {}},
    };
    // Each case damages a fresh copy of the disc and writes into a separate "out" folder, so
    // FileNames sees only what the program wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path disc = temp.path / "DISC";
        CopyTestDisc(disc);
        c.damage(disc);
        const fs::path out = temp.path / "out";
        fs::create_directory(out);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(disc.string());
        const ProgramRun run = RunVobSub(arguments, out);
        // Every case, including those that still write files, must exit with status 1.
        EXPECT_EQ(run.exitStatus, 1);
        for (std::string says : c.says) {
            // The placeholders are filled in: `<disc>` with this case's copy and `<cut>` with the
            // offset in hex, e.g. "0x80E".
            says = std::regex_replace(says, std::regex("<disc>"), disc.string());
            char cut[32];
            std::snprintf(cut, sizeof cut, "0x%llX", static_cast<unsigned long long>(cutAt));
            says = std::regex_replace(says, std::regex("<cut>"), cut);
            EXPECT_NE(run.standardError.find(says), std::string::npos) << run.standardError;
        }
        EXPECT_EQ(FileNames(out), c.files);
    }
}

// A packet cut in the English stream spoils its unit alone: the other
// units and the German stream come out whole.
TEST_F(VobSubDiscTest, ACutPacketSpoilsOnlyItsUnit) {
    TempFolder temp;
    const fs::path disc = temp.path / "DISC";
    CopyTestDisc(disc);
    // The cut falls in stream 0x20, the English stream, in a packet that carries no PTS.
    CutAPacket(disc);
    // Writing into `temp.path` puts DISC.idx beside the damaged disc copy.
    const ProgramRun run = RunVobSub({disc.string()}, temp.path);
    EXPECT_EQ(run.exitStatus, 1);
    const ReadInput written = ReadBack(temp.path / "DISC.idx");
    ASSERT_EQ(written.streams.size(), 2u);
    // Only the unit that holds the cut packet is lost, which leaves 3 English units.
    EXPECT_EQ(written.streams[0].units.size(), 3u);  // of 4
    // The German stream keeps all its units at the expected times.
    ExpectTimes(written.streams[1], Cues("t1a.de.srt", "t1b.de.srt"));
}

}  // namespace
}  // namespace ostrel
