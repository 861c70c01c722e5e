// SPDX-License-Identifier: GPL-3.0-or-later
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
//   entries        subtitle_entries  entries and their numbers, and with
//                  hearing_impaired  -hi:drop without sound descriptions
//                                    and speaker labels
//   output         output_formats    SubRip, WebVTT, ASS (each with its
//                  review_page       forced entries), review page
//
// The pictures of a stream are read on several threads (engine_threads).
// When nothing names the stream's language, each installed language reads
// the first pictures and the surest is kept (language_choice, after the
// script: language_scripts); the stages before the engine run once for them
// all. A line the chosen language reads badly is read again in the other
// installed scripts. The engines a run loads are kept until its last input
// is read, so the chosen language's engine reads on without being loaded
// again, and the next input's choice loads none of them again.
#include "ocr/ocr_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <strings.h>
#include <vector>

#include "frontend/output_gate.h"
#include "frontend/run_progress.h"
#include "frontend/path_text.h"
#include "ocr/clean_picture.h"
#include "ocr/common_words.h"
#include "ocr/engine_threads.h"
#include "ocr/engine_words.h"
#include "ocr/index_picture.h"
#include "ocr/language_choice.h"
#include "ocr/language_rules.h"
#include "ocr/language_scripts.h"
#include "ocr/ocr_driver.h"
#include "ocr/line_finder.h"
#include "ocr/picture_record.h"
#include "ocr/read_ahead.h"
#include "ocr/review_page.h"
#include "ocr/slant.h"
#include "ocr/stream_pictures.h"
#include "ocr/stream_report.h"
#include "ocr/subtitle_entries.h"
#include "ocr/text_colours.h"
#include "ocr/word_fixes.h"
#include "platform/ocr_engine.h"
#include "frontend/output_names.h"
#include "platform/terminal.h"
#include "supkit/output_kinds.h"

namespace ostrel::ocr {
namespace {

constexpr char ReviewExtension[] = ".ocr.html";
// A picture of more pixels than the largest frame sub-pictures are shown on
// (1920x1080) is not read. The format allows 4096x4096, on which the reading
// would take seconds and a quarter of a gigabyte for each thread.
constexpr std::int64_t MaxReadPixels = std::int64_t{1920} * 1080;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What the stages before the engine make of a picture, which the engine of
// any language reads.
struct PreparedPicture {
    InkMask ink;
    StackedPicture clean;
};

// The stages before the engine: each adds what it learns to the record.
// None when the picture has no text to read (the problem is noted in it).
std::optional<PreparedPicture> PreparePicture(PictureRecord* picture) {
    if (picture->PixelCount() > MaxReadPixels) {
        picture->problem = PictureProblem::TooLarge;
        return std::nullopt;
    }
    const IndexPicture pixels = DecodeIndexPicture(*picture->header);
    picture->textColours = FindTextColours(pixels, picture->hints).text;   // text layer
    picture->textRgb = MainTextColour(pixels, picture->textColours, picture->hints);
    PreparedPicture prepared;
    prepared.ink = MakeInkMask(pixels, picture->textColours);
    picture->inkBox = InkBounds(prepared.ink);
    if (picture->inkBox.Empty()) {
        picture->problem = PictureProblem::NoReadableText;
        return std::nullopt;
    }
    for (const PixelBox& line : FindTextLines(prepared.ink, picture->inkBox))   // lines
        picture->bands.push_back({line, MeasureSlant(prepared.ink, line)});     // slant
    prepared.clean = StackCleanBands(prepared.ink, picture->bands);             // clean picture
    return prepared;
}

// The languages of the other installed scripts, one of each, and where
// their engines are kept: a line the stream's language reads badly is read
// again with each (language_scripts.h).
struct OtherScripts {
    std::vector<std::string> languages;
    EngineShelf* engines = nullptr;
};

// The engine's reading of lines and the word fixes of `languages`. Arabic
// is read one band at a time: asked for a block, the engine breaks a line
// of joined Arabic letters into pieces on lines of their own.
void ReadAndFix(platform::OcrEngine* engine, const std::string& languages, const StackedPicture& clean,
                const std::vector<TextBand>& bands, const InkMask& ink, std::vector<RecognisedLine>* lines) {
    const std::vector<const LanguageRules*> rules = RulesOfLanguages(languages);
    const Script script = ScriptOfLanguage(languages);
    if (script != Script::Arabic) {
        *lines = ReadWords(engine, clean, bands, ink);                      // engine
    } else if (bands.size() == 1) {
        *lines = ReadWords(engine, clean, bands, ink, platform::OcrLayout::SingleLine);
    } else {
        lines->clear();
        for (std::size_t band = 0; band < bands.size(); ++band) {
            const std::vector<TextBand> alone = {bands[band]};
            for (RecognisedLine& line :
                 ReadWords(engine, StackCleanBands(ink, alone), alone, ink, platform::OcrLayout::SingleLine)) {
                line.band = band;
                lines->push_back(std::move(line));
            }
        }
    }
    for (RecognisedLine& line : *lines) FixMarksOfScript(script, &line);
    const DictionaryCheck known = [engine](const std::string& word) {
        return platform::IsDictionaryWord(engine, word);
    };
    FixWords(lines, rules, known);                                          // word fixes
}

// Takes the italics off lines of a script whose letters do not lean in
// italics as Latin ones do (Hebrew, Arabic, Chinese): the slant measure
// takes their own diagonals for italics.
void UprightUnlessSlanted(Script script, std::vector<RecognisedLine>* lines) {
    if (script == Script::Latin || script == Script::Cyrillic || script == Script::Greek) return;
    for (RecognisedLine& line : *lines) {
        line.italic = false;
        for (RecognisedWord& word : line.words) word.italic = false;
    }
}

// Reads again, in each other script, every band whose lines `own` read
// with a mean confidence below OtherScriptCheck (or not at all), and keeps
// the reading of the script the band fits best.
void ReadOtherScripts(const std::string& own, const OtherScripts& others, const PreparedPicture& prepared,
                      PictureRecord* picture) {
    if (others.languages.empty() || others.engines == nullptr) return;
    std::vector<RecognisedLine> lines;
    for (std::size_t band = 0; band < picture->bands.size(); ++band) {
        std::vector<RecognisedLine> best;
        for (RecognisedLine& line : picture->lines) {
            if (line.band == band) best.push_back(std::move(line));
        }
        if (best.empty() || MeanConfidence(best) < OtherScriptCheck) {
            double bestFit = ScriptFit(best, ScriptOfLanguage(own)) + OtherScriptMargin;
            const std::vector<TextBand> alone = {picture->bands[band]};
            const StackedPicture clean = StackCleanBands(prepared.ink, alone);
            for (const std::string& language : others.languages) {
                platform::OcrEnginePtr engine = others.engines->Take(language);
                if (engine == nullptr) continue;
                std::vector<RecognisedLine> read;
                ReadAndFix(engine.get(), language, clean, alone, prepared.ink, &read);
                others.engines->HandBack(language, std::move(engine));
                const double fit = ScriptFit(read, ScriptOfLanguage(language));
                if (fit <= bestFit) continue;
                bestFit = fit;
                UprightUnlessSlanted(ScriptOfLanguage(language), &read);
                for (RecognisedLine& line : read) line.band = band;
                best = std::move(read);
            }
        }
        for (RecognisedLine& line : best) lines.push_back(std::move(line));
    }
    picture->lines = std::move(lines);
}

// The picture's confidence, and whether it holds readable text.
void ConcludeReading(PictureRecord* picture) {
    picture->confidence = MeanConfidence(picture->lines);
    picture->problem =
        picture->confidence < ReadableConfidence ? PictureProblem::NoReadableText : PictureProblem::None;
}

// The engine's reading of a prepared picture in `languages`, the word
// fixes, and with `others` the lines of other scripts.
void ReadPrepared(platform::OcrEngine* engine, const std::string& languages, const PreparedPicture& prepared,
                  const OtherScripts* others, PictureRecord* picture) {
    ReadAndFix(engine, languages, prepared.clean, picture->bands, prepared.ink, &picture->lines);
    UprightUnlessSlanted(ScriptOfLanguage(languages), &picture->lines);
    if (others != nullptr) ReadOtherScripts(languages, *others, prepared, picture);
    ConcludeReading(picture);
}

// Reads one shown picture, from the text layer to the word fixes.
void ReadPicture(platform::OcrEngine* engine, const std::string& languages, const OtherScripts* others,
                 PictureRecord* picture) {
    const std::optional<PreparedPicture> prepared = PreparePicture(picture);
    if (prepared) ReadPrepared(engine, languages, *prepared, others, picture);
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
// `before` of the stream's `total` pictures were read already.
ThreadedRunResult ReadRecords(std::span<PictureRecord> records, const std::string& languages,
                              const OtherScripts& others, int threads, EngineShelf* engines, OutputGate* gate,
                              std::size_t before, std::size_t total) {
    const ThreadSettings settings{languages, threads, platform::StandardErrorIsTerminal(), gate, before, total};
    const PictureStep step = [&records, &languages, &others](platform::OcrEngine* engine, std::size_t i) {
        ReadPicture(engine, languages, &others, &records[i]);                // text layer to word fixes
    };
    return RunOnThreads(records.size(), settings, step, engines);
}

// The mean confidence of the words of `records`.
double MeanWordConfidence(const std::vector<PictureRecord>& records) {
    std::vector<RecognisedLine> lines;
    for (const PictureRecord& record : records) lines.insert(lines.end(), record.lines.begin(), record.lines.end());
    return MeanConfidence(lines);
}

// The words of `records` as read.
std::vector<std::string> WordsRead(const std::vector<PictureRecord>& records) {
    std::vector<std::string> words;
    for (const PictureRecord& record : records) {
        for (const RecognisedLine& line : record.lines) {
            for (const RecognisedWord& word : line.words) words.push_back(word.text);
        }
    }
    return words;
}

// The language a stream's first pictures chose, and how many of its
// pictures are read with it.
struct EvidenceOutcome {
    std::string language;
    std::size_t read = 0;
    std::string evidence;  // the choice and its reason
};

// The script trial reads the first pictures until they hold this many
// lines: a line or two tell a script, and one language of each installed
// script reads them.
constexpr std::size_t ScriptTrialLines = 3;

// What the script trial found.
struct ScriptTrial {
    std::vector<std::string> languages;  // the installed languages of the script; empty when an engine cannot start
    std::string why;                     // the fits of the scripts tried
    std::vector<PictureRecord> readings;  // the first pictures as the first of `languages` read them
};

// The installed languages of the script the pictures that hold the first
// ScriptTrialLines lines fit best: one language of each script of
// `scripts` reads them (ScriptFit), until one fits well.
ScriptTrial ChooseScript(const std::vector<std::vector<std::string>>& scripts, const std::vector<PictureRecord>& shown,
                         const std::vector<std::optional<PreparedPicture>>& prepared, int threads,
                         EngineShelf* engines) {
    std::vector<std::string> trial;
    std::vector<std::size_t> groups;
    for (std::size_t g = 0; g < scripts.size(); ++g) {
        if (ScriptOfLanguage(scripts[g].front()) == Script::Other) continue;
        trial.push_back(scripts[g].front());
        groups.push_back(g);
    }
    if (trial.size() < 2) return {trial.empty() ? scripts.front() : scripts[groups.front()], {}, {}};
    std::size_t count = 0;
    for (std::size_t lines = 0; count < prepared.size() && lines < ScriptTrialLines; ++count)
        lines += shown[count].bands.size();
    std::vector<std::optional<double>> fits(trial.size());
    std::vector<std::vector<PictureRecord>> readings(trial.size());
    std::atomic<bool> decided{false};
    const LanguageStep step = [&](platform::OcrEngine* engine, std::size_t t) {
        std::vector<RecognisedLine> lines;
        for (std::size_t i = 0; i < count; ++i) {
            readings[t].push_back(shown[i]);
            if (!prepared[i]) continue;
            ReadPrepared(engine, trial[t], *prepared[i], nullptr, &readings[t].back());
            lines.insert(lines.end(), readings[t].back().lines.begin(), readings[t].back().lines.end());
        }
        fits[t] = ScriptFit(lines, ScriptOfLanguage(trial[t]));
        if (*fits[t] >= DecisiveScriptFit) decided = true;
    };
    const LanguageWanted wanted = [&decided](std::size_t) { return !decided; };
    if (RunPerLanguage(trial, threads, step, engines, nullptr, wanted) == ThreadedRunResult::EngineCannotStart)
        return {};
    ScriptTrial found;
    std::size_t best = 0;
    for (std::size_t t = 1; t < trial.size(); ++t) {
        if (fits[t] && (!fits[best] || *fits[t] > *fits[best])) best = t;
    }
    const auto rounded = [](double fit) { return std::to_string(static_cast<int>(std::lround(fit))); };
    std::string* why = &found.why;
    *why = std::string("script ") + ScriptName(ScriptOfLanguage(trial[best])) + " " + rounded(fits[best].value_or(0));
    const char* separator = " against ";
    for (std::size_t t = 0; t < trial.size(); ++t) {
        if (t == best || !fits[t]) continue;
        *why += separator + std::string(ScriptName(ScriptOfLanguage(trial[t]))) + " " + rounded(*fits[t]);
        separator = ", ";
    }
    found.languages = scripts[groups[best]];
    found.readings = std::move(readings[best]);
    return found;
}

// Finds the script of the first pictures when the candidates are of more
// than one, then reads them with each candidate of that script until one's
// evidence is decisive (a quarter of its words among its common words,
// DecisiveEvidence), keeps the records of the language of the best
// evidence, with the lines of other scripts read in theirs, and says which
// it was and why. A thread with no candidate left reads on with the leading language
// (read_ahead); what it read is kept when that language is chosen. None
// when an engine cannot start (noted). The engines stay in `engines` for the
// rest of the stream.
std::optional<EvidenceOutcome> ChooseByEvidence(const UnitStream& stream, const LanguageChoice& choice,
                                                std::vector<PictureRecord>* shown, int threads, EngineShelf* engines,
                                                FileOutcome* outcome) {
    // The stages before the engine run once for every candidate.
    std::vector<std::optional<PreparedPicture>> prepared;  // none where a picture has no text to read
    std::size_t lines = 0;
    while (prepared.size() < shown->size() && !EnoughEvidence(prepared.size(), lines)) {
        PictureRecord& picture = (*shown)[prepared.size()];
        prepared.push_back(PreparePicture(&picture));
        lines += picture.bands.size();
    }
    const std::size_t first = prepared.size();
    const std::vector<std::string>& all = choice.candidates;
    if (first == 0) return EvidenceOutcome{all.front(), 0, "no picture holds text to choose by"};
    ScriptTrial script{all, {}, {}};
    if (LanguagesByScript(all).size() > 1) {
        script = ChooseScript(LanguagesByScript(all), *shown, prepared, threads, engines);
        if (script.languages.empty()) {
            NoteProblem(outcome, "the text engine cannot start with one of the installed languages");
            return std::nullopt;
        }
    }
    const std::vector<std::string>& candidates = script.languages;
    const OtherScripts others{OtherScriptLanguages(candidates.front(), choice.scripts), engines};
    std::vector<std::vector<PictureRecord>> readings(candidates.size(), std::vector<PictureRecord>(first));
    std::vector<std::optional<LanguageScore>> scores(candidates.size());
    std::atomic<bool> decided{false};
    const ReadAhead::ReadStep readOn = [&others](platform::OcrEngine* engine, const std::string& languages,
                                                 PictureRecord* picture) {
        ReadPicture(engine, languages, &others, picture);
    };
    ReadAhead ahead(std::span<const PictureRecord>(*shown).subspan(first), candidates, readOn);
    const LanguageStep step = [&](platform::OcrEngine* engine, std::size_t c) {
        // The script trial read the first of them with the script's first language.
        const std::size_t done = c == 0 ? script.readings.size() : 0;
        std::copy(script.readings.begin(), script.readings.begin() + static_cast<std::ptrdiff_t>(done),
                  readings[c].begin());
        for (std::size_t i = done; i < first; ++i) {
            readings[c][i] = (*shown)[i];
            if (prepared[i]) ReadPrepared(engine, candidates[c], *prepared[i], nullptr, &readings[c][i]);
        }
        std::size_t words = 0;
        const std::vector<std::string> read = WordsRead(readings[c]);
        const std::string& code = candidates[c];
        const double known =
            KnownShare(read, [engine](const std::string& word) { return platform::IsDictionaryWord(engine, word); },
                       &words);
        const double common = !HasCommonWords(code) ? -1.0 : KnownShare(read, [&code](const std::string& word) {
            return IsCommonWord(code, word);
        });
        const LanguageScore score{code, MeanWordConfidence(readings[c]), known, common};
        scores[c] = score;
        if (DecisiveEvidence(score, words)) decided = true;
        ahead.NoteScore(c, EvidenceOf(score));
    };
    const SpareStep spare = [&ahead](EngineShelf* shelf) { return ahead.ReadNext(shelf); };
    const LanguageWanted wanted = [&decided](std::size_t) { return !decided; };
    if (RunPerLanguage(candidates, threads, step, engines, spare, wanted) == ThreadedRunResult::EngineCannotStart) {
        NoteProblem(outcome, "the text engine cannot start with one of the installed languages");
        return std::nullopt;
    }
    std::vector<LanguageScore> read;
    std::vector<std::size_t> readIndex;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (scores[c]) read.push_back(*scores[c]), readIndex.push_back(c);
    }
    const std::size_t chosen = SurestLanguage(read);
    const std::size_t chosenIndex = readIndex[chosen];
    std::string evidence = EvidenceNote(read, chosen, first);
    // The lines of other scripts among the first pictures.
    for (std::size_t i = 0; i < first; ++i) {
        if (!prepared[i]) continue;
        ReadOtherScripts(candidates[chosenIndex], others, *prepared[i], &readings[chosenIndex][i]);
        ConcludeReading(&readings[chosenIndex][i]);
    }
    std::move(readings[chosenIndex].begin(), readings[chosenIndex].end(), shown->begin());
    std::vector<PictureRecord> readOnward = ahead.TakeReadings(candidates[chosenIndex]);
    std::move(readOnward.begin(), readOnward.end(), shown->begin() + static_cast<std::ptrdiff_t>(first));
    if (!script.why.empty()) evidence += ", " + script.why;
    outcome->notes.push_back(stream.name + ": " + evidence);
    return EvidenceOutcome{candidates[chosenIndex], first + readOnward.size(), evidence};
}

// The frame the stream's pictures are placed in: the stream's own, or a
// guess from the pictures.
int FrameHeightOf(const UnitStream& stream) {
    return stream.frameHeight > 0 ? stream.frameHeight : GuessFrameHeight(stream.blocks);
}

// The frame the stream is shown on, for the ASS head.
PlayFrame PlayFrameOf(const UnitStream& stream) {
    PlayFrame frame;
    frame.width = stream.shownWidth > 0 ? stream.shownWidth : PlayFrame{}.width;
    frame.height = stream.shownHeight > 0 ? stream.shownHeight : FrameHeightOf(stream);
    return frame;
}

// The format whose file -o: names: the one whose extension its name has,
// else the first.
std::size_t NamedFormat(const OptionList& options, const OutputFormats& formats) {
    const std::string extension = ExtensionOf(NamedOutput(options));
    for (std::size_t k = 0; k < formats.size(); ++k) {
        if (strcasecmp(extension.c_str(), FormatExtension(formats[k])) == 0) return k;
    }
    return 0;
}

// Claims one output per format (with its forced entries, and the review
// page beside the first format's), in the order of the formats. Without
// -o: each is named by the gate's table on its own; with it, the format it
// names takes that name and the others take it with their own extension.
// Empty when one is refused (noted): then none is written.
std::vector<OutputFile*> CreateFormatOutputs(const UnitStream& stream, const InputStreams& input,
                                             const RunOptions& options, FileOutcome* outcome) {
    const OutputFormats& formats = options.formats;
    const bool named = options.commandLine != nullptr && NamesOutput(*options.commandLine);
    const std::size_t lead = named ? NamedFormat(*options.commandLine, formats) : 0;
    std::vector<OutputFile*> files(formats.size(), nullptr);
    const auto create = [&](std::size_t k, const std::string& derivedFrom) {
        std::vector<OutputCompanion> companions = {
            {ForcedFormatExtension(formats[k]), OutputUse::HandEdited, nullptr, false}};
        if (k == 0) companions.push_back({ReviewExtension, OutputUse::Regenerated, ForeignToText, false});
        OutputRequest request{input.outputBase, stream.outputBase, FormatExtension(formats[k]), OutputUse::HandEdited,
                              {}, nullptr, false};
        if (!derivedFrom.empty()) {
            std::string path = derivedFrom;
            ChangeExtension(&path, FormatExtension(formats[k]));
            request = DerivedRequest(input.outputBase, path, OutputUse::HandEdited, nullptr);
        }
        request.companions = companions;
        files[k] = CreateOutput(options.gate, request, outcome);
        return files[k] != nullptr;
    };
    bool made = create(lead, {});
    const std::string leadPath = made && named ? files[lead]->path : std::string();
    for (std::size_t k = 0; k < formats.size() && made; ++k) {
        if (k != lead) made = create(k, leadPath);
    }
    if (made) return files;
    for (OutputFile* file : files) {
        if (file != nullptr) DiscardOutput(options.gate, file);
    }
    return {};
}

// Recognises one stream and writes its outputs. `engines` holds the engines
// the input's earlier streams loaded, and keeps those this one loads.
void RecogniseStream(const UnitStream& stream, const InputStreams& input, const RunOptions& options,
                     EngineShelf* engines, FileOutcome* outcome) {
    const std::string& inputPath = input.files.front();
    outcome->report.currentTrack = stream.track;
    TrackReport* track = ReportedTrack(&outcome->report, stream.track);
    const std::optional<LanguageChoice> choice = StreamLanguages(stream, options, outcome);
    if (!choice) return;
    // The outputs are claimed before the pictures are read: a name that
    // cannot be written fails now, not after the reading.
    const std::vector<OutputFile*> files = CreateFormatOutputs(stream, input, options, outcome);
    if (files.empty()) return;
    const std::string mainPath = files.front()->path;
    for (const OutputFile* file : files) AnnounceOutput(*options.gate, inputPath, file->path);
    const auto discard = [&]() {
        for (OutputFile* file : files) DiscardOutput(options.gate, file);
    };

    StreamPictures pictures = ListShownPictures(stream);                    // input
    ListBlocksWithoutShow(stream.name, pictures.blocksWithoutShow, outcome);
    std::vector<PictureRecord>& shown = pictures.shown;
    std::string languages = choice->languages;
    std::size_t alreadyRead = 0;
    track->ocrEvidence = !options.language.empty() ? "-lang:" + options.language
                         : choice->candidates.empty() && !stream.languageId.empty() &&
                                   choice->languages == EngineLanguageCode(stream.languageId)
                             ? "the track's language " + stream.languageId
                             : "the only language installed";
    ReportPictures(options.gate, 0, shown.size());
    if (!choice->candidates.empty()) {                                       // language by evidence
        const std::optional<EvidenceOutcome> chosen =
            ChooseByEvidence(stream, *choice, &shown, options.threads, engines, outcome);
        if (!chosen) return discard();
        languages = chosen->language;
        alreadyRead = chosen->read;
        track->ocrEvidence = chosen->evidence;
    }
    track->ocrLanguage = languages;
    const std::span<PictureRecord> rest = std::span<PictureRecord>(shown).subspan(alreadyRead);
    const OtherScripts others{OtherScriptLanguages(languages, choice->scripts), engines};
    if (ReadRecords(rest, languages, others, options.threads, engines, options.gate, alreadyRead, shown.size()) ==
        ThreadedRunResult::EngineCannotStart) {
        NoteProblem(outcome, "the text engine cannot start with " + Quoted(languages));
        return discard();
    }
    const StreamEntries entries =
        MakeStreamEntries(&shown, FrameHeightOf(stream), options.dropHearingImpaired);   // entries, hearing impaired
    const PlayFrame frame = PlayFrameOf(stream);
    for (std::size_t k = 0; k < files.size(); ++k) {                                    // output
        const OutputFormat format = options.formats[k];
        WriteWholeOutput(files[k], FormatOutputFile(format, entries.all, frame));
        if (!entries.forced.empty())
            WriteWholeOutput(CompanionOf(files[k], ForcedFormatExtension(format)),
                             FormatOutputFile(format, entries.forced, frame));
        else  // the name is free for a forced track of the same language
            ReleaseCompanion(options.gate, files[k], ForcedFormatExtension(format));
    }
    if (options.review) {
        const ReviewSource source{FileNamePart(inputPath), FileNamePart(mainPath), stream.palette,
                                  options.formats.front(), frame};
        WriteWholeOutput(CompanionOf(files.front(), ReviewExtension), MakeReviewPage(source, shown, entries.all));
    }
    ListDoubtfulEntries(mainPath, shown, outcome);
    track->entries = entries.all.size();
    track->doubtful = static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](const PictureRecord& picture) {
        return picture.entryNumber != 0 && picture.AnyDoubtful();
    }));
    if (!entries.forced.empty()) track->flags.push_back("forced entries");
    ListPicturesWithoutEntry(stream.name, shown, outcome);
}

}  // namespace

void RecogniseInput(InputSource* source, InputPart part, const RunOptions& options, FileOutcome* outcome) {
    const InputStreams input = ReadInputStreams(source, part, outcome);           // input
    if (!input.opened) return;
    EngineShelf own;
    EngineShelf* engines = options.engines != nullptr ? options.engines : &own;
    for (const UnitStream& stream : input.streams) RecogniseStream(stream, input, options, engines, outcome);
}

}  // namespace ostrel::ocr
