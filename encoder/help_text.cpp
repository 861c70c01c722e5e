// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's console texts. The help screen lists every command in two
// steps: the column text (key and its argument form) is made first, then
// set left-aligned in a 25-character field by the description format.
#include "encoder/help_text.h"

#include <cstdio>

#include "frontend/path_text.h"
#include "ostrel_version.h"


namespace ostrel {
namespace {

// Describes one help line: columnFormat builds the left column from the key (for example "FrameW"
// with "%s=n" gives "FrameW=n"), and descriptionFormat then pads that column with %-25s ahead of
// the description text.
struct CommandHelp {
    // A null key marks a continuation line whose column stays empty, and columnFormat is then not
    // read.
    const char* key;
    const char* columnFormat;
    // Takes exactly one %s argument, the built column, and carries its own trailing newline.
    const char* descriptionFormat;
};

// Describes one default-setting line: format takes the key as its only %s argument and supplies
// the value itself, so {"Delay", "%s=0\n"} prints "Delay=0".
struct PredefinedValue {
    const char* key;
    const char* format;
};

// Printed before FrameCommandsNote, which states that these commands may only appear at the start
// of the source text; OtherCommands follows after that note.
constexpr CommandHelp FrameCommands[] = {
    {"FrameW", "%s=n", "%-25s frame width (720, 704)\n"},
    {"FrameH", "%s=n", "%-25s frame height (576, 480)\n"},
    {"FrameRate", "%s=n", "%-25s frame rate (25, 29.97)\n"},
    {"Delay", "%s=n", "%-25s subtitle delay (in frames)\n"},
};

// Entries with a null key print an empty column.
constexpr CommandHelp OtherCommands[] = {
    {"FontName", "%s=name", "%-25s subtitle font name\n"},
    {"FontCharSet", "%s=n", "%-25s subtitle character set\n"},
    {"FontSize", "%s=n", "%-25s subtitle font size\n"},
    {"FontStyle", "%s=styles ", "%-25s subtitle font style\n"},
    {nullptr, nullptr, "%-25s   (REGULAR, BOLD, ITALIC, UNDERLINE)\n"},
    {"Contour", "%s=n", "%-25s creates black contour around subtitle characters\n"},
    {"Palette", "%s=n", "%-25s color palette used\n"},
    {"Alpha", "%s=n", "%-25s channel setting\n"},
    {"OnTop", "%s=0|1", "%-25s subtitles are created on the top of the screen\n"},
    {"Indent", "%s=n", "%-25s subtitles are indented n lines from\n"},
    {nullptr, nullptr, "%-25s   the bottom/top of the frame (should be even number)\n"},
    {"DynamicSize", "%s=0|1", "%-25s subtitle frames have dynamic bitmap size\n"},
    {"RightToLeft", "%s=0|1", "%-25s text is read right to left (Hebrew, Arabic)\n"},
    {"ShowBitmap", "%s=0|1", "%-25s creates bitmap files during processing\n"},
};

// Lists the same keys as the two command tables, in the same order, and EncoderHelp prints them
// one per line after the profile location text.
constexpr PredefinedValue PredefinedValues[] = {
    {"FrameW", "%s=720\n"},      {"FrameH", "%s=576\n"},       {"FrameRate", "%s=25\n"},
    {"Delay", "%s=0\n"},         {"FontName", "%s=Arial\n"},   {"FontCharSet", "%s=238\n"},
    {"FontSize", "%s=23\n"},     {"FontStyle", "%s=REGULAR\n"}, {"Contour", "%s=1\n"},
    {"Palette", "%s=3210\n"},    {"Alpha", "%s=FFF0\n"},       {"OnTop", "%s=0\n"},
    {"Indent", "%s=40\n"},       {"DynamicSize", "%s=0\n"},    {"RightToLeft", "%s=0\n"},
    {"ShowBitmap", "%s=0\n"},
};

// Opens the help screen, and its last sentence leads straight into the first command list.
constexpr char SourceFormatText[] =
    "DVD subtitle encoder creates sup-files suitable for IfoEdit authoring.\n\n"
    "Source text file contains subtitles in format\n\n"
    "{frame_from}{frame_to}line\n"
    "{frame_from}{frame_to}line_1|line_2\n\n"
    "or comments in format\n\n"
    ";this is comment line, will be ignored\n\n"
    "External bitmaps can be also loaded from given location\n"
    "{frame_from}{frame_to}{d:\\my_pictures\\file_name_1.bmp}\n\n"
    "Source text file can also contain processing commands:\n\n";

// Appended between FrameCommands and OtherCommands, so "previous commands" refers to the four
// frame commands just above it.
constexpr char FrameCommandsNote[] = "(previous commands can be specified only at the beginning of source text)\n\n";

// Appended last by EncoderHelp, after the list of default values.
constexpr char ClosingText[] =
    "During processing log-files are generated. Warnings and errors\n"
    "are reported in case that created subtitle doesn't fit into the screen\n"
    "(subtitles are horizontally centered and vertically justified 40 pixels\n"
    "above bottom border of the frame).\n\n"
    "Loading external bitmaps is also supported. Size of these bitmaps should be\n"
    "the same as size of the frame, color-depth will be reduced to 4\n"
    "according to luminance.\n\n"
    "IMPORTANT:\n"
    "After authoring in IfoEdit don't forget to set up Subtitle Color properly!\n"
    "For PALETTE=3210 can be used following colors:\n"
    "  VTS_01_0.IFO\n"
    "    VTS_PGCITI\n"
    "      VTS_PGC_1\n"
    "        [000000a5]  Color 0 Y Cr CB      16 128 128     [10 80 80 ]\n"
    "        [000000a9]  Color 1 Y Cr CB      32 128 128     [20 80 80 ]\n"
    "        [000000ad]  Color 2 Y Cr CB      128 128 128    [80 80 80 ]\n"
    "        [000000b1]  Color 3 Y Cr CB      235 128 128    [eb 80 80 ]\n\n";

// Appended by EncoderVersion after its two contact lines.
constexpr char ReleaseHistory[] =
    "2003-10-10      1.5 text indentation, bi-directional support\n"
    "2003-09-14      1.4 DBCS (BIG 5) support, corrected font selection\n"
    "2003-06-30      1.3 bitmap support.\n"
    "2003-05-20      1.2 corrected NTSC support.\n"
    "2003-05-05      1.1 corrected 16M color limitation.\n"
    "2003-04-27      1.0 main release.\n\n";

// Sets the size of the column buffer: snprintf truncates past 63 characters and keeps the
// terminator, but every column built from these tables is at most 17 characters ("FontStyle=styles
// "), so nothing is cut and each fits the 25-wide field.
constexpr std::size_t ColumnRoom = 64;

// The format strings come from the tables above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void AppendCommandHelp(std::string* text, const CommandHelp& entry) {
    // Starts empty so that a null-key entry formats as 25 spaces followed by its continuation
    // text.
    char column[ColumnRoom] = "";
    // Only the key is passed, so columnFormat must hold a single %s and nothing else that takes an
    // argument.
    if (entry.key != nullptr) std::snprintf(column, sizeof column, entry.columnFormat, entry.key);
    // The column is the one argument; "%-25s" pads it on the right to 25 characters, while a
    // longer column would be printed whole and push the description to the right.
    AppendFormatted(text, entry.descriptionFormat, column);
}

void AppendPredefinedValue(std::string* text, const PredefinedValue& entry) {
    AppendFormatted(text, entry.format, entry.key);
}
#pragma GCC diagnostic pop

}  // namespace

// Shown ahead of the other texts and ends with a blank line to separate it from them.
std::string EncoderBanner() {
    return "OstrelEncode version " OSTREL_VERSION " (2003-10-10) - DVD subtitle encoder.\n"
           "Turns subtitle text and bitmaps into DVD sub-picture streams (.sup).\n"
           "\n";
}

std::string EncoderUsage() {
    std::string text =
        "Usage:  OstrelEncode  [-options] subtitle1.txt [subtitle2.txt ...]\n\n"
        "          where subtitle1.txt is source subtitle text\n"
        "          options\n"
        "                -help         display help\n"
        "                -nolog        suppress log-file generation\n"
        "                -force        force encoding regardless errors\n";
    // Takes the profile file name from EncoderProfileFileName, so this line stays in step with the
    // help screen's profile path.
    AppendFormatted(&text, "                -p:profile    load setting from profile (in %s)\n", EncoderProfileFileName);
    // The options added since the first release follow its lines.
    text += "                -version      display version info\n"
            "                -pixel        read the drawn text back pixel by pixel (slower)\n"
            "                -charset:CP   code page of a SubRip file that is not UTF-8 (default 1252)\n"
            "                -pgs          write a Blu-ray PGS stream instead of a DVD one\n"
            "                -size:WxH     frame of the PGS stream (1920x1080, 1280x720, 720x480, 720x576)\n"
            "                -fr:N         frame rate the PGS stream names (23.976, 24, 25, 29.97, 50, 59.94)\n"
            "                -o:NAME       name the output (with one input only)\n"
            "                -d:FOLDER     write the outputs into FOLDER\n"
            "\n";
    return text;
}

// Builds the screen in a fixed order: source format, frame commands, their note, the remaining
// commands, the profile location, the default values and the closing text.
std::string EncoderHelp() {
    std::string text = SourceFormatText;
    for (const CommandHelp& entry : FrameCommands) AppendCommandHelp(&text, entry);
    text += FrameCommandsNote;
    for (const CommandHelp& entry : OtherCommands) AppendCommandHelp(&text, entry);
    text += "\n"
            "Every command is valid until it is set to new value. Default values\n";
    // Uses the same EncoderProfileFileName as the usage text, and the next line passes the section
    // name "Default" as its argument.
    AppendFormatted(&text, "are taken from C:\\Documents and Settings\\<user>\\%s,\n", EncoderProfileFileName);
    AppendFormatted(&text, "section [%s], and are predefined as follows:\n\n", "Default");
    // Prints one "key=value" line per default, in table order.
    for (const PredefinedValue& entry : PredefinedValues) AppendPredefinedValue(&text, entry);
    text += "\n";
    text += ClosingText;
    return text;
}

// Puts the contact lines first and the release history after them, and returns the result as one
// string.
std::string EncoderVersion() {
    return std::string("Home page          : see README.md\n"
                       "Bug report send to : the project's issue tracker\n"
                       "\n") +
           ReleaseHistory;
}

}  // namespace ostrel
