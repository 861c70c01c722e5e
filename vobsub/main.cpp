// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelVobSub: the suite's driver with the converter's screens and its file
// handler.
#include "frontend/command_line.h"
#include "reader/disc_input.h"
#include "reader/program_texts.h"
#include "vobsub/vobsub_convert.h"
#include "vobsub/vobsub_options.h"
#include "ostrel_version.h"

namespace {

// The options named here beyond VobSubOptions' own list (-lang, -palette, -size, -sup, -help,
// -version) must be accepted by the disc and library options it appends.
constexpr char Usage[] =
    "Usage:  OstrelVobSub  [-options] subtitle1.sup|subtitle1.idx [subtitle2 ...]\n\n"
    "          where subtitle1.sup is VobEdit subtitle file,\n"
    "          subtitle1.idx is VobSub index (with subtitle1.sub beside it)\n"
    "          options\n"
    "                -help         display help\n"
    "                -lang:xx      language id of the index (default en)\n"
    "                -palette:P    16 colours RRGGBB,RRGGBB,... or a file holding them\n"
    "                -size:WxH     frame size of the index (default 720x576)\n"
    "                -sup          PGS sup-file to DVD sup-file, not to VobSub\n"
    "                -title:N      read title N of a disc (all: every title)\n"
    "                -list         list the titles and subtitle streams of a disc\n"
    "                -track:N      read track N of a video file (all: every track)\n"
    "                -o:NAME       name the output (with one input only)\n"
    "                -d:FOLDER     write the outputs into FOLDER\n"
    "                -r            walk folders given: films, discs, sup-files, indexes\n"
    "                -skip         leave alone an input whose outputs exist\n"
    "                -json         report in JSON Lines on standard output\n"
    "                -version      display version info\n"
    "\n";

// The default colours it describes match DefaultVobSubPalette, whose four-entry groups repeat
// black, black, grey and white.
constexpr char Help[] =
    "DVD subtitle VobSub converter writes subtitle1.idx and subtitle1.sub\n"
    "(VobSub, as video muxers and players read it) from subtitle sup-file,\n"
    "and subtitle1.sup from VobSub: one sup-file per stream of the index,\n"
    "named subtitle1.en.sup, subtitle1.de.sup ... when there are several.\n"
    "Every subtitle block passes through unchanged.\n"
    "\n"
    "A sup-file has no palette: without -palette the index gets one that\n"
    "shows the encoder's default colours (palette 3210, alpha FFF0) as white\n"
    "text with black contour. Converting VobSub prints the options that give\n"
    "its palette, language and size back.\n"
    "\n"
    "A PGS sup-file (Blu-ray subtitles, beginning with PG) is converted to\n"
    "DVD sub-pictures: scaled to the frame of -size, reduced to four colours,\n"
    "under a palette chosen for the stream unless -palette gives one. With\n"
    "-sup it gives subtitle1.dvd.sup instead of VobSub.\n\n";

}  // namespace

int main(int argc, char** argv) {
    // ConvertVobSub handles each input. outputExtensions covers everything it writes: ".idx" with
    // its ".sub" companion, ".sup", and ".dvd.sup", which also ends in ".sup". The ".sub" is
    // absent from mainExtensions because it is written only as the index's companion.
    const ostrel::Program program{
        .name = "OstrelVobSub",
        .banner = ostrel::ReaderBanner("OstrelVobSub version " OSTREL_VERSION " (2003-10-01) - DVD subtitle VobSub converter.\n"),
        .usage = Usage,
        .help = Help,
        .version = ostrel::ReaderVersion(),
        .fileHandler = ostrel::ConvertVobSub,
        .options = ostrel::VobSubOptions(),
        .readsFolder = ostrel::IsDiscFolder,
        .outputExtensions = {".idx", ".sub", ".sup"},
        .mainExtensions = {".idx", ".sup"},
    };
    // RunCommandLine's result is the process exit status.
    return ostrel::RunCommandLine(argc, argv, program);
}
