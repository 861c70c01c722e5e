// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR: the suite's driver with the text recogniser's screens and its
// file handler.
#include "frontend/command_line.h"
#include "ocr/ocr_driver.h"
#include "platform/ocr_engine.h"
#include "reader/disc_input.h"
#include "reader/program_texts.h"
#include "ostrel_version.h"

namespace {

// The text shown as the program's usage (`.usage` below). It only describes the options: which
// ones are accepted is decided by the list OcrOptions returns, so an option added there needs its
// line here too.
constexpr char Usage[] =
    "Usage:  OstrelOCR  [-options] subtitle1.sup [subtitle2.sup ...]\n\n"
    "          where subtitle1.sup is a sub-picture stream (.sup) or a VobSub index (.idx)\n"
    "          options\n"
    "                -help         display help\n"
    "                -lang:L       recognition language (eng, deu, fra, eng+fra ...)\n"
    "                -format:F     output formats: srt (default), vtt, ass, or several (srt,vtt)\n"
    "                -hi:drop      leave out sound descriptions and speaker labels\n"
    "                -review       also write name.ocr.html: every picture beside its text\n"
    "                -j:N          read N pictures at once (default: one per core)\n"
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

// The longer text given as `.help`. The source doubles the backslash in `{\\an8}` and `{\\i1}`, so
// the printed text shows one, as the output files hold it. Its account of -format: with -o:
// matches NamedFormat and CreateFormatOutputs in the pipeline: the format whose extension the -o:
// name has takes that name, else the first format does.
constexpr char Help[] =
    "DVD subtitle text recognition reads the pictures of sub-picture streams\n"
    "and writes their text as SubRip, beside each input:\n"
    "\n"
    "  movie.sup        -->  movie.srt (UTF-8, times in milliseconds)\n"
    "  as other formats -->  movie.vtt (WebVTT), movie.ass (ASS) with -format:\n"
    "  forced subtitles -->  movie.forced.srt (only when the stream has any)\n"
    "  -review          -->  movie.ocr.html (every picture beside its text)\n"
    "  movie.idx        -->  one .srt per stream (movie.en.srt, movie.de.srt ...)\n"
    "\n"
    "Italic lines are written as <i>...</i>, and subtitles in the upper part\n"
    "of the frame begin with {\\an8} (WebVTT: the cue setting line:0; ASS:\n"
    "{\\i1}...{\\i0}, {\\an8} and the text's colour when it is not white).\n"
    "With several formats, -o: names the file of the format whose extension\n"
    "it has (else the first), and the others take its name with their own.\n"
    "-hi:drop leaves out [sound descriptions], (laughing) and speaker labels\n"
    "(JOHN:), keeps lines with lyrics (a note sign), and drops what is left\n"
    "empty. Entries with doubtful words and pictures without readable text\n"
    "are listed on standard error.\n"
    "\n"
    "The language is -lang:, else the VobSub stream's own when its data is\n"
    "installed, else the evidence of the first pictures: each installed\n"
    "language reads them, and the one whose words the engine is surest of is\n"
    "kept (the choice and its reason go to standard error). Data for other\n"
    "languages comes in Debian packages named tesseract-ocr-<code>\n"
    "(tesseract-ocr-deu, tesseract-ocr-fra ...).\n\n";

}  // namespace

// Describes the program once and hands argument handling, the loop over inputs and the exit status
// to RunCommandLine.
int main(int argc, char** argv) {
    // The version text is built at run time, joining the contact lines with the engine's own
    // version string. RecogniseFile is called for each input with the options read.
    // outputExtensions names every extension the handler writes, and `.html` covers the review
    // page's `.ocr.html`.
    const ostrel::Program program{
        .name = "OstrelOCR",
        .banner = ostrel::ReaderBanner("OstrelOCR version " OSTREL_VERSION " - DVD subtitle text recognition.\n"),
        .usage = Usage,
        .help = Help,
        .version = std::string(ostrel::ContactLines) + "Text engine: " + ostrel::platform::OcrEngineVersion() + "\n\n",
        .fileHandler = ostrel::ocr::RecogniseFile,
        .options = ostrel::ocr::OcrOptions(),
        .readsFolder = ostrel::IsDiscFolder,
        .outputExtensions = {".srt", ".vtt", ".ass", ".html"},
        // The main output is the first format's (-format:), known once the
        // options are read: -skip leaves an input alone when that output is
        // asked for and exists, before any picture is recognised.
        .mainExtensions = {},
    };
    // Whatever RunCommandLine returns becomes the process's exit status.
    return ostrel::RunCommandLine(argc, argv, program);
}
