// SPDX-License-Identifier: GPL-3.0-or-later
// Reading SubRip files: the bytes decoded to UTF-8, the text cut into
// entries, each entry's tags turned into styles, and what is wrong with an
// entry or its order noted with the line where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "subrip/subrip_entry.h"

namespace ostrel {

// An entry whose text passes this many bytes is refused.
constexpr std::size_t MaxSubRipEntryBytes = 16384;

enum class SubRipFault {
    None,
    BadTimeLine,  // the "start --> end" line does not parse
    NoText,       // the entry has no text to show
    TooLong,      // the entry's text passes MaxSubRipEntryBytes
    NoTimeLine,   // lines before the first entry that are no entry
    StrayNumber,  // a number line after a blank line that no time line follows
};

// One item of a file, in file order: an entry, or lines that cannot be one.
struct SubRipItem {
    SubRipEntry entry;           // for a fault: timingLine is the line where it was found
    SubRipFault fault = SubRipFault::None;
    bool outOfOrder = false;     // starts before the entry above it
    bool overlapsNext = false;   // still shown when the next entry starts
    std::vector<std::int32_t> joinedText;  // lines (1-based) of text after a blank line kept in the entry
};

// What a fault is called in a report: "time line does not parse", ...
std::string SubRipFaultText(SubRipFault fault);

// The bytes of a SubRip file as UTF-8: UTF-8 with or without a byte-order
// mark (ill-formed bytes become U+FFFD when there is a mark), UTF-16 with a
// byte-order mark, and anything else read in `fallbackCodePage`. The mark
// itself is dropped.
std::string DecodeSubRipBytes(const std::string& bytes, int fallbackCodePage);

// True when the bytes have no byte-order mark and are not UTF-8, so that
// DecodeSubRipBytes reads them in its fallback code page.
bool NeedsFallbackCodePage(const std::string& bytes);

// Cuts UTF-8 SubRip text into items. Lines end with LF, CR LF or CR. An entry
// is an optional number line (its value is not used), a time line and its
// text lines up to a blank line or the next entry; blank lines between
// entries may be many or none at the end. Lines after a blank line that
// begin no entry stay in the entry above (the blank lines with them) and
// are noted in joinedText; a number line among them that no time line
// follows is a faulty item of its own; after a blank line a line with an
// arrow, or a digit and "->", that does not parse is a bad time line.
// Entries that start before the entry above them or overlap the next one
// are marked.
std::vector<SubRipItem> ParseSubRip(std::string_view text);

// Turns an entry's text lines into styled lines and its placement: <i>,
// <b>, <u>, <s> and their closing tags (in any case) and {\i1} {\i0},
// {\b1} {\b0}, {\u1} {\u0}, {\s1} {\s0} switch styles, also across lines;
// {\an7}, {\an8} or {\an9} puts the entry on top; every other tag and
// override block is dropped. Text such as "a < b" or "{note}" stays text.
// Each line loses its blanks at both ends.
void ParseEntryText(const std::vector<std::string_view>& lines, SubRipEntry* entry);

// True when the text (UTF-8, its start is enough) reads as SubRip: its
// first line that is not blank is a time line, or a number line followed by
// one.
bool LooksLikeSubRip(std::string_view text);

}  // namespace ostrel
