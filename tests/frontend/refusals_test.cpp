// SPDX-License-Identifier: GPL-3.0-or-later
// The real programs refuse what they cannot do before touching any file: an
// unknown option, a refused option value, options without a file, a folder
// or a device where a file belongs. Each case: exit status 1, the message on
// standard error, and the folder exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    // Keys are paths relative to the folder and the map is ordered, so two snapshots compare equal
    // exactly when the same entries hold the same bytes, whatever order the directory walk took.
    std::map<std::string, std::string> contents;
    // The walk is recursive, so a file a program wrongly wrote inside "adir" changes the snapshot
    // just as one at the top would.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Anything that is not a regular file is recorded as "<folder>": its appearance or removal
        // counts, but its contents are never read.
        contents[name] = entry.is_regular_file() ? ReadFileText(entry.path()) : "<folder>";
    }
    return contents;
}

// One refusal: the program's name (the prefix of its message and of its usage line), the
// executable to run, its arguments and what standard error must begin with.
struct Refusal {
    const char* program;
    const char* path;
    std::vector<std::string> arguments;
    const char* message;  // the first line on standard error, without "<program>: "
    bool usageFollows;    // the usage text comes after the message
};

// The cases are built once, on the first call, and live to the end of the program; the function
// returns a reference to them, so no copy is made per test.
const std::vector<Refusal>& Refusals() {
    static const std::vector<Refusal> cases = {
        {"OstrelDecode", fixture::DecodeProgram, {"-bogus", "movie.sup"}, "unknown option \"-bogus\"", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-q", "movie.sup"}, "unknown option \"-q\"", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-?", "movie.sup"}, "unknown option \"-?\"", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-o", "out.srt", "movie.sup"}, "unknown option \"-o\"", true},
        {"OstrelDecode", fixture::DecodeProgram, {"movie.sup", "-fr:abc"},
         "bad value in \"-fr:abc\": not a number of frames per second (25, 29.97 ...)", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-fr:0", "movie.sup"},
         "bad value in \"-fr:0\": a frame rate must be above 0 and at most 90000", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-fr:-25", "movie.sup"},
         "bad value in \"-fr:-25\": a frame rate must be above 0 and at most 90000", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-fr:90001", "movie.sup"},
         "bad value in \"-fr:90001\": a frame rate must be above 0 and at most 90000", true},
        {"OstrelDecode", fixture::DecodeProgram, {"-fr", "movie.sup"}, "unknown option \"-fr\"", true},
        {"OstrelHTML", fixture::HtmlProgram, {"-x", "movie.sup"}, "unknown option \"-x\"", true},
        {"OstrelHTML", fixture::HtmlProgram, {"-fr:nan", "movie.sup"},
         "bad value in \"-fr:nan\": a frame rate must be above 0 and at most 90000", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-lang", "movie.sup"}, "unknown option \"-lang\"", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-lang:english", "movie.sup"},
         "bad value in \"-lang:english\": -lang: wants a two-letter language code (en, de, fr ...)", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-size:720", "movie.sup"},
         "bad value in \"-size:720\": -size: wants the frame size as WxH (at most 4096x4096)", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-bitmap", "movie.sup"}, "unknown option \"-bitmap\"", true},
        {"OstrelOCR", fixture::OcrProgram, {"-j:0", "movie.sup"},
         "bad value in \"-j:0\": -j: takes a number of threads from 1 to 256", true},
        {"OstrelOCR", fixture::OcrProgram, {"-lang:english", "movie.sup"},
         "bad value in \"-lang:english\": -lang: takes the engine's language codes (eng, deu, eng+fra ...)", true},
        {"OstrelOCR", fixture::OcrProgram, {"-lang:eng+", "movie.sup"},
         "bad value in \"-lang:eng+\": -lang: takes the engine's language codes (eng, deu, eng+fra ...)", true},
        {"OstrelOCR", fixture::OcrProgram, {"-review"}, "no input file given", false},
        {"OstrelDecode", fixture::DecodeProgram, {"-bitmap"}, "no input file given", false},
        {"OstrelDecode", fixture::DecodeProgram, {"adir"}, "\"adir\" is a folder, not a subtitle file", false},
        {"OstrelHTML", fixture::HtmlProgram, {"/dev/null"}, "\"/dev/null\" is not a regular file", false},
        {"OstrelVobSub", fixture::VobSubProgram, {"/dev/stdin"}, "\"/dev/stdin\" is not a regular file", false},
        {"OstrelOCR", fixture::OcrProgram, {"adir"}, "\"adir\" is a folder, not a subtitle file", false},
        {"OstrelDecode", fixture::DecodeProgram, {"-title:0", "movie.sup"},
         "bad value in \"-title:0\": -title: takes a title number from 1 to 999, or all", true},
        {"OstrelOCR", fixture::OcrProgram, {"-title:main", "movie.sup"},
         "bad value in \"-title:main\": -title: takes a title number from 1 to 999, or all", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-title", "movie.sup"}, "unknown option \"-title\"", true},
        {"OstrelHTML", fixture::HtmlProgram, {"-list:1", "movie.sup"}, "unknown option \"-list:1\"", true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-list", "movie.sup"},
         "-list lists the titles of a DVD-Video disc; \"<folder>/movie.sup\" is none", false},
        {"OstrelDecode", fixture::DecodeProgram, {"-o:x.txt", "movie.sup", "*.sup"},
         "-o: names the output of one input, and the file patterns match 2 (say -d:FOLDER instead)", false},
        {"OstrelEncode", fixture::EncodeProgram, {"-o:", "movie.txt"}, "bad value in \"-o:\": -o: takes a file name",
         true},
        {"OstrelVobSub", fixture::VobSubProgram, {"-o:adir", "movie.sup"},
         "bad value in \"-o:adir\": -o: takes a file name", true},
        {"OstrelHTML", fixture::HtmlProgram, {"-d:nosuch", "movie.sup"},
         "bad value in \"-d:nosuch\": -d: takes a folder that exists", true},
        {"OstrelOCR", fixture::OcrProgram, {"-d:movie.sup", "movie.sup"},
         "bad value in \"-d:movie.sup\": -d: takes a folder that exists", true},
    };
    return cases;
}

// Every case runs in a fresh folder holding "movie.sup" and an empty "adir", the names the
// arguments refer to, so a case that wrongly wrote something cannot change what the next case
// sees.
TEST(Refusals, ExitOneWithTheMessageAndNothingTouched) {
    for (const Refusal& c : Refusals()) {
        TempFolder folder;
        // Four bytes are enough: each case is refused before any subtitle is read, so the file
        // only needs to exist as a regular file.
        WriteFileBytes(folder.path / "movie.sup", {'S', 'P', 0, 0});
        // "adir" gives the folder-where-a-file-belongs cases ("adir", "-o:adir") a real folder to
        // be refused.
        fs::create_directory(folder.path / "adir");
        // The snapshot is taken after the setup, so only what the program itself did can make the
        // final comparison fail.
        const std::map<std::string, std::string> before = FolderContents(folder.path);
        const ProgramRun run = RunProgram(c.path, c.arguments, folder.path);
        // Every case has at least one argument, so arguments[0] exists; the label reads like
        // "OstrelDecode -fr:0".
        const std::string label = std::string(c.program) + " " + c.arguments[0];
        EXPECT_EQ(run.exitStatus, 1) << label;
        std::string message = c.message;
        // Only the first "<folder>" is replaced, and 8 is its length; for the "-list" case the
        // expected text becomes "\"/abs/path/movie.sup\" is none", with the folder made absolute
        // and normalized as the program prints it.
        const std::size_t folderAt = message.find("<folder>");
        if (folderAt != std::string::npos) message.replace(folderAt, 8, fs::absolute(folder.path).lexically_normal().string());
        // The expected text is "<program>: <message>\n", for example "OstrelDecode: unknown option
        // \"-bogus\"\n".
        const std::string expected = std::string(c.program) + ": " + message + "\n";
        // Only the start of standard error is compared, so the message must be the first line
        // while usage text may follow it.
        EXPECT_EQ(run.standardError.substr(0, expected.size()), expected) << label;
        if (c.usageFollows) {
            // Usage is looked for anywhere in standard error, as "Usage:" followed by two spaces
            // and the program's name.
            EXPECT_NE(run.standardError.find("Usage:  " + std::string(c.program)), std::string::npos) << label;
        }
        // Nothing may be created, removed or rewritten, whether or not the run exited with 1.
        EXPECT_EQ(FolderContents(folder.path), before) << label;
    }
}

// Three of the programs, run bare, with "-help" or with "-version", must all exit 0 and print
// nothing on standard error; their standard output is not checked here.
TEST(Refusals, HelpAloneAndPlainRunStayQuietAndSucceed) {
    TempFolder folder;
    for (const char* path : {fixture::DecodeProgram, fixture::VobSubProgram, fixture::OcrProgram}) {
        // The empty argument list counts as a success, unlike the "-review" and "-bitmap" cases
        // above, where options given without a file are refused.
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-help"}, {"-version"}}) {
            const ProgramRun run = RunProgram(path, arguments, folder.path);
            EXPECT_EQ(run.exitStatus, 0) << path;
            EXPECT_EQ(run.standardError, "") << path;
        }
    }
}

}  // namespace
}  // namespace ostrel
