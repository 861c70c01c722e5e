// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's page of a PGS stream: the stream is read whole, then each
// display set becomes one section (its segments, the composition with the
// objects it places, windows, palette definitions with their colours, object
// definitions, its damage and times) followed by a rule.
#include "htmlview/pgs_page.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "frontend/output_gate.h"
#include "frontend/path_text.h"
#include "frontend/text_output.h"
#include "htmlview/html_report.h"
#include "platform/file_system.h"
#include "platform/png_image.h"
#include "reader/bitmap_export.h"
#include "reader/frame_rate.h"
#include "reader/html_text.h"
#include "supkit/output_kinds.h"
#include "supkit/pgs_screen.h"
#include "supkit/pgs_stream.h"

namespace ostrel {
namespace {

// Page and picture names share one stem and differ only in these extensions, so a set's picture
// lands beside the page that links to it.
constexpr char PageExtension[] = ".html";
constexpr char PictureExtension[] = ".png";
// Every table on the page (segments, placed objects, windows, palettes, object definitions) opens
// with the same border and spacing, and closes with TableEnd.
constexpr char TableStart[] = "<TABLE border=1 cellspacing=0 cellpadding=2>\n";
constexpr char TableEnd[] = "</TABLE>\n";
// Pictures show over grey, so that white text and a black edge both stand out.
constexpr char PictureBackground[] = "#808080";
// Divides a colour's 0–255 alpha into the 0–1 fraction that CSS rgba() takes; for example, alpha
// 128 gives 0.502 and alpha 255 gives 1.000.
constexpr double OpaqueAlpha = 255.0;

// What the page of one stream needs from set to set.
struct PgsPageContext {
    double rate = PalFrameRate;
    // Placeholder until WritePgsReport has settled on the final rate; it is then replaced by
    // ReadingFrameLength of that rate, and TimeText converts ticks to frames with it.
    std::int32_t frameLength = 1;
    bool pictures = false;
    std::string pictureStem;  // the page's path without its extension
    // Set by WritePgsReport before any section is written; WriteStreamHead and WriteSet
    // dereference it without a check.
    const PgsStream* stream = nullptr;
    OutputGate* gate = nullptr;
    FileOutcome* outcome = nullptr;
};

// A type outside the five known ones is still listed, as "unknown" beside its raw hex byte, so a
// damaged segment keeps its row.
const char* SegmentName(std::uint8_t type) {
    switch (type) {
        case PgsPaletteType: return "palette definition";
        case PgsObjectType: return "object definition";
        case PgsCompositionType: return "presentation composition";
        case PgsWindowType: return "window definition";
        case PgsEndType: return "end of display set";
        default: return "unknown";
    }
}

// Maps a composition's state byte to its name; any other value prints as "unknown" next to its
// hex.
const char* StateName(std::uint8_t state) {
    switch (state) {
        case PgsNormalCase: return "normal case";
        case PgsAcquisitionPoint: return "acquisition point";
        case PgsEpochStart: return "epoch start";
        default: return "unknown";
    }
}

// A video frame rate as a composition's frame rate code (its high nibble)
// names it.
struct StreamRate {
    unsigned code = 0;
    double rate = 0;
};
// Code 5 and codes above 7 are absent, so StreamFrameRate returns 0 for them and RateText prints
// "unknown rate".
constexpr StreamRate StreamRates[] = {{1, 23.976}, {2, 24}, {3, 25}, {4, 29.97}, {6, 50}, {7, 59.94}};
constexpr unsigned RateCodeShift = 4;

// The rate the code names; 0 for a code outside the list.
double StreamFrameRate(std::uint8_t code) {
    for (const StreamRate& rate : StreamRates) {
        // Only the high nibble selects the rate and the low nibble is ignored; for example, byte
        // 0x30 and byte 0x3F both shift to 3 and give 25.
        if (rate.code == code >> RateCodeShift) return rate.rate;
    }
    return 0;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// "[hh:mm:ss:ff] (s.mmm s)" of a time stamp.
std::string TimeText(std::uint32_t pts, const PgsPageContext& context) {
    char seconds[32];
    // The seconds figure comes straight from the ticks, while the bracketed time code goes through
    // frames at the page's rate, so the two can differ by part of a frame.
    std::snprintf(seconds, sizeof seconds, "%.3f s", pts / static_cast<double>(TicksPerSecond));
    return "[" + FormatTimeCode(FramesFromTicks(pts, context.frameLength), context.rate) + "] (" + seconds + ")";
}

// The problems whose offsets lie in [from, to), one line each.
void WriteProblems(TextOutputFile* out, const std::vector<LocatedProblem>& problems, std::uint64_t from,
                   std::uint64_t to) {
    for (const LocatedProblem& problem : problems) {
        // The range is half-open, so problems split over consecutive set offsets appear in exactly
        // one section; a problem exactly at the next set's offset belongs to that next set.
        if (problem.offset < from || problem.offset >= to) continue;
        TextPrintf(out, "<B>Damage</B> at byte %" PRIu64 " (%08" PRIX64 "): %s\n<BR>\n", problem.offset,
                   problem.offset, problem.text.c_str());
    }
}

// The palette entries the set at `offset` uses but never defines, shown
// transparent (as players show them).
void WriteUndefinedEntries(TextOutputFile* out, const std::vector<PgsUndefinedEntry>& undefined, std::uint64_t offset) {
    for (const PgsUndefinedEntry& use : undefined) {
        // Only entries recorded at exactly this set's offset are listed, so each note appears
        // under the one set that triggered it.
        if (use.offset != offset) continue;
        TextPrintf(out, "Note: composition %u uses palette entry %d, which is never defined: shown transparent\n<BR>\n",
                   static_cast<unsigned>(use.composition), use.entry);
    }
}

// The stream's summary under the head, with the damage found before the
// first display set.
void WriteStreamHead(TextOutputFile* out, const PgsPageContext& context, std::size_t size) {
    std::size_t segments = 0;
    // The segment total is summed over every display set, which is why the head line is written
    // only after the whole stream has been read.
    for (const PgsDisplaySet& set : context.stream->sets) segments += set.segments.size();
    TextPrintf(out, "<BR>\nBlu-ray presentation graphics (PGS): %zu display sets, %zu segments, %zu bytes\n<BR>\n",
               context.stream->sets.size(), segments, size);
    // With no display sets the bound is UINT64_MAX, so every recorded problem is listed here under
    // the stream head.
    const std::uint64_t firstSet = context.stream->sets.empty() ? UINT64_MAX : context.stream->sets[0].offset;
    WriteProblems(out, context.stream->problems, 0, firstSet);
}

void WriteSetHead(TextOutputFile* out, const PgsDisplaySet& set, std::size_t number, const PgsPageContext& context) {
    TextPrintf(out, "# %zu\n<BR>\n", number);
    TextPrintf(out, "Address = %08" PRIX64 ", PTS = %u %s, DTS = %u\n<BR>\n", set.offset, set.pts,
               TimeText(set.pts, context).c_str(), set.dts);
}

// From when to when the screen the set leaves stands.
void WriteScreenTimes(TextOutputFile* out, const PgsDisplaySet& set, const PgsDisplaySet* next,
                      const PgsPageContext& context) {
    // A set that leaves nothing shown reports only the moment it clears the screen, with no end
    // time.
    if (set.shown.empty()) {
        TextPrintf(out, "Screen cleared at %s\n<BR><BR>\n", TimeText(set.pts, context).c_str());
        return;
    }
    // The screen stands until the next set's PTS; the last set has no successor, so it stands to
    // the end of the stream.
    const std::string until = next != nullptr ? TimeText(next->pts, context) : std::string("the end of the stream");
    TextPrintf(out, "Shown %s - %s%s\n<BR><BR>\n", TimeText(set.pts, context).c_str(), until.c_str(),
               set.samePicture ? ", the same objects in the same places as the set before" : "");
}

void WriteSegments(TextOutputFile* out, const PgsDisplaySet& set) {
    TextWrite(out, "Segments:\n");
    TextWrite(out, TableStart);
    TextWrite(out, "<TR><TH>Address</TH><TH>Type</TH><TH>PTS</TH><TH>DTS</TH><TH>Size</TH></TR>\n");
    for (const PgsSegment& segment : set.segments) {
        // The type appears both as a hex byte and as a name, so unknown types can still be told
        // apart.
        TextPrintf(out, "<TR><TD>%08" PRIX64 "</TD><TD>0x%02X %s</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD></TR>\n",
                   segment.offset, segment.type, SegmentName(segment.type), segment.pts, segment.dts,
                   segment.size);
    }
    TextWrite(out, TableEnd);
}

// "23.976 fps", or "unknown rate".
std::string RateText(std::uint8_t code) {
    const double rate = StreamFrameRate(code);
    // A zero from StreamFrameRate means the code's high nibble is not in StreamRates.
    if (rate == 0) return "unknown rate";
    char text[32];
    std::snprintf(text, sizeof text, "%g fps", rate);
    return text;
}

void WriteComposition(TextOutputFile* out, const PgsComposition& composition) {
    TextPrintf(out,
               "Composition number %u, state 0x%02X %s, palette update only: %s, palette %u, "
               "video %ux%u, frame rate 0x%02X (%s)\n<BR>\n",
               composition.number, composition.state, StateName(composition.state),
               YesNo(composition.paletteUpdateOnly), composition.paletteId, composition.width, composition.height,
               composition.frameRate, RateText(composition.frameRate).c_str());
    // A composition that places no objects gets one line and no table.
    if (composition.objects.empty()) {
        TextWrite(out, "No objects placed\n<BR>\n");
        return;
    }
    TextWrite(out, "Objects placed:\n");
    TextWrite(out, TableStart);
    TextWrite(out, "<TR><TH>Object</TH><TH>Window</TH><TH>X</TH><TH>Y</TH><TH>Forced</TH><TH>Cropped</TH>"
                   "<TH>Crop X</TH><TH>Crop Y</TH><TH>Crop width</TH><TH>Crop height</TH></TR>\n");
    for (const PgsCompositionObject& object : composition.objects) {
        TextPrintf(out, "<TR><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%s</TD><TD>%s</TD>", object.objectId,
                   object.windowId, object.x, object.y, YesNo(object.forced), YesNo(object.cropped));
        // Crop cells are filled only for cropped objects; otherwise four empty cells keep the row
        // as wide as the header row.
        if (object.cropped) {
            TextPrintf(out, "<TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD></TR>\n", object.cropX, object.cropY,
                       object.cropWidth, object.cropHeight);
        } else {
            TextWrite(out, "<TD></TD><TD></TD><TD></TD><TD></TD></TR>\n");
        }
    }
    TextWrite(out, TableEnd);
}

void WriteWindows(TextOutputFile* out, const std::vector<PgsWindow>& windows) {
    // Sets without window definitions add nothing to the page.
    if (windows.empty()) return;
    TextWrite(out, "Windows:\n");
    TextWrite(out, TableStart);
    TextWrite(out, "<TR><TH>Window</TH><TH>X</TH><TH>Y</TH><TH>Width</TH><TH>Height</TH></TR>\n");
    for (const PgsWindow& window : windows) {
        TextPrintf(out, "<TR><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD></TR>\n", window.id, window.x,
                   window.y, window.width, window.height);
    }
    TextWrite(out, TableEnd);
}

// Each entry as the stream gives it and as it is shown: red, green, blue and
// a swatch drawn with its alpha.
void WritePalettes(TextOutputFile* out, const std::vector<PgsPaletteDefinition>& palettes, int frameHeight) {
    // Each palette definition in the set gets its own header line and table, in the order the set
    // holds them.
    for (const PgsPaletteDefinition& palette : palettes) {
        TextPrintf(out, "Palette %u, version %u, %zu entries:\n", palette.id, palette.version,
                   palette.entries.size());
        TextWrite(out, TableStart);
        TextWrite(out, "<TR><TH>Entry</TH><TH>Y</TH><TH>Cr</TH><TH>Cb</TH><TH>Alpha</TH><TH>Colour</TH>"
                       "<TH></TH></TR>\n");
        for (const PgsPaletteEntry& entry : palette.entries) {
            // The shown colour depends on the composition's video height as well as the entry;
            // WriteSet passes set.composition.height here.
            const PgsColour colour = PgsEntryColour(entry, frameHeight);
            TextPrintf(out,
                       "<TR><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>%u</TD><TD>#%02x%02x%02x</TD>"
                       "<TD style=\"background:rgba(%u,%u,%u,%.3f)\" width=36></TD></TR>\n",
                       entry.id, entry.y, entry.cr, entry.cb, entry.alpha, colour.red, colour.green, colour.blue,
                       colour.red, colour.green, colour.blue, colour.alpha / OpaqueAlpha);
        }
        TextWrite(out, TableEnd);
    }
}

void WriteObjectDefinitions(TextOutputFile* out, const std::vector<PgsObjectDefinition>& objects) {
    // Sets without object definitions add nothing to the page.
    if (objects.empty()) return;
    TextWrite(out, "Object definitions:\n");
    TextWrite(out, TableStart);
    TextWrite(out, "<TR><TH>Address</TH><TH>Object</TH><TH>Version</TH><TH>First</TH><TH>Last</TH>"
                   "<TH>Data length</TH><TH>Width</TH><TH>Height</TH><TH>Data in segment</TH></TR>\n");
    for (const PgsObjectDefinition& object : objects) {
        TextPrintf(out, "<TR><TD>%08" PRIX64 "</TD><TD>%u</TD><TD>%u</TD><TD>%s</TD><TD>%s</TD>", object.offset,
                   object.id, object.version, YesNo(object.first), YesNo(object.last));
        // Only a first part has its data length, width and height printed; continuation parts get
        // three empty cells, and every part shows its own part size.
        if (object.first) {
            TextPrintf(out, "<TD>%u</TD><TD>%u</TD><TD>%u</TD>", object.dataLength, object.width, object.height);
        } else {
            TextWrite(out, "<TD></TD><TD></TD><TD></TD>");
        }
        TextPrintf(out, "<TD>%u</TD></TR>\n", object.partSize);
    }
    TextWrite(out, TableEnd);
}

// The composed screen as a PNG picture: red, green, blue and alpha.
platform::PngPicture ScreenPicture(const PgsScreen& screen) {
    platform::PngPicture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.colourType = platform::PngColourType::Rgba;
    // Four samples per pixel (red, green, blue, alpha), appended in the order of screen.pixels;
    // the reserve makes a single allocation.
    picture.samples.reserve(screen.pixels.size() * 4);
    for (const PgsColour& pixel : screen.pixels)
        picture.samples.insert(picture.samples.end(), {pixel.red, pixel.green, pixel.blue, pixel.alpha});
    return picture;
}

// Writes the set's screen as "<stem>_page_NNNNNN.png" and shows it with its
// place in the frame; a picture that cannot be written is reported and still
// shown by name.
void WritePicture(TextOutputFile* out, const PgsDisplaySet& set, std::size_t number, PgsPageContext* context) {
    const PgsScreen screen = ComposePgsScreen(set);
    // An empty composed screen writes neither a file nor an IMG line, only the sections before it.
    if (screen.Empty()) return;
    // Numbered from 1, matching the "# n" heading of the set, so each picture name pairs with its
    // section.
    std::string path = PagePicturePath(context->pictureStem, static_cast<int>(number), PictureExtension);
    std::vector<std::uint8_t> bytes;
    // When encoding fails, the problem is noted and the IMG still points at the planned name; a
    // successful write switches to the path the output actually got, which may differ from the
    // planned one.
    if (platform::EncodePngImage(ScreenPicture(screen), &bytes) != platform::PngResult::Ok) {
        NoteFileProblem(context->outcome, "cannot write", path);
    } else if (OutputFile* output = CreateOutput(context->gate, DerivedRequest(context->gate->input, path, OutputUse::Regenerated, ForeignToPicture),
                                                  context->outcome)) {
        WriteOutput(output, bytes);
        FinishOutput(output);
        path = output->path;
    }
    // The picture's position is given in frame coordinates, because the PNG holds only the
    // composed area, not the whole frame.
    TextPrintf(out, "Picture at x = %d, y = %d, width = %d, height = %d\n<BR>\n", screen.x, screen.y, screen.width,
               screen.height);
    TextPrintf(out, "<IMG src=\"%s\" style=\"background:%s\">\n<BR>\n", EncodeUrlPath(path).c_str(),
               PictureBackground);
}

void WriteSet(TextOutputFile* out, std::size_t index, PgsPageContext* context) {
    const std::vector<PgsDisplaySet>& sets = context->stream->sets;
    const PgsDisplaySet& set = sets[index];
    // The last set has no successor; a null here makes WriteScreenTimes show "the end of the
    // stream" and widens the problem range to UINT64_MAX.
    const PgsDisplaySet* next = index + 1 < sets.size() ? &sets[index + 1] : nullptr;
    const std::size_t number = index + 1;
    // Sections follow a fixed order: heading and times, then the segment table, composition,
    // windows, palettes, object definitions, damage, undefined entries and finally the picture.
    WriteSetHead(out, set, number, *context);
    WriteScreenTimes(out, set, next, *context);
    WriteSegments(out, set);
    WriteComposition(out, set.composition);
    WriteWindows(out, set.windows);
    WritePalettes(out, set.palettes, set.composition.height);
    WriteObjectDefinitions(out, set.objects);
    // Damage is listed from this set's offset up to the next set's offset, so problems between
    // sets fall under the earlier one.
    WriteProblems(out, context->stream->problems, set.offset, next != nullptr ? next->offset : UINT64_MAX);
    WriteUndefinedEntries(out, context->stream->undefinedEntries, set.offset);
    if (context->pictures) {
        // The page so far is complete on disk before the slower picture export.
        FlushTextOutput(out);
        WritePicture(out, set, number, context);
    }
    TextWrite(out, ReportRule);
    // Flushing after each set lets the page on disk grow set by set, so an interrupted run still
    // leaves every finished section.
    FlushTextOutput(out);
}

}  // namespace

// The stream is already parsed in input.pgs; this chooses the rate, opens the page, then writes
// the head, the stream summary, one section per display set and the foot.
void WritePgsReport(const OptionList& options, const SubtitleInput& input, OutputGate* gate, FileOutcome* outcome) {
    const std::string& fullPath = input.path;
    PgsPageContext context;
    context.rate = ReadFrameRate(options);
    // The same "bitmap" option that gives BMPs for DVD blocks turns on one PNG per display set
    // here.
    context.pictures = HasOption(&options, "bitmap") != 0;
    context.gate = gate;
    context.outcome = outcome;

    // Named after its stream: a PGS ".sup" itself, a video file's track with its tag (movie.en.html).
    const OutputRequest request{fullPath, input.streams.empty() ? fullPath : input.streams.front().outputBase,
                                PageExtension, OutputUse::Regenerated, {}, ForeignToText, false};
    TextOutputFile out;
    // When the page cannot be created, nothing is written and no pictures are made;
    // CreateTextOutput has already recorded the outcome.
    if (!CreateTextOutput(&out, gate, request, outcome)) return;
    context.pictureStem = TextOutputPath(out);
    ChangeExtension(&context.pictureStem, "");
    AnnounceOutput(*gate, fullPath, TextOutputPath(out));
    const PgsStream& stream = input.pgs.stream;
    context.stream = &stream;
    // Without a rate option, frames count at the rate the stream names.
    if (!NamesFrameRate(options) && !stream.sets.empty()) {
        const double named = StreamFrameRate(stream.sets[0].composition.frameRate);
        if (named > 0) context.rate = named;
    }
    // This must follow the stream-rate override; otherwise TimeText would count frames with the
    // length of the option's rate while the head shows the stream's rate.
    context.frameLength = ReadingFrameLength(context.rate);

    WriteReportHead(&out, fullPath, context.rate);
    // The byte count in the summary is the whole input's size, not the total of the segment sizes.
    WriteStreamHead(&out, context, input.pgs.byteCount);
    TextWrite(&out, ReportRule);
    // Sets are written by index so that WriteSet can look at the following set for end times and
    // damage ranges.
    for (std::size_t index = 0; index < stream.sets.size(); ++index) WriteSet(&out, index, &context);
    TextWrite(&out, ReportFoot);
    CloseTextOutput(&out);
}

}  // namespace ostrel
