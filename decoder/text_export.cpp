// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode's module: one subtitle source text per ".sup" file.
#include "decoder/text_export.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "frontend/output_names.h"
#include "frontend/path_text.h"
#include "frontend/text_output.h"
#include "platform/file_system.h"
#include "reader/bitmap_export.h"
#include "reader/each_stream.h"
#include "reader/frame_rate.h"
#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

namespace {

constexpr char TextExtension[] = ".txt";

// What the text of one input needs from block to block.
struct DecodeContext {
    std::int32_t frameLength = 1;
    bool bitmaps = false;
    std::string bitmapStem;          // the text's path without its extension
    std::uint16_t lastPalette = 0;   // palette word of the previous block
    std::uint16_t lastAlpha = 0;     // alpha word of the previous block
    bool lastForced = false;         // whether the previous block's show was forced
    std::int32_t blockNumber = 1;
    IndexedBitmap picture;
    FileOutcome* outcome = nullptr;
};

// The block's end frame, stop + from - show modulo 2^32. With a player time
// (FindShownFrames) show and stop are the frames of the first show and the
// first stop after it, so that the line runs from the block's frame for as
// long as the picture is up. Without one the frames of the last show and
// the last hide header are taken (0 when there is none), as before.
std::uint32_t EndFrame(const SubtitleBlock& block, std::size_t count, std::uint32_t from,
                       std::int32_t frameLength) {
    if (const std::optional<ShownFrames> shown = FindShownFrames(block, from, frameLength))
        return shown->stop + from - shown->show;
    std::uint32_t show = 0;
    std::uint32_t hide = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ControlHeader& header = block.headers[i];
        const std::uint32_t frame = from + FramesFromTicks(static_cast<std::uint32_t>(header.delay), frameLength);
        if (header.command == CommandShow) show = frame;
        if (header.command == CommandHide) hide = frame;
    }
    return hide + from - show;
}

// True when a show header of the block came with the forced start command.
bool HasForcedShow(const SubtitleBlock& block, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (block.headers[i].command == CommandShow && block.headers[i].forced) return true;
    return false;
}

void WriteBlockLine(TextOutputFile* out, const SubtitleBlock& block, DecodeContext* context) {
    static const ControlHeader NoHeader;
    const std::size_t count = UsedHeaderCount(block);
    const ControlHeader& first = count > 0 ? block.headers[0] : NoHeader;
    const std::uint32_t from = FramesFromTicks(block.startTime, context->frameLength);
    if (first.palette != context->lastPalette) TextPrintf(out, "Palette=%04X\n", first.palette);
    context->lastPalette = first.palette;
    if (first.alpha != context->lastAlpha) TextPrintf(out, "Alpha=%04X\n", first.alpha);
    context->lastAlpha = first.alpha;
    const bool forced = HasForcedShow(block, count);
    if (forced != context->lastForced) TextPrintf(out, "Forced=%d\n", forced ? 1 : 0);
    context->lastForced = forced;

    const std::string bitmapPath = BlockBitmapPath(context->bitmapStem, context->blockNumber);
    TextPrintf(out, "{%u}{%u}{%s}\n", from, EndFrame(block, count, from, context->frameLength),
               FileNamePart(bitmapPath).c_str());
    FlushTextOutput(out);
    if (context->bitmaps) {
        DecodeSubPicture(first, &context->picture);
        // The line names the bitmap all the same; the run's status tells of the loss.
        if (SaveIndexedBitmap(context->picture, bitmapPath.c_str()) != 0)
            NoteFileProblem(context->outcome, "cannot write", bitmapPath);
    }
    ++context->blockNumber;
}

// Writes the text (and with "-bitmap" the bitmaps) of one stream of the input.
void DecodeStream(const OptionList& options, SubtitleInput* input, std::size_t stream, FileOutcome* outcome) {
    const double rate = ReadFrameRate(options);
    DecodeContext context;
    context.frameLength = ReadingFrameLength(rate);
    context.bitmaps = HasOption(&options, "bitmap") != 0;
    context.outcome = outcome;
    const OutputRequest request{input->outputBase, input->streams[stream].outputBase, TextExtension, OutputUse::HandEdited, {}};
    const std::string outputPath = OutputPath(options, request, outcome);
    if (WouldReplaceInput(*input, outputPath))
        return NoteFileProblem(outcome, "will not replace its own input", outputPath);
    context.bitmapStem = outputPath;
    ChangeExtension(&context.bitmapStem, "");
    TextOutputFile out;
    if (!CreateTextOutput(&out, outputPath.c_str())) return NoteWriteProblem(outcome, "cannot create", out);
    std::printf("%s --> %s\n", input->path.c_str(), outputPath.c_str());

    TextPrintf(&out, ";%s\n", FileNamePart(input->path).c_str());
    TextPrintf(&out, "%s=%g\n", "FrameRate", rate);
    InputUnit unit;
    SubtitleBlock block;
    while (ReadInputUnit(input, stream, &unit, &block)) WriteBlockLine(&out, block, &context);
    TextWrite(&out, "\n");
    if (!CloseTextOutput(&out)) NoteWriteProblem(outcome, "cannot write", out);
}

}  // namespace

FileOutcome DecodeToText(const OptionList& options, const char* fullPath, const char* /*fileName*/) {
    return HandleEachStream(options, fullPath, DecodeStream);
}

}  // namespace ostrel
