// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML on a DVD-Video disc made by the real authoring tools: the page
// of each stream shows its language and the title's palette, and says of
// every block what the page of the VobSub written of the disc says (but for
// the page's title and the filepos, which counts in the VOBs).
#include <gtest/gtest.h>

#include <regex>

#include "support/dvd_fixture.h"
#include "support/program_run.h"
#include "support/test_paths.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

std::string WithoutNameAndFilePositions(const std::string& page) {
    std::string text = std::regex_replace(page, std::regex("<TITLE>[^<]*</TITLE>"), "<TITLE></TITLE>");
    return std::regex_replace(text, std::regex("filepos = [0-9A-F]+"), "filepos =");
}

TEST(HtmlDisc, PagesShowTheStreamsLanguageAndTheTitlesPalette) {
    ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log;
    TempFolder folder;
    const ProgramRun run = RunProgram(fixture::HtmlProgram, {SharedTestDisc().image.string()}, folder.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string english = ReadFileText(folder.path / "OSTREL_TEST.en.html");
    EXPECT_NE(english.find("<TITLE>disc.iso</TITLE>"), std::string::npos);
    EXPECT_NE(english.find("Language = en, stream 0\r\n"), std::string::npos);
    EXPECT_NE(english.find("<TD align=center>0<BR>ffffff</TD>"), std::string::npos);  // spumux's white text
    EXPECT_NE(ReadFileText(folder.path / "OSTREL_TEST.de.html").find("-- &ltshow&gt (forced), "), std::string::npos);

    TempFolder vobsub;
    ASSERT_EQ(RunProgram(fixture::VobSubProgram, {SharedTestDisc().image.string()}, vobsub.path).exitStatus, 0);
    ASSERT_EQ(RunProgram(fixture::HtmlProgram, {"OSTREL_TEST.idx"}, vobsub.path).exitStatus, 0);
    for (const char* page : {"OSTREL_TEST.en.html", "OSTREL_TEST.de.html"}) {
        SCOPED_TRACE(page);
        const std::string fromVobSub = ReadFileText(vobsub.path / page);
        EXPECT_FALSE(fromVobSub.empty());
        EXPECT_EQ(WithoutNameAndFilePositions(ReadFileText(folder.path / page)), WithoutNameAndFilePositions(fromVobSub));
    }
}

}  // namespace
}  // namespace ostrel
