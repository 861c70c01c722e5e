// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's input as items: source text lines or SubRip entries turned
// into commands and subtitle events.
#include "encoder/subtitle_source.h"

#include <algorithm>

#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "supkit/frame_time.h"

namespace ostrel {
namespace {

// Opens an input file, decides whether it is SubRip or source text, and hands out one SourceItem
// at a time. OpenSubtitleSource reads the file once: source text bytes go to a SourceReader, and
// SubRip bytes are kept raw for StartSourcePass to decode and parse. StartSourcePass is called
// before each pass of NextSourceItem. Each item is built against the settings passed on that call,
// so changed settings affect only the subtitles after them.
constexpr std::size_t SniffBytes = 64 * 1024;
constexpr char SubRipExtension[] = "srt";

bool HasSubRipExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // The dot must come after the last slash, so "a.srt/b" is not SubRip; "A.SRT" is, since case
    // is ignored.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return platform::EqualsIgnoringAsciiCase(std::string_view(path).substr(dot + 1), SubRipExtension);
}

// A subtitle line of source text: frame numbers at the whole frame rate,
// times from the frame length, the text or the picture it names.
SubtitleEvent SourceTextEvent(const std::string& line, int codePage, const EncoderSettings& current) {
    SubtitleEvent event;
    std::int32_t from = 0;
    std::int32_t to = 0;
    TextLines text;
    ParseSubtitleLine(line, static_cast<std::int32_t>(WholeFrameRate(current.FrameRate)), &from, &to, &text, codePage);
    // Without text, because a field was missing or nothing followed it, the event stays Nothing:
    // counted, not encoded.
    if (text.lines.empty()) return event;
    const std::int64_t frameLength = FrameLengthOf(current.FrameRate);
    event.label = "{" + std::to_string(from) + "}";
    // Delay, in frames, shifts only the start; 64-bit products keep large frame numbers from
    // wrapping.
    event.startTicks = frameLength * (static_cast<std::int64_t>(from) + current.Delay);
    event.durationTicks = frameLength * (static_cast<std::int64_t>(to) - from);
    // Kept at least 1 even when the frame length comes out zero or negative.
    event.ticksPerReportUnit = std::max<std::int64_t>(frameLength, 1);
    const std::string picture = BitmapReferencePath(text);
    // The "{" decides, so "{}" is a Picture with an empty path.
    const bool namesPicture = !text.lines.front().empty() && text.lines.front().front() == '{';
    if (namesPicture) {
        event.kind = EventKind::Picture;
        event.picture = picture;
    } else {
        event.kind = EventKind::Text;
        event.text = PlainSubtitleText(text);
    }
    return event;
}

// A SubRip entry: milliseconds times 90, Delay in frames added; an entry
// that could not be read stands for its problem only.
SubtitleEvent SubRipEvent(const SubRipItem& item, const EncoderSettings& current) {
    SubtitleEvent event;
    const SubRipEntry& entry = item.entry;
    // Problems are gathered before the fault check, so a faulty entry returns as Nothing carrying
    // only its problems.
    if (item.fault != SubRipFault::None)
        event.problems.push_back("line " + std::to_string(entry.timingLine) + " - " + SubRipFaultText(item.fault));
    for (const std::int32_t line : item.joinedText)
        event.problems.push_back("line " + std::to_string(line) + " - text without a time line");
    if (item.fault != SubRipFault::None) return event;
    const std::int64_t frameLength = FrameLengthOf(current.FrameRate);
    event.kind = EventKind::Text;
    event.label = "{" + entry.timing.startText + "}";
    // Milliseconds become ticks directly; the frame length is needed only to turn Delay frames
    // into ticks.
    event.startTicks = entry.timing.startMs * TicksPerMillisecond + frameLength * current.Delay;
    event.durationTicks = (entry.timing.endMs - entry.timing.startMs) * TicksPerMillisecond;
    event.ticksPerReportUnit = TicksPerMillisecond;
    event.text.lines = entry.lines;
    event.text.codePage = CodePageUtf8;
    event.onTop = entry.onTop;
    event.directionFromText = true;
    // These problems are reported, but the entry is still encoded.
    if (item.outOfOrder) event.problems.push_back(event.label + " - out of order");
    if (item.overlapsNext) event.problems.push_back(event.label + " - overlaps the next entry");
    return event;
}

// SubRip for a ".srt" name or when the first bytes read as SubRip.
SourceFormat FormatOf(const char* path, const std::vector<std::uint8_t>& bytes) {
    // The extension wins without looking at the bytes; otherwise the head is decoded in the
    // default ANSI code page for the test.
    if (HasSubRipExtension(path)) return SourceFormat::SubRip;
    const std::string head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), SniffBytes)));
    return LooksLikeSubRip(DecodeSubRipBytes(head, platform::DefaultAnsiCodePage)) ? SourceFormat::SubRip
                                                                                    : SourceFormat::SourceText;
}

bool NextSourceTextItem(SubtitleSource* source, const EncoderSettings& current, SourceItem* item) {
    std::string line;
    while (ReadSourceLine(&source->text, &line)) {
        // Recomputed for each line, so a changed font character set changes how the following
        // lines of a non-UTF-8 file are stepped.
        const int codePage = SourceCodePage(source->text, current.Font.lfCharSet);
        TrimSourceLine(&line, codePage);
        switch (ClassifySourceLine(line)) {
            case SourceLineKind::Empty:
            case SourceLineKind::Comment:
                continue;
            case SourceLineKind::Command:
                item->kind = SourceItemKind::Command;
                item->command = line;
                item->line = source->text.lineNumber;
                return true;
            case SourceLineKind::Subtitle:
                item->kind = SourceItemKind::Subtitle;
                item->event = SourceTextEvent(line, codePage, current);
                return true;
        }
    }
    return false;
}

}  // namespace

SourceFormat DetectSourceFormat(const char* path) {
    if (path == nullptr) return SourceFormat::SourceText;
    std::vector<std::uint8_t> bytes;
    // The file is read only when the name does not settle the format; a failed read is not
    // reported.
    if (!HasSubRipExtension(path)) platform::ReadWholeFile(path, MaxSourceFileBytes, &bytes);
    return FormatOf(path, bytes);
}

platform::IoStatus OpenSubtitleSource(const char* path, int fontCharSet, SubtitleSource* source) {
    if (path == nullptr || source == nullptr) return {false, "no file named"};
    *source = SubtitleSource{};
    std::vector<std::uint8_t> bytes;
    const platform::IoStatus status = platform::ReadWholeFile(path, MaxSourceFileBytes, &bytes);
    if (!status.ok) return status;
    source->format = FormatOf(path, bytes);
    // Source text bytes move into the reader; SubRip bytes are kept undecoded, since their code
    // page depends on the settings when a pass starts.
    if (source->format == SourceFormat::SourceText)
        OpenSourceBytes(std::move(bytes), fontCharSet, &source->text);
    else
        source->subRipBytes.assign(bytes.begin(), bytes.end());
    return status;
}

std::span<const std::uint8_t> SourceHead(const SubtitleSource& source, std::size_t count) {
    if (source.format == SourceFormat::SourceText) {
        const std::vector<std::uint8_t>& bytes = source.text.bytes;
        // The whole file's bytes, a byte-order mark included.
        return {bytes.data(), std::min(count, bytes.size())};
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.subRipBytes.data());
    return {bytes, std::min(count, source.subRipBytes.size())};
}

void StartSourcePass(SubtitleSource* source, const EncoderSettings& settings) {
    if (source == nullptr) return;
    if (source->format == SourceFormat::SourceText) {
        RewindSourceText(&source->text);
        return;
    }
    source->next = 0;
    // A set fallback code page overrides the font's character set.
    const int codePage = source->subRipFallback != 0 ? source->subRipFallback
                                                     : platform::CodePageOfCharSet(settings.Font.lfCharSet);
    // Decoding and parsing run again only when the code page changed, so later passes with the
    // same code page reuse the entries.
    if (source->subRipCodePage == codePage) return;
    source->subRip = ParseSubRip(DecodeSubRipBytes(source->subRipBytes, codePage));
    source->subRipCodePage = codePage;
}

bool NextSourceItem(SubtitleSource* source, const EncoderSettings& current, SourceItem* item) {
    if (source == nullptr || item == nullptr) return false;
    if (source->format == SourceFormat::SourceText) return NextSourceTextItem(source, current, item);
    if (source->next >= source->subRip.size()) return false;
    item->kind = SourceItemKind::Subtitle;
    // Entries are handed out in parse order; `next` is reset only by StartSourcePass.
    item->event = SubRipEvent(source->subRip[source->next++], current);
    return true;
}

}  // namespace ostrel
