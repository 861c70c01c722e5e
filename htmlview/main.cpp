// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML: the suite's driver with the HTML viewer's screens and its file
// handler.
#include "frontend/command_line.h"
#include "htmlview/html_report.h"
#include "reader/disc_input.h"
#include "reader/program_texts.h"
#include "reader/reader_options.h"
#include "ostrel_version.h"

namespace {

// The blank before the line end after "screen," belongs to the text.
constexpr char Help[] =
    "DVD subtitle HTML viewer creates html-files from subtitle sup-file\n"
    "(result of VobEdit demultiplexor).\n"
    "This html-file contains useful information about every subtitle block\n"
    "such as address, size, timing, subtitle position on the screen, \n"
    "palette, alpha-channel setting etc..\n"
    "\n"
    "With option -bitmap are also created bitmaps for every subtitle screen.\n\n";

}  // namespace

int main(int argc, char** argv) {
    const ostrel::Program program{
        .name = "OstrelHTML",
        .banner = ostrel::ReaderBanner("OstrelHTML version " OSTREL_VERSION " (2003-10-01) - DVD subtitle HTML viewer.\n"),
        // Two blanks before "[subtitle2.sup", unlike the decoder's usage line.
        .usage = ostrel::ReaderUsage("Usage:  OstrelHTML  [-options] subtitle1.sup  [subtitle2.sup ...]\n\n"),
        .help = Help,
        .version = ostrel::ReaderVersion(),
        .fileHandler = ostrel::WriteHtmlReport,
        .options = ostrel::ReaderOptions(),
        .readsFolder = ostrel::IsDiscFolder,
        .outputExtensions = {".html", ".bmp", ".png"},
        .mainExtensions = {".html"},
    };
    return ostrel::RunCommandLine(argc, argv, program);
}
