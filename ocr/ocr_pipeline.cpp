// The stages of OstrelOCR in the order they run. Each stage lives in its own
// file; the record of each shown picture (picture_record.h) carries what the
// stages learn about it from one to the next:
//
//   input          stream_pictures   the streams and their shown pictures
//   text layer     text_colours      which colour indices are text
//   lines          line_finder       bands of rows that hold ink
//   slant          slant             how far each band's strokes lean
//   clean picture  clean_picture     the bands black on white, set upright
//   engine         engine_words      the engine's words, sorted into lines
//   word fixes     word_fixes        look-alike letters, run-on words, by the
//                  language_rules    tables of the languages read
//   entries        subtitle_entries  SubRip entries and their numbers
//   output         output_file       SubRip, forced SubRip, review page
//
// The pictures of a stream are read on several threads (engine_threads).
// When nothing names the stream's language, each installed language reads
// the first pictures and the surest is kept (language_choice).
#include "ocr/ocr_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "ocr/clean_picture.h"
#include "ocr/engine_threads.h"
#include "ocr/engine_words.h"
#include "ocr/index_picture.h"
#include "ocr/language_choice.h"
#include "ocr/language_rules.h"
#include "ocr/ocr_driver.h"
#include "ocr/line_finder.h"
#include "ocr/output_file.h"
#include "ocr/picture_record.h"
#include "ocr/review_page.h"
#include "ocr/slant.h"
#include "ocr/stream_pictures.h"
#include "ocr/stream_report.h"
#include "ocr/subtitle_entries.h"
#include "ocr/text_colours.h"
#include "ocr/word_fixes.h"
#include "platform/ocr_engine.h"
#include "platform/terminal.h"
#include "subrip/subrip_writer.h"

namespace ostrel::ocr {
namespace {

constexpr char SubRipExtension[] = ".srt";
constexpr char ForcedExtension[] = ".forced.srt";
constexpr char ReviewExtension[] = ".ocr.html";
// A picture of more pixels than the largest frame sub-pictures are shown on
// (1920x1080) is not read. The format allows 4096x4096, on which the reading
// would take seconds and a quarter of a gigabyte for each thread.
constexpr std::int64_t MaxReadPixels = std::int64_t{1920} * 1080;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads one shown picture: each stage adds what it learns to the record.
// `rules` are the tables of the languages the engine reads.
void ReadPicture(platform::OcrEngine* engine, const std::vector<const LanguageRules*>& rules,
                 PictureRecord* picture) {
    if (picture->PixelCount() > MaxReadPixels) {
        picture->problem = PictureProblem::TooLarge;
        return;
    }
    const IndexPicture pixels = DecodeIndexPicture(*picture->header);
    picture->textColours = FindTextColours(pixels, picture->hints).text;   // text layer
    const InkMask ink = MakeInkMask(pixels, picture->textColours);
    picture->inkBox = InkBounds(ink);
    if (picture->inkBox.Empty()) {
        picture->problem = PictureProblem::NoReadableText;
        return;
    }
    for (const PixelBox& line : FindTextLines(ink, picture->inkBox))        // lines
        picture->bands.push_back({line, MeasureSlant(ink, line)});          // slant
    const StackedPicture clean = StackCleanBands(ink, picture->bands);      // clean picture
    picture->lines = ReadWords(engine, clean, picture->bands, ink);          // engine
    const DictionaryCheck known = [engine](const std::string& word) {
        return platform::IsDictionaryWord(engine, word);
    };
    FixWords(&picture->lines, rules, known);                                // word fixes
    picture->confidence = MeanConfidence(picture->lines);
    if (picture->confidence < ReadableConfidence) picture->problem = PictureProblem::NoReadableText;
}

// The engine's languages for the stream, or the candidates to try on its
// first pictures; none when the data of one of them is missing (noted in the
// outcome with the package that brings it).
std::optional<LanguageChoice> StreamLanguages(const UnitStream& stream, const RunOptions& options,
                                              FileOutcome* outcome) {
    const LanguageChoice language = ChooseLanguage(options.language, stream.languageId);
    for (const std::string& code : language.missing) {
        NoteProblem(outcome, "no language data for " + Quoted(code) + " in " + Quoted(platform::OcrDataFolder()) +
                                 ": install the Debian package " + LanguagePackage(code));
    }
    if (!language.missing.empty()) return std::nullopt;
    return language;
}

// Reads the pictures of `records` with `languages` on the run's threads.
ThreadedRunResult ReadRecords(std::span<PictureRecord> records, const std::string& languages, int threads) {
    const std::vector<const LanguageRules*> rules = RulesOfLanguages(languages);
    const ThreadSettings settings{languages, threads, platform::StandardErrorIsTerminal()};
    return RunOnThreads(records.size(), settings, [&records, &rules](platform::OcrEngine* engine, std::size_t i) {
        ReadPicture(engine, rules, &records[i]);                             // text layer to word fixes
    });
}

// The mean confidence of the words of `records`.
double MeanWordConfidence(const std::vector<PictureRecord>& records) {
    std::vector<RecognisedLine> lines;
    for (const PictureRecord& record : records) lines.insert(lines.end(), record.lines.begin(), record.lines.end());
    return MeanConfidence(lines);
}

// Reads the first pictures with each candidate, keeps the records of the
// language whose words the engine was surest of, and says which it was and
// why. The chosen language; none when an engine cannot start (noted).
std::optional<std::string> ChooseByEvidence(const UnitStream& stream, const std::vector<std::string>& candidates,
                                            std::vector<PictureRecord>* shown, int threads, FileOutcome* outcome) {
    const std::size_t first = std::min(EvidencePictures, shown->size());
    if (first == 0) return candidates.front();
    std::vector<std::vector<PictureRecord>> readings(
        candidates.size(), std::vector<PictureRecord>(shown->begin(), shown->begin() + static_cast<std::ptrdiff_t>(first)));
    const ThreadedRunResult run = RunPerLanguage(candidates, threads, [&](platform::OcrEngine* engine, std::size_t c) {
        const std::vector<const LanguageRules*> rules = RulesOfLanguages(candidates[c]);
        for (PictureRecord& record : readings[c]) ReadPicture(engine, rules, &record);
    });
    if (run == ThreadedRunResult::EngineCannotStart) {
        NoteProblem(outcome, "the text engine cannot start with one of the installed languages");
        return std::nullopt;
    }
    std::vector<LanguageScore> scores;
    for (std::size_t c = 0; c < candidates.size(); ++c) scores.push_back({candidates[c], MeanWordConfidence(readings[c])});
    const std::size_t chosen = SurestLanguage(scores);
    std::move(readings[chosen].begin(), readings[chosen].end(), shown->begin());
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, stream.name.c_str(), EvidenceNote(scores, chosen, first).c_str());
    return scores[chosen].code;
}

// The frame the stream's pictures are placed in: the stream's own, or a
// guess from the pictures.
int FrameHeightOf(const UnitStream& stream) {
    return stream.frameHeight > 0 ? stream.frameHeight : GuessFrameHeight(stream.blocks);
}

// Recognises one stream and writes its outputs.
void RecogniseStream(const UnitStream& stream, const InputStreams& input, const RunOptions& options,
                     FileOutcome* outcome) {
    const std::string& inputPath = input.files.front();
    const std::optional<LanguageChoice> choice = StreamLanguages(stream, options, outcome);
    if (!choice) return;
    static constexpr const char* SubRipCompanions[] = {ForcedExtension};
    const OutputRequest request{input.outputBase, stream.outputBase, SubRipExtension, OutputUse::HandEdited, SubRipCompanions};
    const OptionList noOptions;
    const std::string subRipPath = OutputPath(options.commandLine != nullptr ? *options.commandLine : noOptions,
                                              request, outcome);
    std::string outputStem = subRipPath;
    ChangeExtension(&outputStem, "");
    std::printf("%s --> %s\n", inputPath.c_str(), subRipPath.c_str());
    std::fflush(stdout);

    StreamPictures pictures = ListShownPictures(stream);                    // input
    ListBlocksWithoutShow(stream.name, pictures.blocksWithoutShow);
    std::vector<PictureRecord>& shown = pictures.shown;
    std::string languages = choice->languages;
    std::size_t alreadyRead = 0;
    if (!choice->candidates.empty()) {                                       // language by evidence
        const std::optional<std::string> chosen =
            ChooseByEvidence(stream, choice->candidates, &shown, options.threads, outcome);
        if (!chosen) return;
        languages = *chosen;
        alreadyRead = std::min(EvidencePictures, shown.size());
    }
    const std::span<PictureRecord> rest = std::span<PictureRecord>(shown).subspan(alreadyRead);
    if (ReadRecords(rest, languages, options.threads) == ThreadedRunResult::EngineCannotStart) {
        NoteProblem(outcome, "the text engine cannot start with " + Quoted(languages));
        return;
    }
    const StreamEntries entries = MakeStreamEntries(&shown, FrameHeightOf(stream));    // entries
    WriteOutputFile(subRipPath, FormatSubRipFile(entries.all), input.files, outcome);  // output
    if (!entries.forced.empty())
        WriteOutputFile(outputStem + ForcedExtension, FormatSubRipFile(entries.forced), input.files, outcome);
    if (options.review) {
        const ReviewSource source{FileNamePart(inputPath), FileNamePart(subRipPath), stream.palette};
        WriteOutputFile(outputStem + ReviewExtension, MakeReviewPage(source, shown, entries.all), input.files,
                        outcome);
    }
    ListDoubtfulEntries(subRipPath, shown);
    ListPicturesWithoutEntry(stream.name, shown);
}

}  // namespace

void RecogniseInput(const std::string& path, InputPart part, const RunOptions& options, FileOutcome* outcome) {
    const InputStreams input = ReadInputStreams(path, part, outcome);             // input
    if (!input.opened) return;
    for (const UnitStream& stream : input.streams) RecogniseStream(stream, input, options, outcome);
}

}  // namespace ostrel::ocr
