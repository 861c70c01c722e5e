// SPDX-License-Identifier: GPL-3.0-or-later
// Screen texts that the reading programs share.
#include "reader/program_texts.h"

namespace ostrel {

// ReaderBanner places this directly after the program's name line.
const char BannerNote[] = "Part of the Ostrel subtitle tools (see README.md).\n";

// The trailing empty line separates these lines from the release history that ReaderVersion
// appends.
const char ContactLines[] =
    "Home page (see README.md)\n"
    "Bug report send to the project's issue tracker (see README.md)\n"
    "\n";

namespace {

// The lines of the first release, then the options added since.
constexpr char UsageLines[] =
    "          where subtitle1.sup is VobEdit subtitle file\n"
    "          options\n"
    "                -help         display help\n"
    "                -bitmap       create bitmap file for every subtitle block\n"
    "                -fr:N         set up frame rate to  N fps (N=25, 29.97)\n"
    "                -pal          set up frame rate to 25 fps\n"
    "                -ntsc         set up frame rate to 29.97 fps\n"
    "                -version      display version info\n"
    "                -title:N      read title N of a disc (all: every title)\n"
    "                -list         list the titles and subtitle streams of a disc\n"
    "                -track:N      read track N of a video file (all: every track)\n"
    "                -o:NAME       name the output (with one input only)\n"
    "                -d:FOLDER     write the outputs into FOLDER\n"
    "                -r            walk folders given: films, discs, sup-files, indexes\n"
    "                -skip         leave alone an input whose outputs exist\n"
    "                -json         report in JSON Lines on standard output\n"
    "\n";

// The releases run newest first, and the text ends with an empty line that closes the version
// screen.
constexpr char ReleaseHistory[] =
    "2003-10-01      1.5 new build.\n"
    "2003-06-30      1.3 modified color setting.\n"
    "2003-05-20      1.2 corrected NTSC support.\n"
    "2003-05-05      1.1 new build.\n"
    "2003-04-27      1.0 main release.\n\n";

}  // namespace

// No line end is added after `nameLine`, so it must carry its own; otherwise BannerNote would
// continue the same line.
std::string ReaderBanner(const char* nameLine) {
    return std::string(nameLine) + BannerNote + "\n";
}

// As in ReaderBanner, `firstLine` is joined to UsageLines unchanged, so it must end with its own
// line end for the indented input line to start a new line.
std::string ReaderUsage(const char* firstLine) {
    return std::string(firstLine) + UsageLines;
}

// The contact lines come first, then the history.
std::string ReaderVersion() {
    return std::string(ContactLines) + ReleaseHistory;
}

}  // namespace ostrel
