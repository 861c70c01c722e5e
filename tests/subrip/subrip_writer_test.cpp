// SubRip text as written: numbering, time lines, CR LF, placement and italics.
#include <gtest/gtest.h>

#include "subrip/subrip_writer.h"

namespace ostrel {
namespace {

TEST(SubRipWriter, TimeStamps) {
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00:00,000"},       {1, "00:00:00,001"},           {3723004, "01:02:03,004"},
        {359999999, "99:59:59,999"}, {360000000, "100:00:00,000"}, {-5, "00:00:00,000"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatSubRipTime(ms), text) << ms;
}

TEST(SubRipWriter, EntriesNumberedFromOneWithTagsAndCrLf) {
    std::vector<SubRipEntry> entries(2);
    entries[0].startMs = 1000;
    entries[0].endMs = 4004;
    entries[0].lines = {{"Upright", false}, {"Slanted", true}};
    entries[1].startMs = 5000;
    entries[1].endMs = 8000;
    entries[1].top = true;
    entries[1].lines = {{"  ", false}, {"<i>", true}, {"Above", false}};
    EXPECT_EQ(FormatSubRipFile(entries),
              "1\r\n00:00:01,000 --> 00:00:04,004\r\nUpright\r\n<i>Slanted</i>\r\n\r\n"
              "2\r\n00:00:05,000 --> 00:00:08,000\r\n{\\an8}<i><i></i>\r\nAbove\r\n\r\n");
    EXPECT_EQ(FormatSubRipFile({}), "");
}

}  // namespace
}  // namespace ostrel
