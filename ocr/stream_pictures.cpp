// SPDX-License-Identifier: GPL-3.0-or-later
// Sub-picture streams of ".sup" files, VobSub indexes and PGS streams (their
// pictures at full size, one per object shown), and their shown pictures.
#include "ocr/stream_pictures.h"

#include "frontend/path_text.h"
#include "reader/input_summary.h"
#include "reader/pgs_input.h"
#include "reader/subtitle_input.h"
#include "supkit/rle_codec.h"

namespace ostrel::ocr {
namespace {

constexpr int BitsPerPaletteEntry = 4;
// The engine reads text best at the sizes of DVD pictures, which the clean
// picture doubles: a PGS stream's pictures are read on its frame scaled
// down to this many lines (a 1080p stream at half its size). At full size
// its capitals stand so high that the engine takes small letters of the
// same shape (k, i) for capitals.
constexpr int PgsReadLines = 540;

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

}  // namespace

InputStreams ReadInputStreams(InputSource* source, InputPart part, FileOutcome* outcome) {
    InputStreams streams;
    SubtitleInput input;
    if (!OpenInputPart(source, part, &input, outcome)) return streams;
    const std::string& path = source->path;
    streams.opened = true;
    const int firstTrack = ReportInputTracks(input, outcome);
    streams.files.push_back(path);
    streams.outputBase = input.outputBase;
    if (!input.subPath.empty()) streams.files.push_back(input.subPath);
    for (std::size_t s = 0; s < input.streams.size(); ++s) {
        const InputStream& source = input.streams[s];
        UnitStream stream;
        stream.outputBase = source.outputBase;
        stream.track = firstTrack + static_cast<int>(s) + 1;
        outcome->report.currentTrack = stream.track;
        stream.name = "\"" + path + "\"";
        if (input.isVobSub) {
            stream.name += " stream " + source.id + " (index " + std::to_string(source.index) + ")";
            stream.languageId = source.id;
            if (input.index.hasPalette) stream.palette = input.index.palette;
            stream.frameHeight = input.index.height;
            stream.shownWidth = input.index.width;
            stream.shownHeight = input.index.height;
        }
        if (input.isPgs)
            input.pgs.choice = PgsFrameChoice{.ownFrame = true, .maxLines = PgsReadLines, .perPosition = true};
        InputUnit unit;
        SubtitleBlock block;
        while (ReadInputUnit(&input, s, &unit, &block)) {
            stream.blocks.push_back(std::move(block));
            block = SubtitleBlock{};
        }
        if (input.isPgs) {
            stream.palette = input.pgs.blocks.palette;
            stream.frameHeight = input.pgs.blocks.frameHeight;
            const DvdFrame own = PgsOwnFrame(input.pgs.stream);
            stream.shownWidth = own.width;
            stream.shownHeight = own.height;
        }
        streams.streams.push_back(std::move(stream));
    }
    outcome->report.currentTrack = 0;
    return streams;
}

StreamPictures ListShownPictures(const UnitStream& stream) {
    std::vector<ShowTimes> times;
    for (const SubtitleBlock& block : stream.blocks) times.push_back(FindShowTimes(block));
    FillOpenEnds(&times);
    StreamPictures pictures;
    for (std::size_t b = 0; b < stream.blocks.size(); ++b) {
        const int blockNumber = static_cast<int>(b + 1);
        if (!times[b].shown) {
            pictures.blocksWithoutShow.push_back(blockNumber);
            continue;
        }
        const ControlHeader& header = PictureHeader(stream.blocks[b], times[b]);
        PictureRecord picture;
        picture.blockNumber = blockNumber;
        picture.times = times[b];
        picture.rect = header.rect;
        picture.header = &header;
        picture.width = DecodedSide(header.rect.left, header.rect.right);
        picture.height = DecodedSide(header.rect.top, header.rect.bottom);
        picture.hints = HintsFor(header, stream);
        pictures.shown.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace ostrel::ocr
