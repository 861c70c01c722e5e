// SPDX-License-Identifier: GPL-3.0-or-later
// PGS pictures made into DVD sub-picture blocks for the reading programs.
#include "reader/pgs_input.h"

#include <algorithm>
#include <limits>
#include <set>

#include "supkit/indexed_bitmap.h"
#include "supkit/rle_codec.h"

namespace ostrel {
namespace {

constexpr DvdFrame HdFrame{1920, 1080};
// The longest a hide sequence can wait after its show: a delay word's worth.
constexpr std::int64_t MaxDelayTicks = std::int64_t{std::numeric_limits<std::uint16_t>::max()} * DelayUnit;
// Indices go to the run-length coder as grey levels: their top two bits.
constexpr int IndexShift = 6;

DvdArea Intersection(const DvdArea& a, const DvdArea& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return DvdArea{};
    return DvdArea{left, top, right - left, bottom - top};
}

// The part `part` (in frame coordinates, inside the picture's area) of a
// picture's indices, as grey levels for the coder.
IndexedBitmap GreyPart(const DvdPicture& picture, const DvdArea& part) {
    IndexedBitmap bitmap;
    bitmap.width = part.width;
    bitmap.height = part.height;
    bitmap.pixels.resize(PixelCount(part.width, part.height));
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x)
            bitmap.At(x, y) = static_cast<std::uint8_t>(
                picture.At(part.x - picture.area.x + x, part.y - picture.area.y + y) << IndexShift);
    }
    return bitmap;
}

// Whether the object the set shows at `position` (on `frame`) is forced.
bool ForcedAt(const PgsDisplaySet& set, const DvdArea& position, DvdFrame frame) {
    const PgsComposition& composition = set.composition;
    for (const PgsShownObject& object : set.shown) {
        if (object.forced && ScaleToDvd(object.x, object.y, object.width, object.height, composition.width,
                                        composition.height, frame) == position)
            return true;
    }
    return false;
}

// Whether every picture of the size codes within a field's limit: at most
// 4 bits a pixel (a run of 1 to 3 pixels takes 4 bits, a longer one at
// most 16), 16 for the run that ends a line, a byte's padding, over a
// field's half of the lines.
bool CodeSurelyFits(const DvdArea& part) {
    const std::uint64_t lineBytes = (4 * static_cast<std::uint64_t>(part.width) + 16 + 7) / 8;
    const std::uint64_t fieldLines = (static_cast<std::uint64_t>(part.height) + 1) / 2;
    return lineBytes * fieldLines <= MaxFieldCodeSize;
}

// Appends the block that shows `part` of the picture (coded when `code`, or
// when it might not fit); false when its code does not fit a sub-picture.
bool AddBlock(const DvdPicture& picture, const DvdArea& part, bool forced, std::uint64_t setOffset, bool code,
              PgsBlocks* out) {
    PgsBlock made;
    made.setOffset = setOffset;
    SubtitleBlock& block = made.block;
    block.startTime = picture.pts;
    block.headers.resize(picture.end ? 2 : 1);
    block.headerCount = static_cast<std::int32_t>(block.headers.size());
    ControlHeader& show = block.headers.front();
    show.command = CommandShow;
    show.forced = forced;
    show.palette = picture.paletteWord;
    show.alpha = picture.alphaWord;
    show.rect = DisplayRect{part.x, part.y, part.x + part.width - 1, part.y + part.height - 1};
    if ((code || !CodeSurelyFits(part)) &&
        EncodeSubPicture(GreyPart(picture, part), out->frameWidth, &show) != UnitStatus::Ok)
        return false;
    if (picture.end) {
        ControlHeader& hide = block.headers.back();
        hide.command = CommandHide;
        hide.alpha = AlphaAbsent;
        const std::uint32_t shown = *picture.end - picture.pts;  // modulo 2^32, as the clock wraps
        hide.delay = static_cast<std::int32_t>(std::min<std::int64_t>(shown, MaxDelayTicks));
    }
    out->blocks.push_back(std::move(made));
    return true;
}

}  // namespace

DvdFrame PgsOwnFrame(const PgsStream& stream) {
    for (const PgsDisplaySet& set : stream.sets) {
        const PgsComposition& composition = set.composition;
        if (composition.width > 0 && composition.height > 0 && composition.width <= PgsMaxFrameSide &&
            composition.height <= PgsMaxFrameSide)
            return DvdFrame{composition.width, composition.height};
    }
    return HdFrame;
}

DvdFrame ChosenPgsFrame(const PgsStream& stream, const PgsFrameChoice& choice) {
    if (!choice.ownFrame) return choice.dvd;
    const DvdFrame own = PgsOwnFrame(stream);
    if (choice.maxLines <= 0 || own.height <= choice.maxLines) return own;
    return DvdFrame{std::max(1, own.width * choice.maxLines / own.height), choice.maxLines};
}

PgsBlocks MakePgsBlocks(const PgsStream& stream, const PgsFrameChoice& choice) {
    const DvdFrame frame = ChosenPgsFrame(stream, choice);
    DvdSubPictures pictures = ReduceForDvd(stream, frame);
    PgsBlocks out;
    out.frameWidth = frame.width;
    out.frameHeight = frame.height;
    out.palette = pictures.palette;
    for (const DvdPicture& picture : pictures.pictures) {
        const PgsDisplaySet& set = stream.sets[picture.set];
        bool fits = true;
        if (!choice.perPosition || picture.positions.size() <= 1) {
            fits = AddBlock(picture, picture.area, picture.forced, set.offset, choice.code, &out);
        } else {
            for (const DvdArea& position : picture.positions) {
                const DvdArea part = Intersection(position, picture.area);
                if (!part.Empty())
                    fits = AddBlock(picture, part, ForcedAt(set, position, frame), set.offset, choice.code, &out) && fits;
            }
        }
        if (!fits) out.tooLarge.push_back(set.offset);
    }
    return out;
}

std::string UndefinedEntriesNote(const std::vector<PgsUndefinedEntry>& undefined, const std::string& path) {
    if (undefined.empty()) return {};
    std::set<int> entries;
    for (const PgsUndefinedEntry& use : undefined) entries.insert(use.entry);
    std::string list;
    std::size_t n = 0;
    for (const int entry : entries) {
        list += (n == 0 ? "" : n + 1 == entries.size() ? " and " : ", ") + std::to_string(entry);
        ++n;
    }
    const bool one = entries.size() == 1;
    return "\"" + path + "\" uses palette " + (one ? "entry " : "entries ") + list + ", which its palettes never " +
           "define (first at byte " + std::to_string(undefined.front().offset) + "): " + (one ? "it is" : "they are") +
           " shown transparent, as players show " + (one ? "it" : "them");
}

PgsStream ReadPgsInput(std::span<const std::uint8_t> bytes, const std::string& path, FileOutcome* outcome) {
    PgsStream stream = ReadPgsStream(bytes);
    for (const LocatedProblem& problem : stream.problems)
        NoteProblem(outcome, problem.text + " at byte " + std::to_string(problem.offset) + " in \"" + path + "\"");
    if (outcome != nullptr && !stream.undefinedEntries.empty())
        outcome->notes.push_back(UndefinedEntriesNote(stream.undefinedEntries, path));
    return stream;
}

}  // namespace ostrel
