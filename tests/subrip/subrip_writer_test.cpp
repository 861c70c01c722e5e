// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip text as written: numbering, time lines, CR LF, placement and tags.
#include <gtest/gtest.h>

#include "subrip/subrip_writer.h"

namespace ostrel {
namespace {

// Builds a StyledLine from (text, style) pairs, appending each as a run through AppendRun.
StyledLine Line(std::initializer_list<std::pair<const char*, TextStyle>> runs) {
    StyledLine line;
    for (const auto& [text, style] : runs) AppendRun(&line, text, style);
    return line;
}

// Entries are numbered 1, 2 whatever their timingLine; 360000000 ms is 100 hours, written with
// three hour digits; onTop becomes a leading {\an8}; lines empty or holding only blanks are left
// out; each run gets its own tags, bold outside italic.
TEST(SubRipWriter, EntriesNumberedFromOneWithTagsAndCrLf) {
    TextStyle italic;
    italic.italic = true;
    TextStyle boldItalic = italic;
    boldItalic.bold = true;
    std::vector<SubRipEntry> entries(2);
    entries[0].timingLine = 17;  // its own number and line do not count
    entries[0].timing.startMs = 1000;
    entries[0].timing.endMs = 4004;
    entries[0].lines = {Line({{"Upright", {}}}), Line({{"Slanted", italic}})};
    entries[1].timing.startMs = 360000000;
    entries[1].timing.endMs = 360000001;
    entries[1].onTop = true;
    entries[1].lines = {Line({{"  ", {}}}), Line({{"Mixed ", {}}, {"loud", boldItalic}, {" words", italic}}),
                        StyledLine{}};
    EXPECT_EQ(FormatSubRipFile(entries),
              "1\r\n00:00:01,000 --> 00:00:04,004\r\nUpright\r\n<i>Slanted</i>\r\n\r\n"
              "2\r\n100:00:00,000 --> 100:00:00,001\r\n{\\an8}Mixed <b><i>loud</i></b><i> words</i>\r\n\r\n");
    EXPECT_EQ(FormatSubRipFile({}), "");
}

}  // namespace
}  // namespace ostrel
