// SPDX-License-Identifier: GPL-3.0-or-later
// Every option in each program's table, -o: and -d: included, is named by
// the program's -help, by its manual page (doc/man/<program>.1), by the
// bash completion (doc/bash-completion/ostrel) and by the usage block of
// README.md; and -help lists no option the program does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "encoder/encoder_driver.h"
#include "frontend/output_names.h"
#include "ocr/ocr_driver.h"
#include "reader/reader_options.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "vobsub/vobsub_options.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

struct DocumentedProgram {
    const char* name;
    const char* path;
    std::vector<OptionSpec> (*options)();
};

const DocumentedProgram Programs[] = {
    {"OstrelEncode", fixture::EncodeProgram, EncoderOptions},
    {"OstrelDecode", fixture::DecodeProgram, ReaderOptions},
    {"OstrelHTML", fixture::HtmlProgram, ReaderOptions},
    {"OstrelVobSub", fixture::VobSubProgram, VobSubOptions},
    {"OstrelOCR", fixture::OcrProgram, ocr::OcrOptions},
};

// "-h" is the short form of "-help": the manual page names it beside
// "-help"; the help screen and the completion offer "-help" alone.
constexpr char ShortHelp[] = "h";

fs::path DocFolder() { return fs::path(fixture::TestSources).parent_path() / "doc"; }

// The program's options as the command line spells them: "-fr:" for one
// that takes a value, "-pal" for one that does not.
std::vector<std::string> Spellings(const DocumentedProgram& program) {
    std::vector<OptionSpec> table = program.options();
    for (const OptionSpec& output : OutputOptions()) table.push_back(output);
    std::vector<std::string> spellings;
    for (const OptionSpec& option : table) spellings.push_back(std::string("-") + option.name + (option.takesValue ? ":" : ""));
    return spellings;
}

// True when `text` holds `spelling` as an option of its own: not inside a
// longer word, and "-p" not as the start of "-pixel" or "-p:".
bool Names(const std::string& text, const std::string& spelling) {
    const std::string escaped = std::regex_replace(spelling, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    const std::string after = spelling.back() == ':' ? "" : "([^[:alnum:]:-]|$)";
    return std::regex_search(text, std::regex("(^|[^[:alnum:]-])" + escaped + after));
}

// The option column of the help screen: the first word of every line that
// begins with blanks and "-", up to its value's colon ("-fr:N" gives "-fr:").
std::set<std::string> HelpColumn(const std::string& help) {
    std::set<std::string> column;
    const std::regex line(R"((^|\n) +(-[[:alnum:]]+:?))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), line); it != std::sregex_iterator(); ++it)
        column.insert((*it)[2]);
    return column;
}

// The roff source with "\-" read as "-".
std::string ManPageText(const std::string& program) {
    const std::string source = ReadFileText(DocFolder() / "man" / (program + ".1"));
    return std::regex_replace(source, std::regex(R"(\\-)"), "-");
}

// What the completion offers after a lone "-" for the program.
std::string CompletedOptions(const std::string& program, const fs::path& folder) {
    const fs::path completion = DocFolder() / "bash-completion" / "ostrel";
    const ProgramRun run =
        RunProgram("bash", {"-c", "source \"$0\" && _ostrel_options \"$1\"", completion.string(), program}, folder);
    EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.standardError;
    return run.standardOutput;
}

TEST(OptionDocs, EveryOptionOfTheTableIsInHelpManualPageAndCompletion) {
    TempFolder folder;
    for (const DocumentedProgram& program : Programs) {
        SCOPED_TRACE(program.name);
        const ProgramRun help = RunProgram(program.path, {"-help"}, folder.path);
        ASSERT_EQ(help.exitStatus, 0);
        const std::set<std::string> column = HelpColumn(help.standardOutput);
        const std::string page = ManPageText(program.name);
        ASSERT_FALSE(page.empty());
        const std::string completed = CompletedOptions(program.name, folder.path);
        ASSERT_FALSE(completed.empty());

        const std::vector<std::string> spellings = Spellings(program);
        for (const std::string& spelling : spellings) {
            EXPECT_TRUE(Names(page, spelling)) << "the manual page does not name " << spelling;
            if (spelling == std::string("-") + ShortHelp) continue;
            EXPECT_TRUE(column.count(spelling)) << "-help does not list " << spelling;
            EXPECT_TRUE(Names(completed, spelling)) << "the completion does not offer " << spelling;
        }
        for (const std::string& listed : column) {
            EXPECT_NE(std::find(spellings.begin(), spellings.end(), listed), spellings.end())
                << "-help lists " << listed << ", which is not in the program's table";
        }
    }
}

// The usage block of the README's section of a program: the code block
// that begins "Usage:  <program>".
std::string ReadmeUsage(const std::string& program) {
    const std::string readme = ReadFileText(fs::path(fixture::TestSources).parent_path() / "README.md");
    const std::size_t start = readme.find("Usage:  " + program + " ");
    if (start == std::string::npos) return {};
    return readme.substr(start, readme.find("```", start) - start);
}

// The README's usage blocks name every option of the program's table, as
// the help does ("-h" is named by "-help").
TEST(OptionDocs, TheReadmesUsageNamesEveryOption) {
    for (const DocumentedProgram& program : Programs) {
        SCOPED_TRACE(program.name);
        const std::string usage = ReadmeUsage(program.name);
        ASSERT_FALSE(usage.empty()) << "README.md has no usage block";
        for (const std::string& spelling : Spellings(program)) {
            if (spelling == std::string("-") + ShortHelp) continue;
            EXPECT_TRUE(Names(usage, spelling)) << "README.md's usage does not name " << spelling;
        }
    }
}

// The matching itself: an option is not found inside a longer one.
TEST(OptionDocs, AnOptionIsNotFoundInsideALongerOne) {
    EXPECT_TRUE(Names("-p: -pixel", "-p:"));
    EXPECT_FALSE(Names("-pixel -palette:", "-p:"));
    EXPECT_FALSE(Names("-pal:", "-pal"));
    EXPECT_FALSE(Names("-palette -ntsc", "-pal"));
    EXPECT_TRUE(Names(".B -pal\n", "-pal"));
    EXPECT_TRUE(Names(".BR -help \", \" -h\n", "-h"));
    EXPECT_FALSE(Names("--help", "-help"));
}

}  // namespace
}  // namespace ostrel
