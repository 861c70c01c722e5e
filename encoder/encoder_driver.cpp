// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder driver: two passes over an input file, the log, and the
// blocks written to the ".sup". The passes see the input as settings
// commands and subtitle events, whichever kind of file it is.
#include "encoder/encoder_driver.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

#include "encoder/bitmap_file.h"
#include "encoder/bitmap_reference.h"
#include "encoder/charset_option.h"
#include "encoder/picture_file.h"
#include "encoder/input_kind.h"
#include "encoder/pgs_pictures.h"
#include "encoder/settings.h"
#include "encoder/subtitle_source.h"
#include "encoder/text_renderer.h"
#include "frontend/command_line.h"
#include "frontend/output_gate.h"
#include "supkit/output_kinds.h"
#include "frontend/path_text.h"
#include "frontend/text_output.h"
#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "supkit/block_writer.h"
#include "supkit/frame_time.h"
#include "supkit/control_header_builder.h"
#include "supkit/data_file.h"
#include "supkit/indexed_bitmap.h"
#include "supkit/pgs_writer.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace ostrel {
namespace {

constexpr int CheckPass = 0;
constexpr int EncodePass = 1;
constexpr std::int64_t MaxTimeStamp = 0xFFFFFFFFLL;
constexpr std::int64_t MaxDelayWord = 0xFFFF;
constexpr std::int32_t PictureLinesSpared = 4;  // the text picture is FrameH - 4 lines high

constexpr char DetectedErrors[] = "Encoding process detected errors in source text.";
constexpr char EncodingForced[] = "Encoding forced.";
constexpr char EncodingInterrupted[] = "Encoding interrupted.";
constexpr char UnsupportedGraphicMode[] = "Fatal error - unsupported graphic mode.";

// What a pass, or one subtitle of it, came to: whether it reported a
// problem in the log (the error flag), and whether it gave the file up
// (after a fatal message).
struct PassResult {
    bool problems = false;
    bool gaveUp = false;
};

// Everything one call works with; gone when the call returns.
struct EncoderRun {
    const OptionList* options = nullptr;
    std::string sourcePath;
    std::string supPath;
    std::string logPath;
    std::string profilePath;
    EncoderSettings builtIn;
    EncoderSettings settings;
    SubtitleSource source;
    RenderResources render;
    bool renderReady = false;
    TextOutputFile log;
    bool hasLog = false;
    DataFile output;
    OutputGate* gate = nullptr;
    int pass = CheckPass;
    FileOutcome outcome;
    std::int32_t subtitleCount = 0;
    std::int32_t dumpCounter = 0;
    bool perPixel = false;
    IndexedBitmap picture;
    SubtitleEvent event;  // the current subtitle
    SubtitleBlock block;
    // "-pgs": a Blu-ray PGS stream in its frame, written display set by display set.
    bool pgs = false;
    PgsVideoFormat pgsFormat;
    PgsWriter pgsWriter;
    std::vector<std::uint8_t> pgsBytes;
};

// Writes a check-pass line to the log, or to standard output without one.
void WriteCheckLine(EncoderRun* run, const std::string& line) {
    if (run->hasLog)
        TextWrite(&run->log, line);
    else
        std::fputs(line.c_str(), stdout);
}

constexpr char Error[] = "error:  ";
constexpr char Warning[] = "warning:";

// Reports a problem of the current subtitle under its label. Returns true:
// an error or a warning in the check pass is a problem.
bool Report(EncoderRun* run, const char* kind, const char* what, long long value) {
    char line[96];
    std::snprintf(line, sizeof line, " - %s = %lld\n", what, value);
    WriteCheckLine(run, std::string("  ") + kind + " " + run->event.label + line);
    return true;
}

// Reports what the input's reader found wrong with the current subtitle.
// True when it found anything.
bool ReportReaderProblems(EncoderRun* run) {
    for (const std::string& problem : run->event.problems) WriteCheckLine(run, "  error:   " + problem + "\n");
    return !run->event.problems.empty();
}

// Prints a closing or fatal message on standard output and in the log.
void AnnounceMessage(EncoderRun* run, const char* format, const std::string& message) {
    std::printf(format, message.c_str());
    TextPrintf(&run->log, format, message.c_str());
}

void LogTimeLine(EncoderRun* run, const char* format) {
    const platform::LocalTime now = platform::CurrentLocalTime();
    TextPrintf(&run->log, format, now.year, now.month, now.day, now.hour, now.minute, now.second);
}

void WriteSettingsBlock(EncoderRun* run) {
    char block[256];
    std::snprintf(block, sizeof block,
                  "\n  FrameW    = %d\n  FrameH    = %d\n  FrameRate = %g\n  Delay     = %d\n\n",
                  run->settings.FrameW, run->settings.FrameH, run->settings.FrameRate, run->settings.Delay);
    WriteCheckLine(run, block);
}

// A PGS stream's frame is chosen once for the file (ChoosePgsFormat); no
// FrameW or FrameH of the profile or the source changes it.
void KeepPgsFrame(EncoderRun* run) {
    if (!run->pgs) return;
    run->settings.FrameW = run->pgsFormat.width;
    run->settings.FrameH = run->pgsFormat.height;
}

// Both passes start from the same values: the built-in record, then the
// profile's layers.
void LoadPassSettings(EncoderRun* run) {
    run->settings = run->builtIn;
    LoadProfileSection(&run->settings, run->profilePath, "Default", run->builtIn);
    std::string profile;
    if (GetOptionValue(run->options, "p:", &profile)) {
        // What the named section leaves out stays as [Default] gave it.
        const EncoderSettings underneath = run->settings;
        LoadProfileSection(&run->settings, run->profilePath, profile.c_str(), underneath);
    }
    KeepPgsFrame(run);
}

// Start tick and hide delay of the current subtitle, in 64 bits.
std::int64_t StartTicks(const EncoderRun& run) { return run.event.startTicks; }
std::int64_t HideDelayTicks(const EncoderRun& run) { return run.event.durationTicks; }

// The delay word that the hide delay is written as.
std::int64_t HideDelayWord(const EncoderRun& run) { return DelayWordOf(HideDelayTicks(run)); }

bool TimesRepresentable(const EncoderRun& run) {
    const std::int64_t start = StartTicks(run);
    const std::int64_t hide = HideDelayTicks(run);
    // A PGS stream clears the screen with a time stamp of its own.
    if (run.pgs) return start >= 0 && start <= MaxTimeStamp && hide >= 0 && start + hide <= MaxTimeStamp;
    const std::int64_t word = HideDelayWord(run);
    return start >= 0 && start <= MaxTimeStamp && hide >= 0 && word <= MaxDelayWord;
}

// Time stamps are 32-bit and delays 16-bit words of 1024 ticks: a subtitle
// whose times do not fit is reported instead of being written wrapped.
// True when something was reported.
bool CheckTimes(EncoderRun* run) {
    // Times are reported in the input's own unit: frames, or milliseconds.
    const std::int64_t unit = run->event.ticksPerReportUnit;
    bool reported = false;
    const std::int64_t start = StartTicks(*run);
    if (start < 0 || start > MaxTimeStamp) reported = Report(run, Error, "time  ", start / unit);
    const std::int64_t hide = HideDelayTicks(*run);
    const bool tooLong = run->pgs ? start + hide > MaxTimeStamp : HideDelayWord(*run) > MaxDelayWord;
    if (hide < 0 || tooLong) reported = Report(run, Error, "length", hide / unit);
    return reported;
}

bool CheckTextSize(EncoderRun* run, const TextRect& rect) {
    const std::int64_t width = static_cast<std::int64_t>(rect.right) - rect.left;
    const std::int64_t height = static_cast<std::int64_t>(rect.bottom) - rect.top;
    const EncoderSettings& s = run->settings;
    bool reported = false;
    if (s.FrameW < width)
        reported = Report(run, Error, "width ", width);
    else if (95LL * s.FrameW < 100 * width)
        reported = Report(run, Warning, "width ", width);
    if (s.FrameH < height + s.Indent)
        reported = Report(run, Error, "height", height);
    else if (s.FrameH < height + 2LL * s.Indent)
        reported = Report(run, Warning, "height", height);
    return reported;
}

bool CheckBitmapSize(EncoderRun* run) {
    const IndexedBitmap& picture = run->picture;
    bool reported = false;
    if (picture.width > run->settings.FrameW) reported = Report(run, Error, "width ", picture.width);
    if (picture.height > run->settings.FrameH) reported = Report(run, Error, "height", picture.height);
    return reported;
}

// Loads the external bitmap; false (after the fatal message) when it fails.
bool LoadReferencedBitmap(EncoderRun* run, const std::string& reference) {
    const std::string path = ResolveBitmapReference(reference, run->sourcePath);
    if (LoadPictureFile(path.c_str(), &run->picture) == BitmapFileResult::Ok) return true;
    AnnounceMessage(run, "\n  %s\n", "Fatal error - cannot load bitmap " + reference + ".");
    NoteProblem(&run->outcome, "cannot load bitmap \"" + path + "\" named in \"" + run->sourcePath + "\"");
    return false;
}

void DumpPicture(EncoderRun* run) {
    ++run->dumpCounter;
    std::string name = run->sourcePath;
    ChangeExtension(&name, "");
    char number[32];
    std::snprintf(number, sizeof number, "_%06d.bmp", run->dumpCounter);
    std::vector<std::uint8_t> bytes;
    if (SaveBitmapFile(run->picture, &bytes) != BitmapFileResult::Ok) return;
    const OutputRequest request = DerivedRequest(run->sourcePath, name + number, OutputUse::Regenerated, ForeignToPicture);
    if (OutputFile* dump = CreateOutput(run->gate, request, &run->outcome)) {
        WriteOutput(dump, bytes);
        FinishOutput(dump);
    }
}

// Builds the show and hide headers of the current subtitle and appends the
// block. A subtitle whose times or sub-picture do not fit is reported and
// left out; the others are written.
// The current subtitle stands at the top of the frame when OnTop says so or
// when it asks for it itself.
std::int32_t PlacedOnTop(const EncoderRun& run) { return run.event.onTop ? 1 : run.settings.OnTop; }

// The current subtitle as a PGS picture: a PNG or bitmap with its own
// colours (a bitmap's background transparent), text in the colours a DVD
// stream shows it with; placed in the frame as a DVD stream places it. `problem` says what keeps it out.
PgsPicture CurrentPgsPicture(EncoderRun* run, std::string* problem) {
    const EncoderSettings& s = run->settings;
    const FrameSize frame{s.FrameW, s.FrameH};
    const std::int32_t onTop = PlacedOnTop(*run);
    PgsPicture picture;
    const std::string path =
        run->event.kind == EventKind::Picture ? ResolveBitmapReference(run->event.picture, run->sourcePath) : "";
    if (!path.empty()) {
        RgbaPicture colours;
        const bool png = IsPngFile(path.c_str());
        if ((png ? LoadPngColours(path.c_str(), &colours) : LoadBitmapColours(path.c_str(), &colours)) !=
            BitmapFileResult::Ok) {
            *problem = "cannot load the colours of " + run->event.picture;
            return picture;
        }
        if (!png) ClearBitmapBackground(&colours);
        const DisplayRect rect = PlacePicture(colours.width, colours.height, frame, onTop, s.Indent);
        picture = PgsPictureOfColours(colours, rect.left, rect.top, s.FrameW, s.FrameH, problem);
    } else {
        const DisplayRect rect = PlacePicture(run->picture.width, run->picture.height, frame, onTop, s.Indent);
        picture = PgsPictureOfGrey(run->picture, rect.left, rect.top, s.Palette, s.Alpha, s.FrameW, s.FrameH);
    }
    picture.start = static_cast<std::uint32_t>(StartTicks(*run));
    picture.end = static_cast<std::uint32_t>(StartTicks(*run) + HideDelayTicks(*run));
    for (PgsPictureObject& object : picture.objects) object.forced = s.Forced != 0;
    return picture;
}

// Appends the current subtitle's display sets (after the set that clears the
// one before it) to the PGS stream. A subtitle with nothing visible is left
// out; one the format cannot hold is reported and left out.
bool WritePgsSubtitle(EncoderRun* run) {
    if (!TimesRepresentable(*run)) return true;
    std::string problem;
    const PgsPicture picture = CurrentPgsPicture(run, &problem);
    if (problem.empty() && picture.objects.empty()) {
        WriteCheckLine(run, "  warning: " + run->event.label + " - nothing visible, not written\n");
        return true;
    }
    if (problem.empty()) problem = PgsPictureProblem(picture, run->pgsFormat);
    if (problem.empty() && run->pgsWriter.wroteSet && picture.start < run->pgsWriter.lastPts)
        problem = "starts before the subtitle before it";
    if (problem.empty()) {
        const int late = run->pgsWriter.lateSets;
        if (!AppendPgsPicture(&run->pgsWriter, picture, &run->pgsBytes)) problem = "its picture's code is too large";
        if (run->pgsWriter.lateSets > late)
            WriteCheckLine(run, "  warning: " + run->event.label +
                                    " - less time to decode than a player's decoder model needs\n");
    }
    if (!problem.empty()) {
        WriteCheckLine(run, "  error:   " + run->event.label + " - " + problem + ", not written\n");
        return false;
    }
    WriteBytes(&run->output, run->pgsBytes.data(), static_cast<std::uint32_t>(run->pgsBytes.size()));
    run->pgsBytes.clear();
    return true;
}

// True when the subtitle was written or left out for its times (reported in
// the check pass); false when its unit is too large (reported here).
bool WriteSubtitle(EncoderRun* run) {
    if (run->pgs) return WritePgsSubtitle(run);
    if (!TimesRepresentable(*run)) return true;
    const EncoderSettings& s = run->settings;
    const FrameSize frame{s.FrameW, s.FrameH};
    const std::int32_t onTop = PlacedOnTop(*run);
    SubtitleBlock& block = run->block;
    block.headerCount = 2;
    block.headers.assign(2, ControlHeader{});
    block.startTime = static_cast<std::uint32_t>(StartTicks(*run));
    block.spare = 0;
    const UnitStatus shown = BuildControlHeader(&run->picture, frame, onTop, s.Indent, 0, s.Palette, s.Alpha,
                                         &block.headers[0]);
    block.headers[0].forced = s.Forced != 0;
    BuildControlHeader(nullptr, frame, onTop, s.Indent, static_cast<std::int32_t>(HideDelayTicks(*run)),
                       s.Palette, s.Alpha, &block.headers[1]);
    const std::uint32_t unitSize = shown == UnitStatus::Ok ? SubPictureUnitSize(block) : 0;
    if (shown != UnitStatus::Ok || unitSize > MaxUnitSize) {
        char line[96];
        std::snprintf(line, sizeof line, " - bytes  > %u, not written\n", MaxUnitSize);
        WriteCheckLine(run, "  error:   " + run->event.label + line);
        return false;
    }
    if (unitSize > PlayerUnitLimit) {
        char line[96];
        std::snprintf(line, sizeof line, " - bytes  = %u\n", unitSize);
        WriteCheckLine(run, "  warning: " + run->event.label + line);
    }
    WriteSubtitleBlock(&run->output, &block);
    return true;
}

// Renders the current text subtitle: measured only in the check pass.
RenderStatus RenderEvent(EncoderRun* run, TextRect* rect) {
    if (!run->renderReady) {
        run->render = MakeRenderResources();
        run->renderReady = true;
    }
    const EncoderSettings& s = run->settings;
    RenderSettings settings;
    settings.measureOnly = run->pass == CheckPass;
    settings.perPixel = run->perPixel;
    settings.onTop = PlacedOnTop(*run);
    settings.indent = s.Indent;
    settings.dynamicSize = s.DynamicSize;
    settings.rightToLeft = s.RightToLeft;
    settings.directionFromText = run->event.directionFromText;
    settings.font = s.Font;
    settings.contour = s.Contour;
    settings.size = {s.FrameW, s.FrameH - PictureLinesSpared};
    settings.resources = &run->render;
    return RenderSubtitleText(run->event.text, settings, rect, &run->picture);
}

// One subtitle, in either pass.
PassResult HandleSubtitle(EncoderRun* run) {
    PassResult result;
    ++run->subtitleCount;
    if (run->subtitleCount == 1 && run->pass == CheckPass) WriteSettingsBlock(run);
    if (run->pass == CheckPass) result.problems = ReportReaderProblems(run);
    if (run->event.kind == EventKind::Nothing) return result;
    run->picture = IndexedBitmap{};

    if (run->event.kind == EventKind::Picture) {
        if (!LoadReferencedBitmap(run, run->event.picture)) return {result.problems, true};
        if (run->pass == CheckPass && CheckBitmapSize(run)) result.problems = true;
    } else {
        TextRect rect;
        if (RenderEvent(run, &rect) == RenderStatus::NoPicture) {
            AnnounceMessage(run, "\n  %s\n", UnsupportedGraphicMode);
            return {true, true};
        }
        if (run->pass == CheckPass && CheckTextSize(run, rect)) result.problems = true;
        if (run->pass == EncodePass && run->settings.ShowBitmap != 0) DumpPicture(run);
    }

    if (run->pass == CheckPass) {
        if (CheckTimes(run)) result.problems = true;
    } else if (!WriteSubtitle(run)) {
        result.problems = true;
    }
    return result;
}

void NoteSetting(EncoderRun* run, const std::string& where, const std::string& problem);
void CheckFontName(EncoderRun* run, const std::string& where);

bool IsFontNameCommand(const std::string& command) {
    std::string key;
    std::string value;
    SplitKeyValue(command.c_str(), &key, &value);
    return platform::EqualsIgnoringAsciiCase(key, "FONTNAME");
}

// A command of the source text whose value does not parse is noted with its line.
void CheckCommandValue(EncoderRun* run, const SourceItem& item) {
    std::string key;
    std::string value;
    SplitKeyValue(item.command.c_str(), &key, &value);
    const std::string problem = SettingValueProblem(key, value);
    if (!problem.empty())
        NoteSetting(run, "\"" + run->sourcePath + "\" line " + std::to_string(item.line), key + "=" + value + " " + problem);
}

// One pass over the input; it stops at the first subtitle that gives the file up.
PassResult RunPass(EncoderRun* run, int pass) {
    run->pass = pass;
    LoadPassSettings(run);
    run->perPixel = HasOption(run->options, "pixel") != 0;
    StartSourcePass(&run->source, run->settings);
    run->subtitleCount = 0;
    run->dumpCounter = 0;

    PassResult result;
    SourceItem item;
    while (NextSourceItem(&run->source, run->settings, &item)) {
        if (item.kind == SourceItemKind::Command) {
            if (pass == CheckPass) CheckCommandValue(run, item);
            ApplyCommand(&run->settings, item.command.c_str(), run->builtIn, run->subtitleCount);
            KeepPgsFrame(run);
            if (pass == CheckPass && IsFontNameCommand(item.command))
                CheckFontName(run, "\"" + run->sourcePath + "\" line " + std::to_string(item.line));
            continue;
        }
        run->event = std::move(item.event);
        const PassResult subtitle = HandleSubtitle(run);
        result.problems = result.problems || subtitle.problems;
        if (subtitle.gaveUp) return {result.problems, true};
    }
    return result;
}

// Closes a check pass that found problems. True when the encoding goes on
// all the same ("-force").
bool FinishCheckPass(EncoderRun* run) {
    AnnounceMessage(run, "\n  %s\n", DetectedErrors);
    const bool forced = HasOption(run->options, "force") != 0;
    AnnounceMessage(run, "  %s\n", forced ? EncodingForced : EncodingInterrupted);
    return forced;
}

// Bytes enough to know a sub-picture stream, a VobSub file or a picture.
constexpr std::size_t InputHeadBytes = 64;

// What keeps a source from holding anything to encode: no subtitle line
// among lines that are no settings command either (plain prose), or no
// subtitle at all (an empty file, comments and commands alone). Empty when
// it holds a subtitle.
std::string NoSubtitlesProblem(EncoderRun* run) {
    StartSourcePass(&run->source, run->builtIn);
    bool strayText = false;
    SourceItem item;
    while (NextSourceItem(&run->source, run->builtIn, &item)) {
        if (item.kind == SourceItemKind::Subtitle) return {};
        if (run->source.format == SourceFormat::SourceText && !IsSettingsCommand(item.command.c_str()))
            strayText = true;
    }
    if (strayText) return "no subtitles in \"" + run->sourcePath + "\"";
    return "\"" + run->sourcePath + "\" holds no subtitles: nothing written";
}

// A note that is no failure (the file is still encoded), which the driver
// prints on standard error.
void Note(EncoderRun* run, std::string note) { run->outcome.notes.push_back(std::move(note)); }

// The profile section whose keys are in force: the "-p:" one, else Default.
std::string ProfileSectionInForce(const OptionList& options) {
    std::string profile;
    if (GetOptionValue(&options, "p:", &profile)) return profile;
    return "Default";
}

// The code page a SubRip file that is not UTF-8 is read in: the one
// "-charset:" names, else the one of a FontCharSet the profile gives, else
// Windows-1252 (the built-in character set is not taken as a choice). False
// when "-charset:" names none the encoder knows.
bool ChooseSubRipCodePage(EncoderRun* run) {
    std::string option;
    if (GetOptionValue(run->options, "charset:", &option)) {
        run->source.subRipFallback = CodePageOfCharsetOption(option);
        return run->source.subRipFallback != 0;
    }
    const std::string section = ProfileSectionInForce(*run->options);
    if (ProfileGivesKey(run->profilePath, section.c_str(), "FontCharSet")) {
        LoadPassSettings(run);
        run->source.subRipFallback = platform::CodePageOfCharSet(run->settings.Font.lfCharSet);
    } else {
        run->source.subRipFallback = platform::DefaultAnsiCodePage;
    }
    return true;
}

// A setting that does not parse: on standard error, and as a note in the
// log (which it does not stop).
void NoteSetting(EncoderRun* run, const std::string& where, const std::string& problem) {
    Note(run, where + ": " + problem);
    TextWrite(&run->log, "  note:    " + where + " - " + problem + "\n");
}

// The face the current font is drawn with, as "family style".
platform::TextFontFace CurrentFace(EncoderRun* run) {
    if (!run->renderReady) {
        run->render = MakeRenderResources();
        run->renderReady = true;
    }
    return FaceOfFont(&run->render, run->settings.Font);
}

std::string FaceText(const platform::TextFontFace& face) {
    return face.style.empty() ? face.family : face.family + " " + face.style;
}

// A FontName that fontconfig cannot match: the face it gives has another family.
void CheckFontName(EncoderRun* run, const std::string& where) {
    const platform::TextFontFace face = CurrentFace(run);
    if (face.asked || face.family.empty()) return;
    const std::string name(run->settings.Font.lfFaceName, strnlen(run->settings.Font.lfFaceName, FaceNameSize));
    NoteSetting(run, where, "FontName=" + name + " matches no font: drawn with " + FaceText(face));
}

// The head's lines after the start line: the profile and sections used,
// the code page of the input, and the profile's settings that do not parse.
void WriteRunHead(EncoderRun* run) {
    std::string profile;
    const bool named = GetOptionValue(run->options, "p:", &profile) != 0;
    std::string sections = "[Default]";
    if (named) sections += " then [" + profile + "]";
    const bool found = platform::PathIsTaken(run->profilePath);
    TextWrite(&run->log, "  Profile   = \"" + run->profilePath + "\" " + (found ? sections : "(none: built-in values)") +
                             "\n");
    std::string codePage;
    if (run->source.format == SourceFormat::SubRip)
        codePage = NeedsFallbackCodePage(run->source.subRipBytes) ? CodePageDisplayName(run->source.subRipFallback)
                                                                  : "UTF-8 (or a byte-order mark)";
    else if (run->source.text.utf8)
        codePage = "UTF-8";
    else
        codePage = CodePageDisplayName(SourceCodePage(run->source.text, run->settings.Font.lfCharSet)) +
                   " (FontCharSet " + std::to_string(run->settings.Font.lfCharSet) + ")";
    TextWrite(&run->log, "  Code page = " + codePage + "\n");
    const std::string face = FaceText(CurrentFace(run));
    TextWrite(&run->log, "  Font      = " + (face.empty() ? std::string("(none found)") : face) + "\n");
    if (run->pgs) {
        char line[96];
        std::snprintf(line, sizeof line, "  Stream    = Blu-ray PGS, %dx%d, frame-rate code 0x%02X\n", run->pgsFormat.width,
                      run->pgsFormat.height, run->pgsFormat.frameRate);
        TextWrite(&run->log, line);
    }
    if (!found) return;
    std::vector<std::string> sectionNames = {"Default"};
    if (named && !profile.empty()) sectionNames.push_back(profile);
    for (const std::string& section : sectionNames) {
        for (const std::string& problem : ProfileValueProblems(run->profilePath, section.c_str()))
            NoteSetting(run, "\"" + run->profilePath + "\" [" + section + "]", problem);
    }
    const std::string& inForce = sectionNames.back();
    if (ProfileGivesKey(run->profilePath, inForce.c_str(), "FontName"))
        CheckFontName(run, "\"" + run->profilePath + "\" [" + inForce + "]");
}

// Refuses the file: nothing is written, and the outcome says why.
FileOutcome Refused(EncoderRun* run, const std::string& message) {
    CloseSourceText(&run->source.text);
    DiscardOutputs(run->gate);
    NoteProblem(&run->outcome, message);
    run->outcome.status = FileStatus::Failed;
    return run->outcome;
}

// Says on standard error where the problems of a file that was not encoded
// are listed, and how to encode it all the same.
void NoteNothingWritten(EncoderRun* run) {
    const std::string where = run->hasLog ? "in \"" + run->logPath + "\"" : "above";
    NoteProblem(&run->outcome, "\"" + run->sourcePath + "\": nothing written; the problems are listed " + where +
                                   " (-force writes the subtitles that fit)");
}

// Keeps the written ".sup" among the input's outputs when it is whole and
// the run wrote it; else drops it, so that a fatal error or a lost write
// leaves no part of a file (the log is still placed: it says why).
void SettleSup(EncoderRun* run, OutputFile* sup, DataFileStatus written, bool wrote) {
    if (written == DataFileStatus::WriteLost)
        NoteProblem(&run->outcome, "cannot write \"" + run->supPath + "\": " + std::strerror(run->output.lostError));
    else if (written != DataFileStatus::Ok)
        NoteFileProblem(&run->outcome, "cannot write", run->supPath);
    if (written != DataFileStatus::Ok || !wrote) DiscardOutput(run->gate, sup);
}

// The ".sup" of a source: a DVD stream (a PGS stream with "-pgs"), made
// again over an older one of its kind, but never over another kind of file.
OutputRequest SupRequest(const std::string& sourcePath, bool pgs) {
    return OutputRequest{sourcePath, sourcePath, ".sup", OutputUse::Regenerated, {},
                         pgs ? ForeignToPgsStream : ForeignToDvdStream, false};
}

// The frame and rate of a PGS stream: "-size:" and "-fr:", else the
// profile's FrameW and FrameH, FrameRate, else 1920x1080 at 23.976. Empty
// when they make a Blu-ray video format, else what is wrong.
std::string ChoosePgsFormat(EncoderRun* run) {
    LoadPassSettings(run);
    const std::string section = ProfileSectionInForce(*run->options);
    const auto profileGives = [&](const char* key) {
        return ProfileGivesKey(run->profilePath, "Default", key) || ProfileGivesKey(run->profilePath, section.c_str(), key);
    };
    PgsVideoFormat format;
    std::string value;
    if (GetOptionValue(run->options, "size:", &value)) {
        ParsePgsSize(value, &format.width, &format.height);
    } else if (profileGives("FrameW") || profileGives("FrameH")) {
        format.width = run->settings.FrameW;
        format.height = run->settings.FrameH;
        if (!IsBluRayFrame(format.width, format.height))
            return "the profile's frame " + std::to_string(format.width) + "x" + std::to_string(format.height) +
                   " is no Blu-ray frame (1920x1080, 1280x720, 720x480, 720x576): say -size: for one";
    }
    if (GetOptionValue(run->options, "fr:", &value)) {
        format.frameRate = PgsFrameRateCode(std::strtod(value.c_str(), nullptr));
    } else if (profileGives("FrameRate")) {
        format.frameRate = PgsFrameRateCode(run->settings.FrameRate);
        if (format.frameRate == 0) {
            char rate[64];
            std::snprintf(rate, sizeof rate, "%g", run->settings.FrameRate);
            return std::string("the profile's FrameRate=") + rate +
                   " is no Blu-ray frame rate (23.976, 24, 25, 29.97, 50, 59.94): say -fr: for one";
        }
    }
    run->pgsFormat = format;
    run->pgsWriter = PgsWriter{};
    run->pgsWriter.format = format;
    run->pgs = true;
    return {};
}

// The log, named after the ".sup".
OutputRequest LogRequest(const std::string& sourcePath, const std::string& supPath) {
    std::string logPath = supPath;
    ChangeExtension(&logPath, ".log");
    return DerivedRequest(sourcePath, logPath, OutputUse::Regenerated, ForeignToText);
}

// Ends the file after a problem the outcome already holds; nothing is written.
FileOutcome Failed(EncoderRun* run) {
    CloseSourceText(&run->source.text);
    DiscardOutputs(run->gate);
    run->outcome.status = FileStatus::Failed;
    return run->outcome;
}

}  // namespace

std::vector<OptionSpec> EncoderOptions() {
    return {
        {"h", false, nullptr},     {"help", false, nullptr},  {"version", false, nullptr},
        {"nolog", false, nullptr}, {"force", false, nullptr}, {"p", true, nullptr},
        {"pixel", false, nullptr}, {"charset", true, nullptr}, {"pgs", false, nullptr},
        {"size", true, PgsSizeOptionProblem}, {"fr", true, PgsRateOptionProblem},
    };
}

FileOutcome EncodeSourceFile(const OptionList& options, const char* sourcePath, OutputGate* gate) {
    EncoderRun run;
    run.options = &options;
    run.sourcePath = sourcePath;
    run.gate = gate;
    run.builtIn = BuiltInSettings();
    run.settings = run.builtIn;
    run.profilePath = ProfilePath();

    std::string profile;
    if (GetOptionValue(&options, "p:", &profile) && !profile.empty() &&
        !ProfileHasSection(run.profilePath, profile.c_str())) {
        NoteProblem(&run.outcome, "-p:" + profile + ": the profile file \"" + run.profilePath + "\" has no section [" +
                                      profile + "]; nothing encoded");
        run.outcome.status = FileStatus::Failed;
        return run.outcome;
    }
    if (!OpenSubtitleSource(sourcePath, run.builtIn.Font.lfCharSet, &run.source).ok) {
        NoteFileProblem(&run.outcome, "cannot open", run.sourcePath);
        return run.outcome;
    }
    const std::string foreign = ForeignInputMessage(run.sourcePath, SourceHead(run.source, InputHeadBytes));
    if (!foreign.empty()) return Refused(&run, foreign);
    const std::string empty = NoSubtitlesProblem(&run);
    if (!empty.empty()) return Refused(&run, empty);
    if (HasOption(&options, "pgs")) {
        const std::string format = ChoosePgsFormat(&run);
        if (!format.empty()) return Refused(&run, "\"" + run.sourcePath + "\": " + format + "; nothing encoded");
    } else {
        for (const char* option : {"size:", "fr:"}) {
            std::string value;
            if (GetOptionValue(&options, option, &value))
                return Refused(&run, "-" + std::string(option) + value +
                                         " sets the frame of a Blu-ray stream: it applies only with -pgs; nothing encoded");
        }
    }
    OutputFile* sup = CreateOutput(gate, SupRequest(run.sourcePath, run.pgs), &run.outcome);
    if (sup == nullptr) return Failed(&run);
    run.supPath = sup->path;
    if (run.source.format != SourceFormat::SubRip)
        NoteOptionNotApplying(&run.outcome, options, "charset:",
                              "\"" + run.sourcePath + "\", a source text (its code page is FontCharSet's)");
    if (run.source.format == SourceFormat::SubRip) {
        if (!ChooseSubRipCodePage(&run)) {
            std::string option;
            GetOptionValue(&options, "charset:", &option);
            return Refused(&run, "-charset:" + option +
                                     " names no code page OstrelEncode reads (say a number such as 1250, or cp1250)");
        }
        if (NeedsFallbackCodePage(run.source.subRipBytes)) {
            Note(&run, "\"" + run.sourcePath + "\" is not UTF-8: read as " +
                      CodePageDisplayName(run.source.subRipFallback) + " (say -charset: for another code page)");
        }
    }
    if (!HasOption(&options, "nolog")) {
        run.hasLog = CreateTextOutput(&run.log, gate, LogRequest(run.sourcePath, run.supPath), &run.outcome);
        if (!run.hasLog) return Failed(&run);
        run.logPath = TextOutputPath(run.log);
    }

    AnnounceOutput(*gate, run.sourcePath, run.supPath);
    TextPrintf(&run.log, "%s --> %s\n\n", run.sourcePath.c_str(), run.supPath.c_str());
    LogTimeLine(&run, "  Encoding started  %04d-%02d-%02d  %02d:%02d:%02d\n");
    LoadPassSettings(&run);
    WriteRunHead(&run);

    // The error flag: problems that stop the file unless it is forced, and
    // units too large to write in the encode pass.
    const PassResult check = RunPass(&run, CheckPass);
    bool failed = check.problems;
    bool gaveUp = check.gaveUp;
    if (!gaveUp && check.problems) {
        failed = !FinishCheckPass(&run);
        if (failed) NoteNothingWritten(&run);
    }
    DataFileStatus output = DataFileStatus::Ok;
    const bool encoding = !gaveUp && !failed;
    if (encoding) {
        output = WriteDataFileOn(&run.output, sup->staged.handle);
        const PassResult encode = RunPass(&run, EncodePass);
        failed = encode.problems;
        gaveUp = encode.gaveUp;
        if (run.pgs && !gaveUp) {
            FinishPgsStream(&run.pgsWriter, &run.pgsBytes);
            WriteBytes(&run.output, run.pgsBytes.data(), static_cast<std::uint32_t>(run.pgsBytes.size()));
        }
    }
    if (!gaveUp) LogTimeLine(&run, "  Encoding finished %04d-%02d-%02d  %02d:%02d:%02d\n");

    if (run.hasLog) CloseTextOutput(&run.log);
    if (output == DataFileStatus::Ok) output = CloseDataFile(&run.output);
    CloseSourceText(&run.source.text);
    SettleSup(&run, sup, output, encoding && !gaveUp);
    if (failed) run.outcome.status = FileStatus::Failed;
    return run.outcome;
}

}  // namespace ostrel
