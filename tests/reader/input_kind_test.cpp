// SPDX-License-Identifier: GPL-3.0-or-later
// What an input is, told once by the table of probes: one case per kind
// with a small file of it (the kinds that are read open into one part, the
// others are refused with a message naming them); inputs that promise
// subtitles and hold none are failures; and the reading programs write
// nothing for either.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "reader/input_probes.h"
#include "reader/subtitle_input.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"
#include "support/vobsub_fixture.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ExampleSup() { return BuildSup({ShowHideBlock(90000, 0x3210, 0xFFF0, 0, 9, 0, 2, 176)}); }

// A disc's first pack: a pack header, then the system header and the
// navigation packets.
Bytes NavigationPack() { return Pack({OtherPacket(0xBB, 12), OtherPacket(0xBF, 980), OtherPacket(0xBF, 1018)}); }

// A VobSub ".sub"'s first pack: a pack header, then a subtitle packet.
Bytes SubtitlePack() { return Pack({SubPicturePes(0x20, 0, TestUnit(10))}); }

// The bytes an IFO begins with: its identifier, then sector numbers.
Bytes IfoHead(const std::string& identifier) {
    Bytes bytes = TextBytes(identifier);
    bytes.insert(bytes.end(), {0, 0, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0x20});
    return bytes;
}

FixtureVobSub OneStreamVobSub() { return BuildVobSub({"en"}, {{0, 90000, TestUnit(10)}}); }

// A file of the case: its name, and its bytes (none: a folder).
struct CaseFile {
    std::string name;
    Bytes bytes;
    bool folder = false;
};

// The message of a refused input, "<in>" standing for its quoted path.
std::string Expand(const std::string& message, const std::string& path) {
    const std::size_t at = message.find("<in>");
    return at == std::string::npos ? message : message.substr(0, at) + "\"" + path + "\"" + message.substr(at + 4);
}

TEST(InputKinds, EachKindIsToldByItsProbe) {
    const FixtureVobSub vobsub = OneStreamVobSub();
    const Bytes index = TextBytes(vobsub.index);
    const struct {
        const char* label;
        std::vector<CaseFile> files;  // the first is the input; none: it is missing
        InputKind kind;
        std::string message;          // empty for a kind that is read
    } cases[] = {
        {"dvd sup", {{"movie.sup", ExampleSup()}}, InputKind::DvdSup, ""},
        {"dvd sup, any name", {{"movie.dat", ExampleSup()}}, InputKind::DvdSup, ""},
        {"pgs sup", {{"movie.sup", {'P', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}}}, InputKind::PgsSup, ""},
        {"vobsub index", {{"movie.idx", index}, {"movie.sub", vobsub.sub}}, InputKind::VobSubIndex, ""},
        {"vobsub index, any name", {{"subs.txt", index}, {"subs.sub", vobsub.sub}}, InputKind::VobSubIndex, ""},
        {"disc folder (by its VIDEO_TS.IFO: nothing read)",
         {{"DISC", {}, true}, {"DISC/VIDEO_TS", {}, true}, {"DISC/VIDEO_TS/VIDEO_TS.IFO", {'x'}}},
         InputKind::DvdDisc, ""},
        {"disc image (by its name: nothing read)", {{"movie.iso", {'x'}}}, InputKind::DvdDisc, ""},
        {"missing", {}, InputKind::Unopened, "cannot open <in>"},
        {"empty", {{"movie.sup", {}}}, InputKind::Empty, "<in> is empty: it holds no subtitles"},
        {"title set ifo", {{"VTS_01_0.IFO", IfoHead("DVDVIDEO-VTS")}}, InputKind::DvdIfo,
         "<in> is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)"},
        {"disc's own ifo, all its bytes text", {{"VIDEO_TS.BUP", TextBytes("DVDVIDEO-VMG 1.0\n")}}, InputKind::DvdIfo,
         "<in> is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)"},
        {"vob", {{"VTS_01_1.VOB", NavigationPack()}}, InputKind::DvdVob,
         "<in> is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)"},
        {"vob by its name, no subtitle stream", {{"VTS_01_1.vob", Pack({OtherPacket(0xE0, 100)})}}, InputKind::DvdVob,
         "<in> is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)"},
        {"vob holding a subtitle stream: a program stream", {{"VTS_01_1.vob", SubtitlePack()}}, InputKind::VideoFile,
         ""},
        {"vob by its navigation pack", {{"title.mpg", NavigationPack()}}, InputKind::DvdVob,
         "<in> is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)"},
        {"lone sub", {{"movie.sub", SubtitlePack()}}, InputKind::VobSubPacks, "<in> is a VobSub .sub: give its .idx"},
        {"lone sub, a navigation pack first", {{"movie.sub", NavigationPack()}}, InputKind::VobSubPacks,
         "<in> is a VobSub .sub: give its .idx"},
        {"sub under another name", {{"movie.sup", {0x00, 0x00, 0x01, 0xBA, 0x44}}}, InputKind::VobSubPacks,
         "<in> is a VobSub .sub: give its .idx"},
        {"a vob's name with its index beside", {{"movie.vob", NavigationPack()}, {"movie.idx", index}},
         InputKind::VobSubPacks, "<in> is a VobSub .sub: give its .idx"},
        {"png", {{"movie.sup", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}}}, InputKind::PngPicture,
         "<in> is a PNG picture, not a subtitle stream"},
        {"bmp", {{"movie.sup", {'B', 'M', 0x36, 0x10, 0, 0}}}, InputKind::BmpPicture,
         "<in> is a BMP picture, not a subtitle stream"},
        {"one letter", {{"movie.sup", {'S'}}}, InputKind::Text, "<in> is plain text, not a subtitle stream"},
        {"subrip", {{"movie.sup", TextBytes("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n")}}, InputKind::Text,
         "<in> is plain text, not a subtitle stream"},
        {"text that begins like a pgs stream", {{"movie.sup", TextBytes("PG-13, for some language\n")}},
         InputKind::Text, "<in> is plain text, not a subtitle stream"},
        {"other", {{"movie.sup", {0x1A, 0x45, 0xDF, 0xA3}}}, InputKind::Other,
         "<in> is not a subtitle stream: it does not begin with a block (\"SP\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        for (const CaseFile& file : c.files) {
            if (file.folder) fs::create_directories(folder.path / file.name);
            else WriteFileBytes(folder.path / file.name, file.bytes);
        }
        const std::string path = (folder.path / (c.files.empty() ? "movie.sup" : c.files[0].name)).string();
        FileOutcome outcome;
        const InputSource source = OpenInput(OptionList{}, path, &outcome);
        EXPECT_EQ(source.kind, c.kind);
        if (c.message.empty()) {
            EXPECT_EQ(source.parts.size(), 1u);
            EXPECT_EQ(outcome.status, FileStatus::Ok);
            EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        } else {
            EXPECT_TRUE(source.parts.empty());
            EXPECT_EQ(outcome.status, FileStatus::Problem);
            EXPECT_EQ(outcome.problems, std::vector<std::string>{Expand(c.message, path)});
        }
    }
}

// Each row of the table is tried in order; the last takes anything, and
// only kinds that are read say how.
TEST(InputKinds, TheTableEndsWithAnyBytesAndReadsOnlyWhatHoldsSubtitles) {
    const std::span<const InputKindRow> rows = InputKindTable();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().kind, InputKind::Other);
    const InputKind read[] = {InputKind::DvdSup, InputKind::PgsSup,    InputKind::VobSubIndex,
                              InputKind::DvdDisc, InputKind::BluRayDisc, InputKind::VideoFile};
    for (const InputKindRow& row : rows) {
        const bool isRead = std::find(std::begin(read), std::end(read), row.kind) != std::end(read);
        EXPECT_EQ(row.reading != nullptr, isRead) << static_cast<int>(row.kind);
        EXPECT_EQ(row.refusal != nullptr, !isRead) << static_cast<int>(row.kind);
    }
}

// An index without streams, and a stream without units, promise subtitles
// and hold none: failures, and no stream is left that would make an
// output. A stream that holds units keeps the name it has among all.
TEST(InputKinds, HoldingNoSubtitlesIsAFailure) {
    const std::string head = "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n";
    const FixtureVobSub one = BuildVobSub({"en", "de"}, {{1, 90000, TestUnit(10)}});
    const struct {
        const char* label;
        std::string index;
        Bytes sub;
        std::vector<std::string> failures;  // "<in>" for the index's quoted path
        std::vector<std::string> kept;       // the output names of the streams left
    } cases[] = {
        {"no streams", head, SubtitlePack(), {"<in> holds no subtitle stream"}, {}},
        {"a stream without units", head + "id: en, index: 0\n", {}, {"<in> stream en (index 0) holds no subtitles"}, {}},
        {"one stream of two without units", one.index, one.sub, {"<in> stream en (index 0) holds no subtitles"},
         {"movie.de.idx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const std::string path = (folder.path / "movie.idx").string();
        WriteFileBytes(path, TextBytes(c.index));
        WriteFileBytes(folder.path / "movie.sub", c.sub);
        FileOutcome outcome;
        InputSource source = OpenInput(OptionList{}, path, &outcome);
        ASSERT_EQ(source.parts.size(), 1u);
        SubtitleInput input;
        EXPECT_EQ(OpenInputPart(&source, source.parts[0], &input, &outcome), !c.kept.empty());
        EXPECT_EQ(outcome.status, FileStatus::Failed);
        std::vector<std::string> failures;
        for (const std::string& failure : c.failures) failures.push_back(Expand(failure, path));
        EXPECT_EQ(outcome.problems, failures);
        std::vector<std::string> kept;
        for (const InputStream& stream : input.streams)
            kept.push_back(fs::path(stream.outputBase).filename().string());
        EXPECT_EQ(kept, c.kept);
        InputUnit unit;
        for (std::size_t s = 0; s < input.streams.size(); ++s) EXPECT_TRUE(ReadInputUnit(&input, s, &unit));
    }
}

// The reading programs on inputs they refuse or that hold nothing: exit
// status 1, the message on standard error, and not one file written.
TEST(InputKinds, TheProgramsWriteNothingForAnInputWithoutSubtitles) {
    const std::map<std::string, Bytes> files = {
        {"empty.idx", TextBytes("# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n")},
        {"empty.sub", SubtitlePack()},
        {"VTS_01_0.IFO", IfoHead("DVDVIDEO-VTS")},
        {"VTS_01_1.VOB", NavigationPack()},
    };
    const std::string discPart = "\" is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)\n";
    const struct {
        const char* input;
        std::string message;
    } cases[] = {
        {"empty.idx", "empty.idx\" holds no subtitle stream\n"},
        {"VTS_01_0.IFO", "VTS_01_0.IFO" + discPart},
        {"VTS_01_1.VOB", "VTS_01_1.VOB" + discPart},
    };
    for (const char* program : {DecodeProgram, HtmlProgram, VobSubProgram, OcrProgram}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.input);
            TempFolder folder;
            for (const auto& [name, bytes] : files) WriteFileBytes(folder.path / name, bytes);
            const ProgramRun run = RunProgram(program, {c.input}, folder.path);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
            EXPECT_EQ(run.standardOutput.find("-->"), std::string::npos) << run.standardOutput;
            std::size_t count = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
                EXPECT_EQ(files.count(entry.path().filename().string()), 1u) << entry.path();
                ++count;
            }
            EXPECT_EQ(count, files.size());
        }
    }
}

}  // namespace
}  // namespace ostrel
