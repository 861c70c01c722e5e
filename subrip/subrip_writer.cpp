// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip text from entries.
#include "subrip/subrip_writer.h"

namespace ostrel {
namespace {

// Every line, including the empty line that closes an entry, ends with CR LF.
constexpr char LineEnd[] = "\r\n";
constexpr char TopPlacement[] = "{\\an8}";

bool IsBlankText(const std::string& text) {
    for (unsigned char c : text) {
        if (c > ' ') return false;
    }
    return true;
}

// The run's text inside the tags of its styles.
std::string TaggedRun(const StyledRun& run) {
    struct Tag {
        bool on;
        const char* open;
        const char* close;
    };
    const Tag tags[] = {{run.style.bold, "<b>", "</b>"},
                        {run.style.italic, "<i>", "</i>"},
                        {run.style.underline, "<u>", "</u>"},
                        {run.style.strikeOut, "<s>", "</s>"}};
    std::string text = run.text;
    // Walking the tags backwards wraps the later styles first, so bold ends up outermost. A bold
    // italic "x" becomes "<b><i>x</i></b>".
    for (auto tag = std::rbegin(tags); tag != std::rend(tags); ++tag) {
        if (tag->on) text = tag->open + text + tag->close;
    }
    return text;
}

}  // namespace

std::string FormatSubRipEntry(int number, const SubRipEntry& entry) {
    std::string text = std::to_string(number) + LineEnd;
    text += FormatSubRipTime(entry.timing.startMs) + " --> " + FormatSubRipTime(entry.timing.endMs) + LineEnd;
    bool first = true;
    for (const StyledLine& line : entry.lines) {
        // Any line of only bytes at or below a space counts as blank and is skipped.
        if (IsBlankText(PlainText(line))) continue;
        // The placement tag goes before the first line actually written, so skipped blank lines
        // cannot lose it.
        if (first && entry.onTop) text += TopPlacement;
        for (const StyledRun& run : line.runs) text += TaggedRun(run);
        text += LineEnd;
        first = false;
    }
    // The extra CR LF is the empty line that ends the entry.
    return text + LineEnd;
}

std::string FormatSubRipFile(const std::vector<SubRipEntry>& entries) {
    std::string text;
    // Numbers count up from 1 in vector order, whatever the entries' timing.
    int number = 1;
    for (const SubRipEntry& entry : entries) text += FormatSubRipEntry(number++, entry);
    return text;
}

}  // namespace ostrel
