// OstrelOCR's file handler: read the streams, recognise their pictures, and
// write the SubRip files, the review page and the lists a person checks.
#include "ocr/ocr_driver.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "frontend/path_text.h"
#include "ocr/language_choice.h"
#include "ocr/output_file.h"
#include "ocr/recognition_run.h"
#include "ocr/review_page.h"
#include "ocr/subtitle_entries.h"
#include "ocr/subtitle_input.h"
#include "platform/ocr_engine.h"
#include "platform/terminal.h"
#include "subrip/subrip_writer.h"

namespace ostrel::ocr {
namespace {

constexpr char ProgramName[] = "OstrelOCR";
constexpr char SubRipExtension[] = ".srt";
constexpr char ForcedExtension[] = ".forced.srt";
constexpr char ReviewExtension[] = ".ocr.html";
constexpr int BitsPerPaletteEntry = 4;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// What the options of the run ask for.
struct RunOptions {
    std::string language;  // "-lang:" value, empty when absent
    int threads = 1;
    bool review = false;
};

ColourHints HintsFor(const ControlHeader& header, const UnitStream& stream) {
    ColourHints hints;
    hints.alpha = header.alpha;
    if (stream.palette) {
        std::array<std::uint32_t, ColourCount> rgb{};
        for (int index = 0; index < ColourCount; ++index)
            rgb[index] = (*stream.palette)[(header.palette >> (BitsPerPaletteEntry * index)) & 0xF];
        hints.rgb = rgb;
    }
    return hints;
}

// The control sequence that holds the shown picture: the show's own, or the
// first sequence when the show carries no picture of its own.
const ControlHeader& PictureHeader(const SubtitleBlock& block, const ShowTimes& times) {
    const ControlHeader& show = block.headers[times.showHeader];
    const bool ownPicture = !show.fields[0].bytes.empty() || !show.fields[1].bytes.empty();
    return ownPicture ? show : block.headers[0];
}

// Lists the entries of `subRipPath` with doubtful words, and the pictures of
// the stream (`streamName`) that got no entry.
void ListDoubtfulEntries(const std::string& subRipPath, const std::string& streamName,
                         const std::vector<ReadPicture>& pictures, const StreamEntries& entries) {
    for (std::size_t e = 0; e < entries.all.size(); ++e) {
        const PictureText& text = pictures[entries.allSources[e]].text;
        if (!text.AnyDoubtful()) continue;
        std::fprintf(stderr, "%s: %s entry %zu (%s) has doubtful words: %s\n", ProgramName,
                     Quoted(subRipPath).c_str(), e + 1, FormatSubRipTime(entries.all[e].timing.startMs).c_str(),
                     MarkedText(text).c_str());
    }
    for (std::size_t i : entries.unreadable) {
        const PictureText& text = pictures[i].text;
        const std::string why = text.tooLarge ? "holds a picture of " + std::to_string(text.inkBox.Width()) + "x" +
                                                    std::to_string(text.inkBox.Height()) +
                                                    " pixels, larger than a 1920x1080 frame,"
                                              : std::string("holds no readable text");
        std::fprintf(stderr, "%s: %s block %d (%s) %s and gets no entry\n", ProgramName, streamName.c_str(),
                     pictures[i].blockNumber,
                     FormatSubRipTime(MillisecondsFromTicks(pictures[i].times.startTicks)).c_str(), why.c_str());
    }
}

void WriteOutput(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputFiles,
                 FileOutcome* outcome) {
    for (const std::string& input : inputFiles) {
        if (!IsSameFile(path, input)) continue;
        NoteProblem(outcome, "the output " + Quoted(path) + " would replace the input");
        return;
    }
    if (!ReplaceFileWith(path, bytes)) NoteFileProblem(outcome, "cannot write", path);
}

// The shown pictures of a stream, what to read of each, and where it lies.
struct StreamPictures {
    std::vector<ReadPicture> pictures;
    std::vector<PictureJob> jobs;
    std::vector<const ControlHeader*> headers;
};

// Every block with a show command; the others (which put nothing on the
// screen) are listed.
StreamPictures CollectPictures(const UnitStream& stream) {
    std::vector<ShowTimes> times;
    for (const SubtitleBlock& block : stream.blocks) times.push_back(FindShowTimes(block));
    FillOpenEnds(&times);
    StreamPictures shown;
    for (std::size_t b = 0; b < stream.blocks.size(); ++b) {
        if (!times[b].shown) {
            std::fprintf(stderr, "%s: %s block %zu has no show command and gets no entry\n", ProgramName,
                         stream.name.c_str(), b + 1);
            continue;
        }
        const ControlHeader& header = PictureHeader(stream.blocks[b], times[b]);
        shown.pictures.push_back({static_cast<int>(b + 1), times[b], header.rect, {}});
        shown.jobs.push_back({&header, HintsFor(header, stream)});
        shown.headers.push_back(&header);
    }
    return shown;
}

// Recognises one stream and writes its outputs.
void RecogniseStream(const UnitStream& stream, const InputStreams& input, const RunOptions& options,
                     FileOutcome* outcome) {
    const std::string& inputPath = input.files.front();
    const std::string subRipPath = stream.outputStem + SubRipExtension;
    const LanguageChoice language = ChooseLanguage(options.language, stream.languageId);
    for (const std::string& code : language.missing) {
        NoteProblem(outcome, "no language data for " + Quoted(code) + " in " + Quoted(platform::OcrDataFolder()) +
                                 ": install the Debian package " + LanguagePackage(code));
    }
    if (!language.missing.empty()) return;
    std::printf("%s --> %s\n", inputPath.c_str(), subRipPath.c_str());
    std::fflush(stdout);

    StreamPictures shown = CollectPictures(stream);
    RecognitionSettings settings;
    settings.languages = language.languages;
    settings.threads = options.threads;
    settings.showProgress = platform::StandardErrorIsTerminal();
    std::vector<PictureText> texts;
    if (!RecognisePictures(shown.jobs, settings, &texts)) {
        NoteProblem(outcome, "the text engine cannot start with " + Quoted(language.languages));
        return;
    }
    std::vector<ReadPicture>& pictures = shown.pictures;
    for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i].text = std::move(texts[i]);

    const int frameHeight = stream.frameHeight > 0 ? stream.frameHeight : GuessFrameHeight(stream.blocks);
    const StreamEntries entries = MakeStreamEntries(pictures, frameHeight);
    WriteOutput(subRipPath, FormatSubRipFile(entries.all), input.files, outcome);
    if (!entries.forced.empty())
        WriteOutput(stream.outputStem + ForcedExtension, FormatSubRipFile(entries.forced), input.files, outcome);
    if (options.review) {
        const ReviewSource source{FileNamePart(inputPath), FileNamePart(subRipPath), stream.palette};
        WriteOutput(stream.outputStem + ReviewExtension,
                    WithCrLf(MakeReviewPage(source, pictures, shown.headers, entries)), input.files, outcome);
    }
    ListDoubtfulEntries(subRipPath, stream.name, pictures, entries);
}

}  // namespace

bool ReadThreadCount(const OptionList& options, int* threads) {
    std::string value;
    if (GetOptionValue(&options, "j:", &value) == 0) {
        *threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        return true;
    }
    char* end = nullptr;
    const long count = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || count < 1 || count > MaxThreads) return false;
    *threads = static_cast<int>(count);
    return true;
}

FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, const char* /*fileName*/) {
    FileOutcome outcome;
    const std::string inputPath = fullPath != nullptr ? fullPath : "";
    RunOptions run;
    if (!ReadThreadCount(options, &run.threads)) {
        NoteProblem(&outcome, "-j: takes a number of threads from 1 to " + std::to_string(MaxThreads));
        return outcome;
    }
    if (GetOptionValue(&options, "lang:", &run.language) != 0 && run.language.empty()) {
        NoteProblem(&outcome, "-lang: takes the engine's language codes (eng, deu, eng+fra ...)");
        return outcome;
    }
    run.review = HasOption(&options, "review") != 0;

    const InputStreams input = ReadInputStreams(inputPath, &outcome);
    if (!input.opened) return outcome;
    for (const UnitStream& stream : input.streams) RecogniseStream(stream, input, run, &outcome);
    return outcome;
}

}  // namespace ostrel::ocr
