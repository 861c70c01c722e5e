// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line driver running a program of recording handler and short
// screens over a temporary folder, and the option lookups.
#include "frontend/command_line.h"
#include "frontend/output_gate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/program_run.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Wraps entries that are already stripped of their marks in an OptionList, so the lookup tests
// need not go through argv parsing.
OptionList ListOf(std::vector<std::string> entries) {
    return OptionList{std::move(entries)};
}

// ---- option arguments and the option list ----

TEST(OptionArgumentTest, SortsArgumentsIntoOptionsPatternsAndIgnoredOnes) {
    struct Case {
        const char* argument;
        bool option;
        bool ignored;
    };
    const std::vector<Case> cases = {
        {"-bitmap", true, false},   {"--help", true, false},     {"---x", true, false},
        {"/bitmap", true, false},   {"/FR:29.97", true, false},  {"/tmp", false, false},
        {"/a/b.sup", false, false}, {"/*.sup", true, false},     {"a.sup", false, false},
        {"*.sup", false, false},    {"-", false, true},          {"/", false, true},
        {"--", false, true},        {"", false, true},
    };
    for (const Case& c : cases) {
        // The argument is streamed so that a failure names the case that broke.
        EXPECT_EQ(IsOptionArgument(c.argument), c.option) << c.argument;
        EXPECT_EQ(IsIgnoredArgument(c.argument), c.ignored) << c.argument;
    }
}

TEST(OptionListTest, KeepsOptionsInOrderWithoutTheirMark) {
    // "prog" stands in argv[0] and never becomes an entry. Entries keep the case they were written
    // in ("Fr:29.97"). "--help" loses both dashes, and the lone "-" and "/" are dropped. Nothing
    // after "--" is read as an option, so the duplicate "-Fr:29.97" never enters.
    std::vector<std::string> arguments = {"prog", "-Fr:29.97", "a.sup", "--help", "-", "/x",
                                          "/",    "--",        "-fr:1", "-Fr:29.97"};
    // BuildOptionList takes mutable char*, so these point into the strings' own buffers, and
    // arguments must outlive argv. The count is passed explicitly, so no trailing nullptr is added
    // here.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const OptionList options = BuildOptionList(static_cast<int>(argv.size()), argv.data());
    // A lone "--" ends the options: what follows it is a file.
    EXPECT_EQ(options.entries, (std::vector<std::string>{"Fr:29.97", "help", "x"}));
}

TEST(HasOptionTest, FindsAWholeEntryWithoutRegardToAsciiCase) {
    // Each spelling of the entry is crossed with each spelling of the name. The name's leading "-"
    // or "/" is stripped, and the rest must equal the whole entry under ASCII case folding.
    for (const char* entry : {"BITMAP", "bitmap", "Bitmap"}) {
        const OptionList options = ListOf({"fr:25", entry});
        for (const char* name : {"bitmap", "-bitmap", "/BITMAP", "BitMap"}) {
            EXPECT_EQ(HasOption(&options, name), 1) << entry << " / " << name;
        }
    }
}

TEST(HasOptionTest, RejectsPartialEntriesEmptyNamesAndNulls) {
    // "\xC4" and "\xE4" are bytes above ASCII. They get no case folding, so only the exact byte
    // finds that entry.
    const OptionList options = ListOf({"bitmapx", "fr:25", "\xC4", "nolog"});
    // Prefixes of an entry ("bitmap", "nolo", "fr", "fr:") miss. A lone mark or an empty name
    // leaves nothing to compare. "--nolog" misses too, which shows that only one leading mark is
    // stripped from the name.
    const std::vector<const char*> misses = {"bitmap", "fr", "fr:", "\xE4", "-", "/", "", "--nolog", "nolo"};
    for (const char* name : misses) EXPECT_EQ(HasOption(&options, name), 0) << name;
    EXPECT_EQ(HasOption(&options, "\xC4"), 1);
    // A null list, a null name and an empty list all answer 0 rather than failing.
    EXPECT_EQ(HasOption(nullptr, "nolog"), 0);
    EXPECT_EQ(HasOption(&options, nullptr), 0);
    const OptionList none;
    EXPECT_EQ(HasOption(&none, "nolog"), 0);
}

TEST(GetOptionValueTest, TakesTheRestOfTheFirstMatchingEntry) {
    struct Case {
        std::vector<std::string> entries;
        const char* prefix;
        const char* expected;
    };
    // The prefix, with its mark stripped and matched without regard to case, must start an entry.
    // The rest of that entry becomes the value in its own case ("MyProfile"). The first matching
    // entry wins ("25" over "30"). An empty rest still counts as a match. The prefix need not end
    // in ':', so "fr" on "frame" gives "ame".
    const std::vector<Case> cases = {
        {{"FR:29.97"}, "fr:", "29.97"},
        {{"bitmap", "fr:25", "fr:30"}, "-fr:", "25"},
        {{"fr:"}, "/fr:", ""},
        {{"p:MyProfile"}, "P:", "MyProfile"},
        {{"frame"}, "fr", "ame"},
    };
    for (const Case& c : cases) {
        const OptionList options = ListOf(c.entries);
        // Starting from "old" proves the value is overwritten, even with an empty string.
        std::string value = "old";
        EXPECT_EQ(GetOptionValue(&options, c.prefix, &value), 1) << c.prefix;
        EXPECT_EQ(value, c.expected) << c.prefix;
    }
}

TEST(GetOptionValueTest, LeavesTheValueUntouchedWhenNothingMatches) {
    const OptionList options = ListOf({"f", "bitmap"});
    std::string value = "old";
    // "f" is shorter than "fr:", and "bitmap" is shorter than "bitmapx". "-" and "" leave an empty
    // prefix, which matches nothing.
    for (const char* prefix : {"fr:", "-", "", "bitmapx"}) {
        EXPECT_EQ(GetOptionValue(&options, prefix, &value), 0) << prefix;
        EXPECT_EQ(value, "old");
    }
    // A null pointer in any of the three arguments gives 0.
    EXPECT_EQ(GetOptionValue(nullptr, "fr:", &value), 0);
    EXPECT_EQ(GetOptionValue(&options, nullptr, &value), 0);
    EXPECT_EQ(GetOptionValue(&options, "f", nullptr), 0);
}

// The size acts like a C buffer that keeps room for a terminator. The default evidently holds 255
// characters of the 300, size 4 keeps 3, and sizes 1 and 0 both give "" yet still report a match.
TEST(GetOptionValueTest, CutsTheValueToTheBufferSizeLessOne) {
    const std::string longValue(300, 'v');
    const OptionList options = ListOf({"p:" + longValue});
    std::string value;
    ASSERT_EQ(GetOptionValue(&options, "p:", &value), 1);
    EXPECT_EQ(value, std::string(255, 'v'));
    ASSERT_EQ(GetOptionValue(&options, "p:", &value, 4), 1);
    EXPECT_EQ(value, "vvv");
    ASSERT_EQ(GetOptionValue(&options, "p:", &value, 1), 1);
    EXPECT_EQ(value, "");
    ASSERT_EQ(GetOptionValue(&options, "p:", &value, 0), 1);
    EXPECT_EQ(value, "");
}

// ---- the driver end to end ----

// What the driver did during one run: the screens it printed and the files
// it handed to the recording handler.
struct RunLog {
    std::string screens;
    // The full path each handler call received, in call order.
    std::vector<std::string> fullPaths;
    std::vector<std::string> names;
    // The option entries each handler call saw.
    std::vector<std::vector<std::string>> handlerOptions;
    std::set<std::string> failingNames;  // the handler's outcome is Failed for these
    std::set<std::string> problemNames;  // and a Problem for these
    std::set<std::string> nothingNames;  // hold nothing to read (a film without picture subtitles)
    // When this is empty, the handler writes nothing.
    std::string makes;                   // a file the handler writes beside each input
};

// RecordFile has no context argument, so it reaches the current test's log through this pointer.
// SetUp sets it and TearDown clears it.
RunLog* activeLog = nullptr;

FileOutcome RecordFile(const OptionList& options, const char* fullPath, OutputGate* /*gate*/) {
    const std::string fileName = fs::path(fullPath).filename().string();
    // A file the run makes must not become one of its inputs.
    if (!activeLog->makes.empty()) fixture::WriteFileBytes(fs::path(fullPath).parent_path() / activeLog->makes, {0});
    activeLog->fullPaths.push_back(fullPath);
    activeLog->names.push_back(fileName);
    activeLog->handlerOptions.push_back(options.entries);
    FileOutcome outcome;
    // Two messages are noted: one naming the file and one plain. This lets tests check both the
    // order and the program-name prefix of each line.
    if (activeLog->problemNames.count(fileName) != 0) {
        NoteFileProblem(&outcome, "cannot write", fileName.c_str());
        NoteProblem(&outcome, "second problem");
    }
    // Failed is assigned after the problems, so a file in both sets ends as Failed.
    if (activeLog->failingNames.count(fileName) != 0) outcome.status = FileStatus::Failed;
    // The message carries its own quoting. The driver prints it with the program prefix and keeps
    // status 0.
    if (activeLog->nothingNames.count(fileName) != 0) NoteNothingToRead(&outcome, "\"" + fileName + "\": no picture subtitles");
    return outcome;
}

// A folder with a.sup, b.sup, a subfolder c.sup and a subfolder pair holding
// x1.sup, x2.sup, y1.sup and y2.sup; the run starts in that folder.
class DriverTest : public testing::Test {
protected:
    void SetUp() override {
        // Each file is one zero byte; only the names matter.
        fixture::WriteFileBytes(folder.path / "a.sup", {0});
        fixture::WriteFileBytes(folder.path / "b.sup", {0});
        // A folder named like a subtitle file, so the tests can see how patterns and explicit
        // names treat folders.
        fs::create_directory(folder.path / "c.sup");
        fs::create_directory(folder.path / "pair");
        for (const char* name : {"x1.sup", "x2.sup", "y1.sup", "y2.sup"}) {
            fixture::WriteFileBytes(folder.path / "pair" / name, {0});
        }
        // The current folder belongs to the whole process. It is saved here and restored in
        // TearDown, so relative patterns resolve inside the temporary folder and later tests are
        // unaffected.
        previousFolder = fs::current_path();
        fs::current_path(folder.path);
        activeLog = &log;
    }

    void TearDown() override {
        fs::current_path(previousFolder);
        activeLog = nullptr;
    }

    // Runs the driver with argv[0] = "/usr/bin/OstrelDecode"; keeps the
    // screens and standard error.
    int Run(std::vector<std::string> arguments, const char* programName = nullptr) {
        // Messages are prefixed with the last part of this path, "OstrelDecode", unless
        // programName is given (see the "OstrelHTML" run).
        arguments.insert(arguments.begin(), "/usr/bin/OstrelDecode");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        // The array ends in nullptr like a real main argv, but the count passed excludes it.
        argv.push_back(nullptr);
        Program program;
        program.name = programName;
        program.banner = "banner\n";
        program.usage = "usage\n";
        program.help = "help\n";
        program.version = "version\n";
        program.fileHandler = RecordFile;
        // The option table is copied from the fixture, so a test must set options before calling
        // Run.
        program.options = options;
        // Screens go to standard output and problems to standard error, so each stream is captured
        // separately.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = RunCommandLine(static_cast<int>(arguments.size()), argv.data(), program);
        log.screens = testing::internal::GetCapturedStdout();
        standardError = testing::internal::GetCapturedStderr();
        return result;
    }

    std::string PathOf(const std::string& relative) const {
        // The driver hands the handler absolute, normalized paths, so expectations are normalized
        // the same way.
        return (folder.path / relative).lexically_normal().string();
    }

    fixture::TempFolder folder;
    fs::path previousFolder;
    RunLog log;
    std::vector<OptionSpec> options;  // the program's table; empty: options are not checked
    std::string standardError;
};

TEST_F(DriverTest, NoArgumentsPrintBannerAndUsageOnly) {
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(log.screens, "banner\nusage\n");
    EXPECT_TRUE(log.names.empty());
}

TEST_F(DriverTest, OptionsChooseTheScreensAndNoHandlerRuns) {
    // Whatever the order or repetition of the options, screens come out as banner, then usage with
    // help, then version, each at most once. "-h" and "/H" act as help, and version alone shows no
    // usage.
    const struct {
        std::vector<std::string> options;
        const char* screens;
    } cases[] = {
        {{"-help"}, "banner\nusage\nhelp\n"},
        {{"--help"}, "banner\nusage\nhelp\n"},
        {{"/H"}, "banner\nusage\nhelp\n"},
        {{"-version"}, "banner\nversion\n"},
        {{"-version", "-help"}, "banner\nusage\nhelp\nversion\n"},
        {{"-help", "-h", "-version", "/VERSION"}, "banner\nusage\nhelp\nversion\n"},
    };
    for (const auto& c : cases) {
        // Run refreshes only screens, so the log is reset for each case.
        log = RunLog{};
        EXPECT_EQ(Run(c.options), 0) << c.options[0];
        EXPECT_EQ(log.screens, c.screens) << c.options[0];
        EXPECT_TRUE(log.names.empty());
        EXPECT_EQ(standardError, "");
    }
}

TEST_F(DriverTest, PatternCallsTheHandlerForEveryFileSkippingFolders) {
    // The folder c.sup matches the pattern but is passed over without a message.
    EXPECT_EQ(Run({"*.sup"}), 0);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a.sup", "b.sup"}));
    EXPECT_EQ(log.fullPaths, (std::vector<std::string>{PathOf("a.sup"), PathOf("b.sup")}));
    EXPECT_EQ(log.screens, "banner\n");
    EXPECT_EQ(standardError, "");
}

TEST_F(DriverTest, PatternsMatchWithoutRegardToCase) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"A.SUP", {"a.sup"}},
        {"*.SuP", {"a.sup", "b.sup"}},
        {"?.sup", {"a.sup", "b.sup"}},
        {"pair/?1.SUP", {"x1.sup", "y1.sup"}},
        {"PAIR/x1.sup", {}},
    };
    for (const auto& [pattern, expected] : cases) {
        log = RunLog{};
        Run({pattern});
        EXPECT_EQ(log.names, expected) << pattern;
    }
}

TEST_F(DriverTest, AbsolutePathsAreFilePatternsNotOptions) {
    const std::string absolutePattern = folder.path.string() + "/pair/y*.sup";
    const std::string absoluteFile = folder.path.string() + "/b.sup";
    // Both arguments start with "/" but contain further slashes, so they are inputs. The handler
    // gets no options, and files come in argument order.
    EXPECT_EQ(Run({absolutePattern, absoluteFile}), 0);
    EXPECT_TRUE(log.handlerOptions.at(0).empty());
    EXPECT_EQ(log.fullPaths, (std::vector<std::string>{PathOf("pair/y1.sup"), PathOf("pair/y2.sup"), PathOf("b.sup")}));
}

TEST_F(DriverTest, HelpTogetherWithFilesShowsHelpThenProcessesTheFiles) {
    // Help is shown and the file is still handled. "help" stays among the entries the handler
    // sees.
    EXPECT_EQ(Run({"a.sup", "--help", "-fr:25"}), 0);
    EXPECT_EQ(log.screens, "banner\nusage\nhelp\n");
    EXPECT_EQ(log.names, std::vector<std::string>{"a.sup"});
    EXPECT_EQ(log.handlerOptions.at(0), (std::vector<std::string>{"help", "fr:25"}));
}

TEST_F(DriverTest, LoneMarksAreIgnored) {
    // Lone marks are dropped wherever they stand. A trailing "--" has nothing left to end.
    EXPECT_EQ(Run({"-", "b.sup", "/", "--"}), 0);
    EXPECT_TRUE(log.handlerOptions.at(0).empty());
    EXPECT_EQ(log.names, std::vector<std::string>{"b.sup"});
    EXPECT_EQ(standardError, "");
}

TEST_F(DriverTest, FailedStopsOnlyItsOwnPatternAndAnyOutcomeNotOkGivesStatusOne) {
    const struct {
        std::set<std::string> failing;
        std::set<std::string> problems;
        std::vector<std::string> names;
        int status;
    } cases[] = {
        {{}, {}, {"x1.sup", "x2.sup", "y1.sup", "y2.sup"}, 0},
        {{"x1.sup"}, {}, {"x1.sup", "y1.sup", "y2.sup"}, 1},
        {{"y2.sup"}, {}, {"x1.sup", "x2.sup", "y1.sup", "y2.sup"}, 1},
        {{}, {"x1.sup"}, {"x1.sup", "x2.sup", "y1.sup", "y2.sup"}, 1},
        {{"x2.sup"}, {"x1.sup"}, {"x1.sup", "x2.sup", "y1.sup", "y2.sup"}, 1},
    };
    for (const auto& c : cases) {
        log = RunLog{};
        log.failingNames = c.failing;
        log.problemNames = c.problems;
        EXPECT_EQ(Run({"pair/x*.sup", "pair/y*.sup"}), c.status);
        EXPECT_EQ(log.names, c.names);
    }
}

TEST_F(DriverTest, TheMatchesAFailedFileSkipsAreNamed) {
    log.failingNames = {"x1.sup"};
    EXPECT_EQ(Run({"pair/x*.sup"}), 1);
    // One such line is printed for each skipped match. The second run, whose failing file is last,
    // prints none.
    EXPECT_EQ(standardError,
              "OstrelDecode: skipped \"x2.sup\" (the pattern stops at the first file that fails)\n");
    log = RunLog{};
    log.failingNames = {"y2.sup"};
    EXPECT_EQ(Run({"pair/y*.sup"}), 1);
    EXPECT_EQ(standardError, "");
}

TEST_F(DriverTest, ProblemsArePrintedWithTheProgramNameInTheirOrder) {
    log.problemNames = {"a.sup", "b.sup"};
    EXPECT_EQ(Run({"*.sup"}), 1);
    EXPECT_EQ(standardError,
              "OstrelDecode: cannot write \"a.sup\"\nOstrelDecode: second problem\n"
              "OstrelDecode: cannot write \"b.sup\"\nOstrelDecode: second problem\n");

    // Every pattern is expanded before the first input is handled.
    EXPECT_EQ(Run({"a.sup", "none.sup"}, "OstrelHTML"), 1);
    EXPECT_EQ(standardError,
              "OstrelHTML: \"none.sup\" not found\n"
              "OstrelHTML: cannot write \"a.sup\"\nOstrelHTML: second problem\n");
}

TEST_F(DriverTest, APatternNeverMatchesWhatTheRunWrote) {
    log.makes = "made.sup";
    // made.sup appears only while a.sup is handled, after "m*.sup" was already expanded, so the
    // pattern finds nothing.
    EXPECT_EQ(Run({"a.sup", "m*.sup"}), 1);
    EXPECT_EQ(log.names, std::vector<std::string>{"a.sup"});
    EXPECT_EQ(standardError, "OstrelDecode: no file matches \"m*.sup\"\n");
    EXPECT_TRUE(fs::exists(folder.path / "made.sup"));
}

// "--" ends the options; a missing file is "not found" whatever its first
// character, and "/name" is an option only when the program knows it.
TEST_F(DriverTest, DoubleDashEndsTheOptionsAndMissingFilesAreNotFound) {
    fixture::WriteFileBytes(folder.path / "-x.sup", {0});
    // After "--", "-x.sup" is a file, even though it starts with a mark.
    EXPECT_EQ(Run({"-fr:25", "--", "-x.sup"}), 0);
    EXPECT_EQ(log.names, std::vector<std::string>{"-x.sup"});
    EXPECT_EQ(log.handlerOptions.at(0), std::vector<std::string>{"fr:25"});

    log = RunLog{};
    // With a table that knows "fr", "/fr:25" is an option. The unknown "/missing.sup" is taken as
    // a file and reported as not found.
    options = {{"fr", true, nullptr}};
    EXPECT_EQ(Run({"/missing.sup", "/fr:25"}), 1);
    EXPECT_TRUE(log.names.empty());
    EXPECT_EQ(standardError, "OstrelDecode: \"/missing.sup\" not found\n");
}

TEST_F(DriverTest, PatternWithoutFilesWarnsGivesStatusOneAndTheOthersGoOn) {
    // Naming a folder explicitly draws a message, unlike a pattern match. Neither the empty
    // pattern nor the folder stops the remaining inputs.
    EXPECT_EQ(Run({"a.sup", "none*.sup", "c.sup", "b.sup"}), 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a.sup", "b.sup"}));
    EXPECT_EQ(standardError,
              "OstrelDecode: no file matches \"none*.sup\"\n"
              "OstrelDecode: \"c.sup\" is a folder, not a subtitle file\n");
}

// An input that holds nothing to read is noted, and is no failure.
TEST_F(DriverTest, AnInputWithNothingToReadIsNotedWithStatusZero) {
    log.nothingNames = {"a.sup"};
    EXPECT_EQ(Run({"*.sup"}), 0);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a.sup", "b.sup"}));
    EXPECT_EQ(standardError, "OstrelDecode: \"a.sup\": no picture subtitles\n");
}

// A library run (-r) walks the folders named, in byte order of the paths,
// and goes on after a file that fails, where a pattern stops.
TEST_F(DriverTest, ALibraryRunWalksFoldersAndGoesOnAfterAFailure) {
    // LibraryOptions supplies the table that accepts -r. a.sup comes first because its path sorts
    // before the pair folder's paths, not because of the argument order.
    options = LibraryOptions();
    log.failingNames = {"x1.sup"};
    EXPECT_EQ(Run({"-r", "pair", "a.sup"}), 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a.sup", "x1.sup", "x2.sup", "y1.sup", "y2.sup"}));
    EXPECT_EQ(standardError.find("skipped"), std::string::npos) << standardError;
    log = RunLog{};
    log.failingNames = {"x1.sup"};
    // The same failure under a plain pattern stops at x1.
    EXPECT_EQ(Run({"pair/*.sup"}), 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"x1.sup"}));
}

TEST_F(DriverTest, OptionsWithoutAFileAreAProblem) {
    // No table is set, so "-force" is not checked. A trailing lone "-" adds no input either way.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-force"}, {"-force", "-"}}) {
        EXPECT_EQ(Run(arguments), 1);
        EXPECT_EQ(log.screens, "banner\n");
        EXPECT_EQ(standardError, "OstrelDecode: no input file given\n");
        EXPECT_TRUE(log.names.empty());
    }
}

// An empty string accepts the value; any other text is the reason it is refused.
std::string RefuseOdd(const std::string& value) {
    return value.size() % 2 == 0 ? std::string() : "odd length";
}

TEST(OptionArgumentProblem, KnownNamesAndCheckedValues) {
    // Each entry gives a name, whether the option takes a ":" value, and an optional value
    // checker.
    const std::vector<OptionSpec> table = {{"help", false, nullptr}, {"fr", true, RefuseOdd}, {"x", true, nullptr}};
    // A value option needs its ':' ("-fr" is unknown) and a plain option must not have one
    // ("-help:"). The empty value of "-fr:" has even length, so it passes. With no checker, "x"
    // accepts anything. Messages quote the argument as written.
    const struct {
        const char* argument;
        const char* problem;
    } cases[] = {
        {"-help", ""},
        {"--HELP", ""},
        {"/Help", ""},
        {"-fr:25", ""},
        {"-FR:ab", ""},
        {"-x:", ""},
        {"-x:anything", ""},
        {"-helpx", "unknown option \"-helpx\""},
        {"-h", "unknown option \"-h\""},
        {"-fr", "unknown option \"-fr\""},
        {"-frx:25", "unknown option \"-frx:25\""},
        {"-fr:abc", "bad value in \"-fr:abc\": odd length"},
        {"-fr:", ""},
        {"-help:", "unknown option \"-help:\""},
    };
    for (const auto& c : cases) EXPECT_EQ(OptionArgumentProblem(c.argument, table), c.problem) << c.argument;
}

TEST(FileOutcomeTest, ProblemsRaiseTheStatusToProblemButNeverLowerIt) {
    FileOutcome outcome;
    NoteFileProblem(&outcome, "cannot open", "/a/b c.sup");
    EXPECT_EQ(outcome.status, FileStatus::Problem);
    // NoteProblem adds its message but leaves a higher status, Failed, in place.
    outcome.status = FileStatus::Failed;
    NoteProblem(&outcome, "more");
    EXPECT_EQ(outcome.status, FileStatus::Failed);
    EXPECT_EQ(outcome.problems, (std::vector<std::string>{"cannot open \"/a/b c.sup\"", "more"}));
    // A null outcome must simply be ignored.
    NoteProblem(nullptr, "ignored");
}

TEST_F(DriverTest, LongPathsHaveNoLimit) {
    fs::path deep = folder.path;
    // Twelve folders of 100 characters each, using letters from 'd' to 'm', put the pattern well
    // beyond 1040 characters.
    for (int level = 0; level < 12; ++level) deep /= std::string(100, static_cast<char>('d' + level % 10));
    fs::create_directories(deep);
    fixture::WriteFileBytes(deep / "long.sup", {0});
    const std::string pattern = deep.string() + "/*.sup";
    ASSERT_GT(pattern.size(), 1040u);
    EXPECT_EQ(Run({pattern}), 0);
    // The path is compared as built, because deep already starts from the temporary folder.
    EXPECT_EQ(log.fullPaths, std::vector<std::string>{(deep / "long.sup").string()});
}

}  // namespace
}  // namespace ostrel
