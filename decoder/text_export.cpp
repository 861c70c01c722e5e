// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelDecode's module: one subtitle source text per ".sup" file.
#include "decoder/text_export.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "frontend/output_gate.h"
#include "frontend/path_text.h"
#include "frontend/text_output.h"
#include "platform/file_system.h"
#include "reader/bitmap_export.h"
#include "reader/each_stream.h"
#include "reader/frame_rate.h"
#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"
#include "supkit/show_times.h"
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
    OutputGate* gate = nullptr;
    FileOutcome* outcome = nullptr;
};

// The block's end frame, stop + from - show modulo 2^32. With a player time
// (FindShownFrames) show and stop are the frames of the first show and the
// first stop after it, so that the line runs from the block's frame for as
// long as the picture is up. Without one the frames of the last show and
// the last stop (FindLastShowAndStop) are taken (0 when there is none).
std::uint32_t EndFrame(const SubtitleBlock& block, std::uint32_t from, std::int32_t frameLength) {
    if (const std::optional<ShownFrames> shown = FindShownFrames(block, from, frameLength))
        return shown->stop + from - shown->show;
    const LastShowAndStop last = FindLastShowAndStop(block);
    const auto frameOf = [&](std::optional<std::size_t> header) -> std::uint32_t {
        if (!header) return 0;
        return from + FramesFromTicks(static_cast<std::uint32_t>(block.headers[*header].delay), frameLength);
    };
    return frameOf(last.stopHeader) + from - frameOf(last.showHeader);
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

    std::string bitmapPath = BlockBitmapPath(context->bitmapStem, context->blockNumber);
    if (context->bitmaps) {
        DecodeSubPicture(first, &context->picture);
        // A bitmap that cannot be written is named all the same; the run's
        // status tells of the loss.
        const std::string saved = SaveIndexedBitmap(context->picture, bitmapPath, context->gate, context->outcome);
        if (!saved.empty()) bitmapPath = saved;
    }
    TextPrintf(out, "{%u}{%u}{%s}\n", from, EndFrame(block, from, context->frameLength),
               FileNamePart(bitmapPath).c_str());
    FlushTextOutput(out);
    ++context->blockNumber;
}

// Writes the text (and with "-bitmap" the bitmaps) of one stream of the input.
void DecodeStream(const OptionList& options, SubtitleInput* input, std::size_t stream, OutputGate* gate,
                  FileOutcome* outcome) {
    const double rate = ReadFrameRate(options);
    DecodeContext context;
    context.frameLength = ReadingFrameLength(rate);
    context.bitmaps = HasOption(&options, "bitmap") != 0;
    context.gate = gate;
    context.outcome = outcome;
    const OutputRequest request{input->outputBase, input->streams[stream].outputBase, TextExtension,
                                OutputUse::HandEdited, {}, nullptr, false};
    TextOutputFile out;
    if (!CreateTextOutput(&out, gate, request, outcome)) return;
    context.bitmapStem = TextOutputPath(out);
    ChangeExtension(&context.bitmapStem, "");
    AnnounceOutput(*gate, input->path, TextOutputPath(out));

    TextPrintf(&out, ";%s\n", FileNamePart(input->path).c_str());
    TextPrintf(&out, "%s=%g\n", "FrameRate", rate);
    // The text takes a block's times and words: a PGS picture's sub-picture
    // is coded only for its bitmap.
    if (!context.bitmaps) input->pgs.choice.code = false;
    InputUnit unit;
    SubtitleBlock block;
    while (ReadInputUnit(input, stream, &unit, &block)) WriteBlockLine(&out, block, &context);
    TextWrite(&out, "\n");
    CloseTextOutput(&out);
}

}  // namespace

FileOutcome DecodeToText(const OptionList& options, const char* fullPath, OutputGate* gate) {
    return HandleEachStream(options, fullPath, gate, DecodeStream);
}

}  // namespace ostrel
