// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode: the suite's driver with the decoder's screens and its file
// handler.
#include "decoder/text_export.h"
#include "frontend/command_line.h"
#include "reader/disc_input.h"
#include "reader/program_texts.h"
#include "reader/reader_options.h"
#include "ostrel_version.h"

namespace {

// The line format shown here is the one WriteBlockLine prints: the block's start frame, its end
// frame and the bitmap's file name.
constexpr char Help[] =
    "DVD subtitle decoder creates text files from subtitle sup-file\n"
    "(result of VobEdit demultiplexor).\n"
    "\n"
    "Result is text file in format\n"
    "{frame_from}{frame_to}{VTS_01_0.20_000001.bmp}\n"
    "\n"
    "With option -bitmap are also created related bmp-files.\n\n";

}  // namespace

int main(int argc, char** argv) {
    // Designated initializers must follow the member order of Program. The output extensions list
    // both ".txt" and ".bmp" because DecodeToText writes a text and, with "-bitmap", one bitmap
    // per block. Only ".txt" is listed as main.
    const ostrel::Program program{
        .name = "OstrelDecode",
        .banner = ostrel::ReaderBanner("OstrelDecode version " OSTREL_VERSION " (2003-10-01) - DVD subtitle decoder.\n"),
        .usage = ostrel::ReaderUsage("Usage:  OstrelDecode  [-options] subtitle1.sup [subtitle2.sup ...]\n\n"),
        .help = Help,
        .version = ostrel::ReaderVersion(),
        .fileHandler = ostrel::DecodeToText,
        .options = ostrel::ReaderOptions(),
        .readsFolder = ostrel::IsDiscFolder,
        .outputExtensions = {".txt", ".bmp"},
        .mainExtensions = {".txt"},
    };
    // The value RunCommandLine returns becomes the process's exit status.
    return ostrel::RunCommandLine(argc, argv, program);
}
