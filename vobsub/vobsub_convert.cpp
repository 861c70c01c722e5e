// OstrelVobSub's module: ".sup" to VobSub and VobSub to ".sup", unit by unit.
#include "vobsub/vobsub_convert.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "frontend/path_text.h"
#include "reader/subtitle_input.h"
#include "reader/version_text.h"
#include "supkit/data_file.h"
#include "supkit/vobsub_units.h"
#include "vobsub/vobsub_options.h"

namespace ostrel {

namespace {

constexpr char ProgramName[] = "OstrelVobSub";
constexpr std::uint32_t WriteChunkSize = 1u << 30;

// True when both paths name the same file (or the same name).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Writes `bytes` as the whole file at `path`, replacing an older one.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    DataFile file;
    OpenDataFile(&file, path.c_str(), OfWrite);
    if (!IsDataFileOpen(&file)) return false;
    for (std::size_t done = 0; done < bytes.size(); done += WriteChunkSize) {
        const std::size_t count = std::min<std::size_t>(WriteChunkSize, bytes.size() - done);
        WriteBytes(&file, bytes.data() + done, static_cast<std::uint32_t>(count));
    }
    return CloseDataFile(&file) == DataFileStatus::Ok;
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, FileOutcome* outcome) {
    if (!WriteWholeFile(path, bytes)) NoteFileProblem(outcome, "cannot write", path);
}

// A unit whose bytes are all there, as many as its size word says.
bool IsWholeUnit(const InputUnit& unit) {
    return !unit.truncated && unit.bytes.size() >= 2 && unit.bytes.size() == InputUnitSize(unit);
}

// The ".sup" block of a unit: "SP", the time stamp and the spare bytes
// little-endian, then the unit.
void AppendSupBlock(std::vector<std::uint8_t>* out, const InputUnit& unit) {
    out->push_back(BlockMarker >> 8);
    out->push_back(BlockMarker & 0xFF);
    for (const std::uint32_t value : {unit.startTime, unit.spare})
        for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
    out->insert(out->end(), unit.bytes.begin(), unit.bytes.end());
}

void SupToVobSub(const OptionList& options, SubtitleInput* input, FileOutcome* outcome) {
    IndexOptions settings;
    std::string problem;
    if (!ReadIndexOptions(options, &settings, &problem)) return NoteProblem(outcome, problem);
    const std::string indexPath = StreamOutputPath(input->streams.front(), ".idx");
    const std::string subPath = StreamOutputPath(input->streams.front(), ".sub");
    std::printf("%s --> %s\n", input->path.c_str(), indexPath.c_str());
    if (SameFile(indexPath, input->path) || SameFile(subPath, input->path))
        return NoteFileProblem(outcome, "will not replace its own input", input->path);

    VobSubOutput output;
    output.index.width = settings.width;
    output.index.height = settings.height;
    output.index.palette = settings.palette;
    output.index.streams.push_back({settings.language, 0, {}});
    InputUnit unit;
    bool anyBlock = false;
    while (ReadInputUnit(input, 0, &unit)) {
        anyBlock = true;
        if (IsWholeUnit(unit)) AddVobSubUnit(&output, 0, unit.bytes, unit.startTime, unit.spare);
    }
    FinishSubtitleInput(*input, outcome);
    if (!anyBlock && input->supFraming.fileSize > 0) return;  // not a ".sup" at all: nothing to write

    const std::string indexText = FormatVobSubIndex(output.index);
    WriteOutput(indexPath, {reinterpret_cast<const std::uint8_t*>(indexText.data()), indexText.size()}, outcome);
    WriteOutput(subPath, output.sub, outcome);
}

// The options that would write this stream's index again from its ".sup".
IndexOptions StreamIndexOptions(const SubtitleInput& input, const InputStream& stream) {
    IndexOptions settings;
    if (IsUsableLanguage(stream.id)) settings.language = stream.id;
    if (input.index.hasPalette) settings.palette = input.index.palette;
    if (input.index.width > 0 && input.index.height > 0) {
        settings.width = input.index.width;
        settings.height = input.index.height;
    }
    return settings;
}

void VobSubToSup(SubtitleInput* input, FileOutcome* outcome) {
    for (std::size_t s = 0; s < input->streams.size(); ++s) {
        const InputStream& stream = input->streams[s];
        const std::string supPath = StreamOutputPath(stream, ".sup");
        std::printf("%s --> %s\n", input->path.c_str(), supPath.c_str());
        if (SameFile(supPath, input->path) || SameFile(supPath, input->subPath)) {
            NoteFileProblem(outcome, "will not replace its own input", supPath);
            continue;
        }
        std::vector<std::uint8_t> sup;
        sup.reserve(input->subSize);
        InputUnit unit;
        while (ReadInputUnit(input, s, &unit)) AppendSupBlock(&sup, unit);
        WriteOutput(supPath, sup, outcome);
        // A ".sup" has no palette: the line gives it back to this program.
        std::printf("  index options: %s\n", IndexOptionsText(StreamIndexOptions(*input, stream)).c_str());
    }
}

}  // namespace

FileOutcome ConvertVobSub(const OptionList& options, const char* fullPath, const char* /*fileName*/) {
    FileOutcome outcome;
    SubtitleInput input;
    if (!OpenSubtitleInput(fullPath != nullptr ? fullPath : "", &input, &outcome)) return outcome;
    if (input.isVobSub)
        VobSubToSup(&input, &outcome);
    else if (!input.isVobSubPacks)  // a lone ".sub" was noted on opening
        SupToVobSub(options, &input, &outcome);
    return outcome;
}

namespace vobsub {

void PrintBanner() {
    std::fputs("OstrelVobSub version 1.5 (2003-10-01) - DVD subtitle VobSub converter.\n", stdout);
    PrintBannerNote();
    std::fputs("\n", stdout);
}

void PrintUsage() {
    std::fputs("Usage:  OstrelVobSub  [-options] subtitle1.sup|subtitle1.idx [subtitle2 ...]\n\n"
               "          where subtitle1.sup is VobEdit subtitle file,\n"
               "          subtitle1.idx is VobSub index (with subtitle1.sub beside it)\n"
               "          options\n"
               "                -help         display help\n"
               "                -lang:xx      language id of the index (default en)\n"
               "                -palette:P    16 colours RRGGBB,RRGGBB,... or a file holding them\n"
               "                -size:WxH     frame size of the index (default 720x576)\n"
               "                -version      display version info\n"
               "\n",
               stdout);
}

void ShowHelpAndVersion(const OptionList& options) {
    if (HasOption(&options, "h") || HasOption(&options, "help")) {
        PrintUsage();
        std::fputs("DVD subtitle VobSub converter writes subtitle1.idx and subtitle1.sub\n"
                   "(VobSub, as video muxers and players read it) from subtitle sup-file,\n"
                   "and subtitle1.sup from VobSub: one sup-file per stream of the index,\n"
                   "named subtitle1.en.sup, subtitle1.de.sup ... when there are several.\n"
                   "Every subtitle block passes through unchanged.\n"
                   "\n"
                   "A sup-file has no palette: without -palette the index gets one that\n"
                   "shows the encoder's default colours (palette 3210, alpha FFF0) as white\n"
                   "text with black contour. Converting VobSub prints the options that give\n"
                   "its palette, language and size back.\n\n",
                   stdout);
    }
    if (HasOption(&options, "version")) PrintVersionText();
}

ProgramHooks Hooks() {
    ProgramHooks hooks;
    hooks.programName = ProgramName;
    hooks.PrintBanner = PrintBanner;
    hooks.PrintUsage = PrintUsage;
    hooks.ShowHelpAndVersion = ShowHelpAndVersion;
    hooks.fileHandler = ConvertVobSub;
    return hooks;
}

}  // namespace vobsub

}  // namespace ostrel
