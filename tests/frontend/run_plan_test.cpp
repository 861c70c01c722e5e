// SPDX-License-Identifier: GPL-3.0-or-later
// The run plan through the real programs, one row a case a user met: what
// a run writes over, what it keeps, what it refuses and says, and what an
// interrupted run leaves (real signals, and a real file size limit).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/pgs_fixture.h"
#include "support/program_run.h"
#include "support/sup_fixture.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// The programs the run-plan cases can run; OstrelOCR is not among them.
enum class Tool { Encode, Decode, Html, VobSub };

const char* ProgramOf(Tool tool) {
    switch (tool) {
    case Tool::Encode: return EncodeProgram;
    case Tool::Decode: return DecodeProgram;
    case Tool::Html: return HtmlProgram;
    case Tool::VobSub: return VobSubProgram;
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Copies the characters byte for byte with no line-end conversion, so "\r\n" in a source text
// reaches the file as written.
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A DVD stream of `count` subtitles of a 720x100 picture, one every 4 s.
Bytes DvdStream(int count) {
    std::vector<FixtureBlock> blocks;
    // Time stamps count at 90 kHz: subtitle i starts at 90000 + 360000*i, so i = 0 is at 1 s and i
    // = 2 is at 810000, 9 s. The cast makes the product unsigned; 400 subtitles reach 399*360000 =
    // 143640000, well inside 32 bits.
    for (int i = 0; i < count; ++i)
        blocks.push_back(ShowHideBlock(90000 + 360000 * static_cast<std::uint32_t>(i), 0x3210, 0xFFF0, 0, 719, 0, 99, 176));
    return BuildSup(blocks);
}

// A PGS stream that shows one framed object for a second.
Bytes PgsStream() {
    PgsFixtureSet show;
    // The set shows at 90000 (1 s) and ClearingSet(180000) removes it at 2 s, which gives the
    // second on screen.
    show.pts = 90000;
    show.composition.width = 1920;
    show.composition.height = 1080;
    show.composition.frameRate = 0x10;
    show.composition.state = PgsEpochStart;
    show.composition.objects = {Placed(0, 100, 900)};
    // The window has the object's size, 40x10, and its place (100, 900), so the one object fills
    // it.
    show.windows = {PgsWindow{0, 100, 900, 40, 10}};
    show.palette = {GreyEntry(0, 0, 0), GreyEntry(1, 255, 255), GreyEntry(2, 0, 255)};
    show.objects = {PgsFixtureObject{0, 40, 10, FramedPixels(40, 10, 1, 2), 1}};
    return BuildPgs({show, ClearingSet(180000)});
}

// The VobSub (index and packs) of a two-subtitle stream, made by OstrelVobSub.
const std::pair<Bytes, Bytes>& VobSubFiles() {
    // The lambda runs once, on the first call; its temporary folder is removed when it returns,
    // but the two files' bytes have already been copied into the pair.
    static const std::pair<Bytes, Bytes> files = [] {
        TempFolder folder;
        WriteFileBytes(folder.path / "v.sup", DvdStream(2));
        const ProgramRun made = RunProgram(VobSubProgram, {"v.sup"}, folder.path);
        // A failed run is reported but does not stop the lambda: the reads below still run and the
        // pair holds whatever they return.
        EXPECT_EQ(made.exitStatus, 0) << made.standardError;
        // OstrelVobSub names both outputs after the input, so "v.sup" gives "v.idx" and "v.sub".
        return std::make_pair(ReadFileBytes(folder.path / "v.idx"), ReadFileBytes(folder.path / "v.sub"));
    }();
    return files;
}

// Every entry of the folder, hidden ones included, with its bytes.
std::map<std::string, Bytes> FolderContents(const fs::path& folder) {
    // Unlike the snapshot in the refusal tests, this one is not recursive and is keyed by file
    // name alone.
    std::map<std::string, Bytes> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = entry.is_regular_file() ? ReadFileBytes(entry.path()) : Bytes{};
    return contents;
}

// One program run of a case: which program, its arguments, the exit status it must return and a
// line its standard error must contain.
struct Step {
    Tool tool;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // a line of standard error, "@" standing for the folder; empty: none expected
};

// One case: a description used as the trace, the files seeded into the folder, the runs in order,
// and the names the runs must write.
struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<Step> steps;
    std::vector<std::string> made;    // files the steps write (the rest of the folder is the files, unchanged)
};

// Every "@" becomes the folder's path, so "\"@/movie.sup\"" turns into "\"/tmp/x/movie.sup\"" when
// the folder is "/tmp/x".
std::string InFolder(std::string text, const fs::path& folder) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, folder.string());
    return text;
}

TEST(RunPlan, EachCaseKeepsWhatItMustAndSaysWhy) {
    const Bytes pgs = PgsStream();
    const Bytes dvd = DvdStream(2);
    const Bytes handBitmap = {'B', 'M', 'h', 'a', 'n', 'd'};
    // The VobSub pair was made once by OstrelVobSub and is shared by every case that needs an
    // index and packs.
    const auto& [index, packs] = VobSubFiles();
    // In the first case, Decode writes movie.txt and a bitmap from the PGS stream; Encode then
    // would name its output movie.sup, but that file holds PGS, so it writes movie.01.sup and its
    // log instead.
    const std::vector<Case> cases = {
        {"a PGS stream is never replaced by the DVD stream encoded from its text",
         {{"movie.sup", pgs}},
         {{Tool::Decode, {"-bitmap", "movie.sup"}, 0, ""},
          {Tool::Encode, {"movie.txt"}, 0,
           "OstrelEncode: \"@/movie.sup\" is kept (it holds a PGS stream): the output is \"@/movie.01.sup\""}},
         {"movie.txt", "movie_000001.bmp", "movie.01.sup", "movie.01.log"}},
        {"an output that is another input of the run is refused",
         {{"movie.sup", pgs}, {"movie.idx", index}, {"movie.sub", packs}},
         {{Tool::VobSub, {"movie.idx", "movie.sup"}, 1,
           "OstrelVobSub: \"@/movie.sup\" is an input of this run: it is not written over"},
          {Tool::VobSub, {"movie.sup", "movie.idx"}, 1,
           "OstrelVobSub: \"@/movie.idx\" is an input of this run: it is not written over"}},
         {}},
        {"a pattern never picks up what the run wrote",
         {{"a.sup", dvd}},
         {{Tool::VobSub, {"a.sup", "*.idx"}, 1, "OstrelVobSub: no file matches \"*.idx\""}},
         {"a.idx", "a.sub"}},
        {"a source of comments alone leaves the older stream",
         {{"c.txt", TextBytes("; nothing yet\r\nFrameRate=25\r\n")}, {"c.sup", dvd}},
         {{Tool::Encode, {"c.txt"}, 1, "OstrelEncode: \"@/c.txt\" holds no subtitles: nothing written"}},
         {}},
        {"a page's pictures leave the decoder's bitmaps alone",
         {{"movie.sup", dvd}, {"movie_000001.bmp", handBitmap}},
         {{Tool::Html, {"-bitmap", "movie.sup"}, 0, ""}},
         {"movie.html", "movie_page_000001.bmp", "movie_page_000002.bmp"}},
        {"-o: with the extension of the program's other output is refused",
         {{"movie.sup", dvd}, {"movie.txt", TextBytes("{1}{2}{x.bmp}\r\n")}},
         {{Tool::VobSub, {"-o:a.sub", "movie.sup"}, 1,
           "OstrelVobSub: -o:a.sub has the extension of another output (.sub): name the .idx output instead"},
          {Tool::Encode, {"-o:x.log", "movie.txt"}, 1,
           "OstrelEncode: -o:x.log has the extension of another output (.log): name the .sup output instead"}},
         {}},
        {"two inputs that map to one output",
         {{"a.sup", dvd}, {"a.idx", index}, {"a.sub", packs}},
         {{Tool::Html, {"a.sup", "a.idx"}, 0,
           "OstrelHTML: \"@/a.html\" is another output of this run: the output is \"@/a.01.html\""}},
         {"a.html", "a.01.html"}},
        {"an option that does not apply is noted",
         {{"movie.sup", dvd}},
         {{Tool::Decode, {"-title:2", "movie.sup"}, 0,
           "OstrelDecode: -title:2 does not apply to \"@/movie.sup\", which is no DVD-Video disc: ignored"}},
         {"movie.txt"}},
        {"a missing file is not found, whatever it begins with",
         {},
         {{Tool::Decode, {"/missing.sup"}, 1, "OstrelDecode: \"/missing.sup\" not found"},
          {Tool::Decode, {"--", "-missing.sup"}, 1, "OstrelDecode: \"-missing.sup\" not found"}},
         {}},
        {"the kept file is the one named: the .sub of a pair",
         {{"movie.sup", dvd}, {"movie.sub", TextBytes("{1}{25}frame-numbered text\r\n")}},
         {{Tool::VobSub, {"movie.sup"}, 0,
           "OstrelVobSub: \"@/movie.sub\" is kept (it holds text, a frame-numbered subtitle file): the output is "
           "\"@/movie.01.idx\""}},
         {"movie.01.idx", "movie.01.sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The expected map starts as exactly the seeded files; the runs' own outputs are accounted
        // for separately through `made`.
        std::map<std::string, Bytes> expected;
        for (const auto& [name, bytes] : c.files) {
            WriteFileBytes(folder.path / name, bytes);
            expected[name] = bytes;
        }
        // Steps share one folder and run in order, so a later step reads what an earlier one
        // wrote.
        for (const Step& step : c.steps) {
            const ProgramRun run = RunProgram(ProgramOf(step.tool), step.arguments, folder.path);
            EXPECT_EQ(run.exitStatus, step.status) << run.standardError;
            // An empty message skips the check of standard error; otherwise the line, ending in
            // "\n", may appear anywhere in it.
            if (!step.message.empty()) {
                EXPECT_NE(run.standardError.find(InFolder(step.message, folder.path) + "\n"), std::string::npos)
                    << run.standardError;
            }
        }
        std::map<std::string, Bytes> found = FolderContents(folder.path);
        // Each expected output must exist and is then removed from the found map, so what remains
        // is compared with the seeded files alone.
        for (const std::string& name : c.made) {
            EXPECT_EQ(found.count(name), 1u) << name << " is written";
            found.erase(name);
        }
        // An extra file, a missing seed or a changed byte in any seed fails here; for the pattern
        // case the seeded a.sup must come through unchanged beside a.idx and a.sub.
        EXPECT_EQ(found, expected) << "every other file is left as it was, and nothing else is left";
    }
}

// Runs `program` in `folder` and, once it has started writing an output
// there (a descriptor of its names a file of the folder), stops it, sends
// `signal` and lets it go on. The wait status.
int RunAndInterrupt(const char* program, const std::vector<std::string>& arguments, const fs::path& folder,
                    int signal) {
    const pid_t child = fork();
    if (child == 0) {
        // Exit status 127 marks a child that never got to run the program: the chdir, a
        // redirection or the execv failed.
        if (chdir(folder.c_str()) != 0) _exit(127);
        // Both output streams go to /dev/null, so the parent never has to read a pipe while it
        // polls.
        if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The strings live in `words` until execv, so the pointers stay valid; the list ends with
        // the null pointer execv requires.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    // The parent watches the child's open descriptors through /proc, which exists on Linux.
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    // At most 20000 polls 200 µs apart, about 4 s of sleeping; if no output is seen by then, the
    // signal is sent anyway.
    for (int tries = 0; tries < 20000; ++tries) {
        bool writing = false;
        std::error_code error;
        // The error_code overloads let the walk end quietly if the child exits or closes a
        // descriptor between listing and reading it.
        for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, error)) {
            const std::string target = fs::read_symlink(entry.path(), error).string();
            // A descriptor counts as writing when its target lies in the folder and its name has
            // no ".sup", which leaves out the open input; an output or a temporary file matches.
            if (target.rfind(folder.string() + "/", 0) == 0 && target.find(".sup") == std::string::npos) writing = true;
        }
        if (writing) break;
        usleep(200);
    }
    // The child is stopped while the signal is made pending and only then continued, so it handles
    // the signal as it resumes.
    kill(child, SIGSTOP);
    kill(child, signal);
    kill(child, SIGCONT);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// An interrupted run leaves the folder as it was: no output of the input it
// was working on, and no temporary file.
TEST(RunPlan, AnInterruptedRunLeavesNothingBehind) {
    // With 400 subtitles the run has many outputs to write, so it can be caught in the middle.
    const Bytes stream = DvdStream(400);
    // SIGXFSZ is sent here as a plain signal; the next test makes the kernel raise it through a
    // real limit.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        WriteFileBytes(folder.path / "movie.sup", stream);
        const int status = RunAndInterrupt(DecodeProgram, {"-bitmap", "movie.sup"}, folder.path, signal);
        // The wait status must show death by the very signal sent, not a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // Only the input is left, byte for byte; no bitmap, text or temporary file remains.
        EXPECT_EQ(FolderContents(folder.path), (std::map<std::string, Bytes>{{"movie.sup", stream}}));
    }
}

// A file size limit (its signal taking its default action) ends the run
// half-way through an output: nothing of the input's outputs is left.
TEST(RunPlan, AFileSizeLimitLeavesNothingBehind) {
    TempFolder folder;
    const Bytes stream = DvdStream(40);
    WriteFileBytes(folder.path / "movie.sup", stream);
    const pid_t child = fork();
    if (child == 0) {
        // Dispositions set to the default survive the exec, so once the limit is passed the
        // process dies instead of seeing a failed write.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        // Only the soft limit is lowered; the hard limit read here is kept.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 50000;  // a bitmap passes it
        setrlimit(RLIMIT_FSIZE, &limit);
        if (chdir(folder.path.c_str()) != 0) _exit(127);
        if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        // The child is replaced by OstrelHTML in the folder, inheriting the lowered limit and the
        // default SIGXFSZ action.
        execl(HtmlProgram, HtmlProgram, "-bitmap", "movie.sup", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The run must have been killed by SIGXFSZ, so the page or a bitmap was cut off mid-write, yet
    // only the input may remain.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(FolderContents(folder.path), (std::map<std::string, Bytes>{{"movie.sup", stream}}));
}

}  // namespace
}  // namespace ostrel
