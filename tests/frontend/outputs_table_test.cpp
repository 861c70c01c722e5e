// SPDX-License-Identifier: GPL-3.0-or-later
// The five programs over every kind of input a user may hand them: a
// ".sup", a VobSub index, a lone ".sub", subtitle text, SubRip, pictures, an
// empty file, a folder and a device. For each: the exit status and the
// message, the input's bytes unchanged, the hand-edited files of the
// output's name (text, SubRip, index) unchanged, and nothing half-written
// left behind. Then writes that fail half-way, on a file size limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/encoder_fixture.h"
#include "support/language_data.h"
#include "support/packages.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr char HandEdited[] = "hand-edited\r\n";

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        contents[name] = entry.is_regular_file() ? ReadFileText(entry.path()) : "<folder>";
    }
    return contents;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A ".sup" of `count` subtitles, one every 4 s.
Bytes StreamOf(int count) {
    std::vector<FixtureBlock> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(ShowHideBlock(90000 + 360000 * static_cast<std::uint32_t>(i), 0x3210, 0xFFF0, 0, 9, 0, 2, 176));
    return BuildSup(blocks);
}

// The input files of every kind, made once: the VobSub by OstrelVobSub itself.
struct Inputs {
    TempFolder folder;
    Inputs() {
        WriteFileBytes(folder.path / "in.sup", StreamOf(2));
        const ProgramRun made = RunProgram(fixture::VobSubProgram, {"in.sup"}, folder.path);
        EXPECT_EQ(made.exitStatus, 0) << made.standardError;
    }
    Bytes Read(const char* name) const { return ReadFileBytes(folder.path / name); }
};

struct Kind {
    const char* label;
    const char* argument;  // as given to the program
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {".sup", "in.sup"},
        {".idx", "in.idx"},
        {".sub", "in.sub"},
        {".txt", "in.txt"},
        {".srt", "in.srt"},
        {".bmp", "in.bmp"},
        {".png", "in.png"},
        {"empty", "in.sup"},
        {"folder", "adir"},
        {"device", "/dev/null"},
    };
    return kinds;
}

// Writes the files of one kind of input into `folder` (a VobSub: in.idx and in.sub).
void MakeInput(const Inputs& inputs, const Kind& kind, const fs::path& folder) {
    const std::string label = kind.label;
    if (label == ".sup") WriteFileBytes(folder / "in.sup", inputs.Read("in.sup"));
    if (label == ".idx" || label == ".sub") WriteFileBytes(folder / "in.sub", inputs.Read("in.sub"));
    if (label == ".idx") WriteFileBytes(folder / "in.idx", inputs.Read("in.idx"));
    if (label == ".txt") WriteFileBytes(folder / "in.txt", TextBytes("{25}{75}Hello\r\n"));
    if (label == ".srt") WriteFileBytes(folder / "in.srt", TextBytes("1\r\n00:00:01,000 --> 00:00:03,000\r\nHello\r\n\r\n"));
    if (label == ".bmp") WriteGreyBitmap(folder / "in.bmp", 8, 4, [](int x, int) { return x * 30; });
    if (label == ".png") WriteFileBytes(folder / "in.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
    if (label == "empty") WriteFileBytes(folder / "in.sup", {});
    if (label == "folder") fs::create_directory(folder / "adir");
}

struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"OstrelEncode", fixture::EncodeProgram}, {"OstrelDecode", fixture::DecodeProgram},
        {"OstrelHTML", fixture::HtmlProgram},     {"OstrelVobSub", fixture::VobSubProgram},
        {"OstrelOCR", fixture::OcrProgram},
    };
    return programs;
}

// The documented result of one program on one kind: its exit status, and
// what its standard error holds (after "<program>: "; empty: nothing at all).
struct Expected {
    int exitStatus;
    std::string message;
};

Expected ExpectedResult(const std::string& program, const std::string& kind) {
    const std::string folderMessage = "\"adir\" is a folder, not a subtitle file";
    const std::string deviceMessage = "\"/dev/null\" is not a regular file";
    if (kind == "folder") return {1, folderMessage};
    if (kind == "device") return {1, deviceMessage};
    if (program == "OstrelEncode") {
        static const std::map<std::string, Expected> encoder = {
            {".sup", {1, "in.sup\" is a subtitle stream (.sup): "}},
            {".idx", {1, "in.idx\" is a VobSub index (.idx): "}},
            {".sub", {1, "in.sub\" holds VobSub packs (.sub): "}},
            {".txt", {0, ""}},
            {".srt", {0, ""}},
            {".bmp", {1, "in.bmp\" is a picture (.bmp): "}},
            {".png", {1, "in.png\" is a picture (.png): "}},
            {"empty", {1, "in.sup\" is a subtitle stream (.sup): "}},
        };
        return encoder.at(kind);
    }
    static const std::map<std::string, Expected> readers = {
        {".sub", {1, "in.sub\" is a VobSub .sub: give its .idx"}},
        {".txt", {1, "in.txt\" is plain text, not a subtitle stream"}},
        {".srt", {1, "in.srt\" is plain text, not a subtitle stream"}},
        {".bmp", {1, "in.bmp\" is a BMP picture, not a subtitle stream"}},
        {".png", {1, "in.png\" is a PNG picture, not a subtitle stream"}},
        {"empty", {1, "in.sup\" is empty: it holds no subtitles"}},
    };
    if (readers.count(kind) != 0) return readers.at(kind);
    // A stream: a hand-edited output of its name is kept and the next free name taken.
    if (program == "OstrelDecode") return {0, "in.txt\" is kept: the output is \""};
    if (program == "OstrelVobSub" && kind == ".sup") return {0, "in.idx\" is kept: the output is \""};
    if (program == "OstrelOCR") return {0, "in.srt\" is kept: the output is \""};
    return {0, ""};
}

TEST(OutputsTable, EveryProgramOnEveryKindOfInput) {
    // OstrelOCR reads with English data alone, from a folder of the test's own.
    const fixture::LanguageDataScope languageData({"eng"});
    OSTREL_REQUIRE(languageData.MissingPackage());
    const Inputs inputs;
    for (const Program& program : Programs()) {
        for (const Kind& kind : Kinds()) {
            const std::string label = std::string(program.name) + " " + kind.label;
            TempFolder folder;
            ProfileScope profile{folder.path};
            MakeInput(inputs, kind, folder.path);
            // The hand-edited files of the outputs' names, where they are no input.
            for (const char* name : {"in.txt", "in.srt", "in.idx"}) {
                if (!fs::exists(folder.path / name)) WriteFileBytes(folder.path / name, TextBytes(HandEdited));
            }
            const std::map<std::string, std::string> before = FolderContents(folder.path);

            const ProgramRun run = RunProgram(program.path, {kind.argument}, folder.path);
            const Expected expected = ExpectedResult(program.name, kind.label);
            EXPECT_EQ(run.exitStatus, expected.exitStatus) << label << "\n" << run.standardError;
            if (expected.message.empty()) {
                EXPECT_EQ(run.standardError, "") << label;
            } else {
                EXPECT_NE(run.standardError.find(expected.message), std::string::npos)
                    << label << "\n" << run.standardError;
            }

            const std::map<std::string, std::string> after = FolderContents(folder.path);
            for (const auto& [name, bytes] : before) {
                ASSERT_EQ(after.count(name), 1u) << label << ": " << name << " is gone";
                EXPECT_EQ(after.at(name), bytes) << label << ": " << name << " changed";
            }
            for (const auto& [name, bytes] : after) {
                EXPECT_EQ(name.find(".ostrel-"), std::string::npos) << label << ": " << name << " left behind";
                if (expected.exitStatus != 0) {
                    EXPECT_EQ(before.count(name), 1u) << label << ": " << name << " written by a refused run";
                }
            }
        }
    }
}

// -o: names the output (and replaces a file of that name, never an input);
// -d: puts the outputs into a folder. The other outputs follow the name.
TEST(OutputsTable, NamedOutputsAndFolders) {
    const Inputs inputs;
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        int exitStatus;
        std::vector<const char*> written;
        const char* message;  // on standard error; empty: nothing
    } cases[] = {
        {fixture::DecodeProgram, {"-o:mine.txt", "in.sup"}, 0, {"mine.txt"}, ""},
        {fixture::DecodeProgram, {"-bitmap", "-d:adir", "in.sup"}, 0, {"adir/in.txt", "adir/in_000001.bmp"}, ""},
        {fixture::HtmlProgram, {"-d:adir", "in.idx"}, 0, {"adir/in.html"}, ""},
        {fixture::VobSubProgram, {"-o:fixed.idx", "in.sup"}, 0, {"fixed.idx", "fixed.sub"}, ""},
        {fixture::VobSubProgram, {"-d:adir", "in.idx"}, 0, {"adir/in.sup"}, ""},
        {fixture::EncodeProgram, {"-o:adir/new.sup", "in.txt"}, 0, {"adir/new.sup", "adir/new.log"}, ""},
        {fixture::EncodeProgram, {"-o:in.txt", "in.txt"}, 1, {}, "\"in.txt\" is an input of this run: it is not written over"},
        {fixture::DecodeProgram, {"-o:in.sup", "in.sup"}, 1, {}, "\"in.sup\" is an input of this run: it is not written over"},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.front() + " " + c.arguments.back();
        TempFolder folder;
        ProfileScope profile{folder.path};
        fs::create_directory(folder.path / "adir");
        for (const char* name : {"in.sup", "in.idx", "in.sub"}) WriteFileBytes(folder.path / name, inputs.Read(name));
        WriteFileBytes(folder.path / "in.txt", TextBytes("{25}{75}Hello\r\n"));
        for (const char* name : {"mine.txt", "fixed.idx"}) WriteFileBytes(folder.path / name, TextBytes(HandEdited));
        const std::map<std::string, std::string> before = FolderContents(folder.path);
        const ProgramRun run = RunProgram(c.program, c.arguments, folder.path);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << label << "\n" << run.standardError;
        if (std::string(c.message).empty())
            EXPECT_EQ(run.standardError, "") << label;
        else
            EXPECT_NE(run.standardError.find(c.message), std::string::npos) << label << "\n" << run.standardError;
        for (const char* name : c.written) {
            EXPECT_TRUE(fs::is_regular_file(folder.path / name)) << label << ": " << name;
            EXPECT_NE(ReadFileText(folder.path / name), HandEdited) << label << ": " << name;
        }
        for (const char* name : {"in.sup", "in.idx", "in.sub", "in.txt"})
            EXPECT_EQ(ReadFileText(folder.path / name), before.at(name)) << label << ": " << name;
        if (c.exitStatus != 0) {
            EXPECT_EQ(FolderContents(folder.path), before) << label;
        }
    }
}

// A file size limit (SIGXFSZ ignored) makes every write beyond it fail as
// on a full disk: the run fails with the system's reason, and leaves no
// output, half or whole, of the file it could not write.
TEST(OutputsTable, WriteThatFailsHalfWayLeavesNothingBehind) {
    const struct {
        const char* program;
        const char* input;                   // a ".sup" of 40 subtitles, or subtitle text of 40 lines
        std::vector<const char*> unwritten;  // outputs that must not exist afterwards
    } cases[] = {
        {fixture::DecodeProgram, "in.sup", {"in.txt"}},
        {fixture::HtmlProgram, "in.sup", {"in.html"}},
        {fixture::VobSubProgram, "in.sup", {"in.idx", "in.sub"}},
        {fixture::EncodeProgram, "in.txt", {"in.sup"}},  // its log fits, and tells of the failure
    };
    std::string manyLines;
    for (int i = 0; i < 40; ++i) manyLines += "{" + std::to_string(100 * i + 25) + "}{" + std::to_string(100 * i + 75) + "}Line " + std::to_string(i) + "\r\n";
    for (const auto& c : cases) {
        TempFolder folder;
        ProfileScope profile{folder.path};
        if (std::string(c.input) == "in.sup")
            WriteFileBytes(folder.path / c.input, StreamOf(40));
        else
            WriteFileBytes(folder.path / c.input, TextBytes(manyLines));
        const Bytes input = ReadFileBytes(folder.path / c.input);
        // 512-byte blocks: the banner and messages fit, the outputs do not.
        const ProgramRun run = RunProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", c.program, c.input},
                                          folder.path);
        EXPECT_EQ(run.exitStatus, 1) << c.program << "\n" << run.standardError;
        EXPECT_NE(run.standardError.find("File too large"), std::string::npos) << c.program << "\n" << run.standardError;
        EXPECT_EQ(ReadFileBytes(folder.path / c.input), input) << c.program;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".ostrel-"), std::string::npos) << c.program << ": " << name << " left behind";
        }
        for (const char* name : c.unwritten) EXPECT_FALSE(fs::exists(folder.path / name)) << c.program << ": " << name;
    }
}

}  // namespace
}  // namespace ostrel
