// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's module: one HTML page per ".sup" file, block by block.
#include "htmlview/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frontend/output_gate.h"
#include "supkit/output_kinds.h"
#include "frontend/path_text.h"
#include "frontend/text_output.h"
#include "htmlview/pgs_page.h"
#include "reader/bitmap_export.h"
#include "reader/each_stream.h"
#include "reader/frame_rate.h"
#include "reader/html_text.h"
#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"
#include "supkit/show_times.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

namespace {

constexpr char ReportExtension[] = ".html";
constexpr std::uint32_t SecondsPerMinute = 60;
constexpr std::uint32_t SecondsPerHour = 3600;

// What the page of one input needs from block to block.
struct ReportContext {
    double rate = PalFrameRate;
    std::int32_t frameLength = 1;
    std::uint32_t wholeRate = 1;
    bool bitmaps = false;
    std::string bitmapStem;        // the page's path without its extension
    std::uint32_t showFrame = 0;   // the picture's show frame, else the last show header's
    std::uint32_t hideFrame = 0;   // its stop frame, else the last hide header's
    std::int32_t blockNumber = 1;
    IndexedBitmap picture;
    OutputGate* gate = nullptr;
    FileOutcome* outcome = nullptr;
    bool vobsub = false;           // each block also names its filepos
};

// Each byte as " %-2X" writes it: a space, then the byte in upper-case hex
// without a leading zero, padded to two places. A unit's data may run to a
// megabyte, so the text is built here rather than one formatted call a byte.
std::string FormatDataBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    constexpr std::uint8_t HighNibble = 4;
    constexpr std::uint8_t LowDigits = 0x0F;
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        text += ' ';
        if (byte > LowDigits) text += Digits[byte >> HighNibble];
        text += Digits[byte & LowDigits];
        if (byte <= LowDigits) text += ' ';
    }
    return text;
}

// A VobSub stream's language and its palette as 16 swatches, each with its
// entry number and colour.
void WriteVobSubHead(TextOutputFile* out, const SubtitleInput& input, const InputStream& stream) {
    TextPrintf(out, "<BR>\nLanguage = %s, stream %d\n<BR>\n", EscapeHtmlText(stream.id).c_str(), stream.index);
    TextWrite(out, "Palette:\n<TABLE cellspacing=2 cellpadding=0>\n<TR>");
    for (std::size_t i = 0; i < input.index.palette.size(); ++i)
        TextPrintf(out, "<TD bgcolor=\"#%06x\" width=36 height=18 style=\"border:1px solid #808080\"></TD>",
                   input.index.palette[i] & 0xFFFFFF);
    TextWrite(out, "</TR>\n<TR>");
    for (std::size_t i = 0; i < input.index.palette.size(); ++i)
        TextPrintf(out, "<TD align=center>%zu<BR>%06x</TD>", i, input.index.palette[i] & 0xFFFFFF);
    TextWrite(out, "</TR>\n</TABLE>\n");
}

// Block number, time stamp (raw, as file bytes, as time code), address and size.
void WriteBlockHead(TextOutputFile* out, const SubtitleBlock& block, std::uint32_t spuStart,
                    std::uint16_t spuSize, std::uint32_t blockFrame, const ReportContext& context) {
    const std::uint32_t stamp = block.startTime;
    TextPrintf(out, "# %d\n<BR>\n", context.blockNumber);
    TextPrintf(out, "SP: %u\n", stamp);
    TextPrintf(out, "(= %02X %02X %02X %02X)\n", stamp & 0xFF, (stamp >> 8) & 0xFF, (stamp >> 16) & 0xFF,
               stamp >> 24);
    TextPrintf(out, "    [%s]\n<BR>\n", FormatTimeCode(blockFrame, context.rate).c_str());
    TextPrintf(out, "Address = %08X, Size = %04X\n<BR>\n", spuStart - BlockHeadSize,
               static_cast<std::uint32_t>(spuSize) + BlockHeadSize);
}

// Where a VobSub unit starts in the ".sub".
void WriteFilePosition(TextOutputFile* out, std::uint64_t filePosition) {
    TextPrintf(out, "filepos = %09llX\n<BR>\n", static_cast<unsigned long long>(filePosition));
}

// The rows of one control sequence.
void WriteControlSequenceRows(TextOutputFile* out, const ControlHeader& header, const ReportContext& context) {
    const double fps = context.wholeRate;
    const double wait = std::floor(fps * (header.delay / static_cast<double>(TicksPerSecond)) + 0.5) / fps;
    TextPrintf(out, "time = %.2f s  (wait-time before applying this control header)<BR>\n", wait);
    if (header.command == CommandShow)
        TextWrite(out, header.forced ? "-- &ltshow&gt (forced), " : "-- &ltshow&gt, ");
    else if (header.command == CommandHide)
        TextWrite(out, "-- &lthide&gt, ");
    TextPrintf(out, "palette = %04X, alpha   = %04X<BR>\n", header.palette, header.alpha);
    TextPrintf(out, "-- rect:\nleft   = %3d,\nright  = %3d,\ntop    = %3d,\nbottom = %3d\n<BR>\n",
               header.rect.left, header.rect.right, header.rect.top, header.rect.bottom);
    if (header.colContrast.bytes.empty()) return;
    TextWrite(out, "ColContrast =" + FormatDataBytes(header.colContrast.bytes) + "\n<BR>\n");
}

void WritePictureSize(TextOutputFile* out, const DisplayRect& rect) {
    const std::int32_t width = std::max(rect.right - rect.left + 1, 1);
    const std::int32_t height = std::max(rect.bottom - rect.top + 1, 1);
    TextPrintf(out, "width  = %3d, height = %3d\n<BR>\n", width, height);
}

// Writes the block's picture as "<stem>_page_NNNNNN.bmp" (apart from the
// decoder's bitmaps, which people edit) and shows it; a picture that cannot
// be written is reported and still shown by name.
void WriteBitmap(TextOutputFile* out, const ControlHeader& first, ReportContext* context) {
    std::string bitmapPath = PagePicturePath(context->bitmapStem, context->blockNumber, ".bmp");
    DecodeSubPicture(first, &context->picture);
    const std::string saved = SaveIndexedBitmap(context->picture, bitmapPath, context->gate, context->outcome);
    if (!saved.empty()) bitmapPath = saved;
    TextPrintf(out, "<IMG src=\"%s\">\n", EncodeUrlPath(bitmapPath).c_str());
}

void WriteBlock(TextOutputFile* out, const SubtitleBlock& block, const InputUnit& unit, ReportContext* context) {
    const std::uint32_t blockFrame = FramesFromTicks(block.startTime, context->frameLength);
    WriteBlockHead(out, block, unit.supPosition + BlockHeadSize, InputUnitSize(unit), blockFrame, *context);
    if (context->vobsub) WriteFilePosition(out, unit.filePosition);
    const std::size_t count = UsedHeaderCount(block);
    for (std::size_t i = 0; i < count; ++i) WriteControlSequenceRows(out, block.headers[i], *context);
    // A picture with a player time is on screen from its first show to the
    // first stop after it; without one the last show and stop met stand.
    if (const std::optional<ShownFrames> shown = FindShownFrames(block, blockFrame, context->frameLength)) {
        context->showFrame = shown->show;
        context->hideFrame = shown->stop;
    } else {
        const LastShowAndStop last = FindLastShowAndStop(block);
        const auto frameOf = [&](std::size_t header) {
            return blockFrame + FramesFromTicks(static_cast<std::uint32_t>(block.headers[header].delay),
                                                context->frameLength);
        };
        if (last.showHeader) context->showFrame = frameOf(*last.showHeader);
        if (last.stopHeader) context->hideFrame = frameOf(*last.stopHeader);
    }
    static const ControlHeader NoHeader;
    const ControlHeader& first = count > 0 ? block.headers[0] : NoHeader;
    WritePictureSize(out, first.rect);
    TextPrintf(out, "[%s] - [%s]\n<BR><BR>\n", FormatTimeCode(context->showFrame, context->rate).c_str(),
               FormatTimeCode(context->hideFrame, context->rate).c_str());
    if (context->bitmaps) {
        // The page so far is complete on disk before the slower picture export.
        FlushTextOutput(out);
        WriteBitmap(out, first, context);
    }
    TextWrite(out, ReportRule);
    FlushTextOutput(out);
    ++context->blockNumber;
}

// Writes the page (and with "-bitmap" the bitmaps) of one stream of the input.
void WriteStreamReport(const OptionList& options, SubtitleInput* input, std::size_t stream, OutputGate* gate,
                       FileOutcome* outcome) {
    ReportContext context;
    context.rate = ReadFrameRate(options);
    context.frameLength = ReadingFrameLength(context.rate);
    context.wholeRate = WholeFrameRate(context.rate);
    context.bitmaps = HasOption(&options, "bitmap") != 0;
    context.gate = gate;
    context.outcome = outcome;
    context.vobsub = input->isVobSub;

    const OutputRequest request{input->outputBase, input->streams[stream].outputBase, ReportExtension,
                                OutputUse::Regenerated, {}, ForeignToText, false};
    TextOutputFile out;
    if (!CreateTextOutput(&out, gate, request, outcome)) return;
    context.bitmapStem = TextOutputPath(out);
    ChangeExtension(&context.bitmapStem, "");
    AnnounceOutput(*gate, input->path, TextOutputPath(out));

    WriteReportHead(&out, input->path, context.rate);
    if (input->isVobSub) WriteVobSubHead(&out, *input, input->streams[stream]);
    TextWrite(&out, ReportRule);
    InputUnit unit;
    SubtitleBlock block;
    while (ReadInputUnit(input, stream, &unit, &block)) WriteBlock(&out, block, unit, &context);
    TextWrite(&out, ReportFoot);
    CloseTextOutput(&out);
}

// A PGS stream gets a page of its own segments; every other input a page
// of blocks per stream.
void WriteInputReport(const OptionList& options, SubtitleInput* input, OutputGate* gate, FileOutcome* outcome) {
    if (input->isPgs) return WritePgsReport(options, *input, gate, outcome);
    for (std::size_t stream = 0; stream < input->streams.size(); ++stream)
        WriteStreamReport(options, input, stream, gate, outcome);
}

}  // namespace

void WriteReportHead(TextOutputFile* out, const std::string& inputPath, double rate) {
    TextPrintf(out, "<HTML>\n<HEAD>\n<TITLE>%s</TITLE>\n</HEAD>\n\n",
               EscapeHtmlText(FileNamePart(inputPath)).c_str());
    TextWrite(out, "<BODY>\n<FONT face=\"Verdana, Arial, Helvetica, Sans-Serif\" size=2>\n");
    TextPrintf(out, "Frame Rate = %g fps\n", rate);
}

std::string FormatTimeCode(std::uint32_t frame, double rate) {
    const std::uint32_t fps = WholeFrameRate(rate);
    const std::uint32_t hours = frame / (fps * SecondsPerHour);
    frame -= hours * fps * SecondsPerHour;
    const std::uint32_t minutes = frame / (fps * SecondsPerMinute);
    frame -= minutes * fps * SecondsPerMinute;
    const std::uint32_t seconds = frame / fps;
    const std::uint32_t frames = frame - seconds * fps;
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", hours, minutes, seconds, frames);
    return text;
}

FileOutcome WriteHtmlReport(const OptionList& options, const char* fullPath, OutputGate* gate) {
    return HandleEachInput(options, fullPath, gate, WriteInputReport);
}

}  // namespace ostrel
