// SPDX-License-Identifier: GPL-3.0-or-later
// The output formats: their names and extensions, and entries and files
// written in each.
#include "ocr/output_formats.h"

#include <algorithm>
#include <strings.h>

#include "ocr/ass_text.h"
#include "ocr/webvtt_text.h"
#include "subrip/subrip_writer.h"

namespace ostrel::ocr {
namespace {

// Every format ends its lines with CR LF; SubRipParts steps past a found line end by its two
// characters.
constexpr char LineEnd[] = "\r\n";
// SubRip puts this marker before the first text line, and ASS puts it right after the dialogue's
// style fields.
constexpr char TopPlacement[] = "{\\an8}";
constexpr char WebVttHead[] = "WEBVTT\r\n\r\n";
// WebVTT's cue setting for a cue at the top: its first line on the
// frame's first line.
constexpr char WebVttTopSetting[] = " line:0";
// An ASS dialogue line is this head, the time part, the style run below, then the text with its
// lines joined by AssLineBreak.
constexpr char AssDialogueHead[] = "Dialogue: 0,";
constexpr char AssDialogueStyle[] = ",Default,,0,0,0,,";
constexpr char AssLineBreak[] = "\\N";

struct FormatRow {
    OutputFormat format;
    const char* name;
    const char* extension;
    const char* forcedExtension;
};

constexpr FormatRow Formats[] = {
    {OutputFormat::SubRip, "srt", ".srt", ".forced.srt"},
    {OutputFormat::WebVtt, "vtt", ".vtt", ".forced.vtt"},
    {OutputFormat::Ass, "ass", ".ass", ".forced.ass"},
};

const FormatRow& RowOf(OutputFormat format) {
    for (const FormatRow& row : Formats) {
        if (row.format == format) return row;
    }
    // A value matching no row falls back to the SubRip row.
    return Formats[0];
}

bool IsBlankText(const std::string& text) {
    // Every byte at or below the space counts as blank, so spaces, tabs and control bytes alone
    // make a blank line; an empty text is blank too.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The SubRip writer's entry, cut into its time line and text lines (the top
// marker left out).
EntryParts SubRipParts(const SubRipEntry& entry) {
    // The top marker is cleared here and added back by JoinEntry, so the parts hold only the plain
    // lines; the number passed is dropped with the first piece.
    SubRipEntry unplaced = entry;
    unplaced.onTop = false;
    const std::string text = FormatSubRipEntry(1, unplaced);
    std::vector<std::string> pieces;
    // Only text followed by CR LF becomes a piece: "1\r\n00:00:01,000 -->
    // 00:00:02,500\r\nHi\r\n\r\n" gives "1", the time line, "Hi" and an empty piece.
    for (std::size_t from = 0, end; (end = text.find(LineEnd, from)) != std::string::npos; from = end + 2)
        pieces.push_back(text.substr(from, end - from));
    EntryParts parts;
    if (pieces.size() < 2) return parts;
    parts.times = pieces[1];
    // The text lines run up to the empty line that closes the entry.
    for (std::size_t i = 2; i < pieces.size() && !pieces[i].empty(); ++i) parts.lines.push_back(pieces[i]);
    return parts;
}

}  // namespace

const char* FormatName(OutputFormat format) { return RowOf(format).name; }
const char* FormatExtension(OutputFormat format) { return RowOf(format).extension; }
const char* ForcedFormatExtension(OutputFormat format) { return RowOf(format).forcedExtension; }

bool ParseFormats(const std::string& value, OutputFormats* formats) {
    OutputFormats read;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const FormatRow* row = std::find_if(std::begin(Formats), std::end(Formats),
                                            [&](const FormatRow& r) { return strcasecmp(r.name, name.c_str()) == 0; });
        // An unknown name, an empty one (from "srt,,vtt", a trailing comma or an empty value) or a
        // repeat fails and leaves `formats` as it was; case is ignored, so "srt,VTT" gives SubRip
        // then WebVtt.
        if (row == std::end(Formats) || std::find(read.begin(), read.end(), row->format) != read.end()) return false;
        read.push_back(row->format);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *formats = std::move(read);
    return true;
}

std::string FormatsProblem(const std::string& value) {
    OutputFormats formats;
    // The value is parsed into a throwaway list only to learn whether it is usable.
    if (ParseFormats(value, &formats)) return {};
    return "-format: takes srt, vtt or ass, or several of them, each once, joined by commas (srt,vtt)";
}

EntryParts FormatEntryParts(OutputFormat format, const SubRipEntry& entry) {
    // SubRip parts come from the SubRip writer itself, so they match the entries of the SubRip
    // file.
    if (format == OutputFormat::SubRip) return SubRipParts(entry);
    EntryParts parts;
    const bool vtt = format == OutputFormat::WebVtt;
    parts.times = vtt ? WebVttTime(entry.timing.startMs) + " --> " + WebVttTime(entry.timing.endMs)
                      : AssTime(entry.timing.startMs) + "," + AssTime(entry.timing.endMs);
    for (const StyledLine& line : entry.lines) {
        // A blank line would end a WebVTT cue early; ASS has no use for one.
        if (IsBlankText(PlainText(line))) continue;
        parts.lines.push_back(vtt ? WebVttLine(line) : AssLine(line));
    }
    // The colour tag goes before the first line that survived the blank filter, and only in ASS
    // when the entry has a colour.
    if (!vtt && entry.colour && !parts.lines.empty()) parts.lines.front() = AssColourTag(*entry.colour) + parts.lines.front();
    return parts;
}

std::string FormatFileHead(OutputFormat format, const PlayFrame& frame) {
    switch (format) {
    case OutputFormat::SubRip: return {};
    case OutputFormat::WebVtt: return WebVttHead;
    case OutputFormat::Ass: return AssHead(frame.width, frame.height);
    }
    return {};
}

std::string JoinEntry(OutputFormat format, int number, const EntryParts& parts, bool onTop) {
    std::string text;
    switch (format) {
    case OutputFormat::SubRip:
        // Only SubRip writes the number; WebVTT and ASS ignore `number`.
        text = std::to_string(number) + LineEnd + parts.times + LineEnd;
        for (std::size_t i = 0; i < parts.lines.size(); ++i)
            text += (i == 0 && onTop ? TopPlacement : "") + parts.lines[i] + LineEnd;
        return text + LineEnd;
    case OutputFormat::WebVtt:
        text = parts.times + (onTop ? WebVttTopSetting : "") + LineEnd;
        for (const std::string& line : parts.lines) text += line + LineEnd;
        return text + LineEnd;
    case OutputFormat::Ass:
        text = AssDialogueHead + parts.times + AssDialogueStyle + (onTop ? TopPlacement : "");
        // \N goes between lines, with none after the last, so the whole entry stays on one
        // dialogue line.
        for (std::size_t i = 0; i < parts.lines.size(); ++i) text += (i > 0 ? AssLineBreak : "") + parts.lines[i];
        return text + LineEnd;
    }
    return text;
}

std::string FormatOutputFile(OutputFormat format, const std::vector<SubRipEntry>& entries, const PlayFrame& frame) {
    // SubRip files come whole from the writer and have no head, so `frame` plays no part there.
    if (format == OutputFormat::SubRip) return FormatSubRipFile(entries);
    std::string text = FormatFileHead(format, frame);
    int number = 1;
    for (const SubRipEntry& entry : entries) text += JoinEntry(format, number++, FormatEntryParts(format, entry), entry.onTop);
    return text;
}

}  // namespace ostrel::ocr
