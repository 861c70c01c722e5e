// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of a disc's titles and subtitle streams.
#include "reader/dvd_listing.h"

#include <gtest/gtest.h>

#include "support/dvd_fixture.h"

namespace ostrel {
namespace {

using fixture::SharedTestDisc;

// Checks the listing of the shared image's three titles against a fixed text; the lengths, stream
// ids and aspect ratios come from the test disc the fixture builds.
TEST(DvdListingTest, ListsTitlesAndStreamsAndMarksTheMainTitle) {
    ASSERT_TRUE(SharedTestDisc().made) << SharedTestDisc().log;
    const platform::DvdOpenResult opened = platform::OpenDvdDisc(SharedTestDisc().image.string());
    const std::string path = SharedTestDisc().image.string();
    // Title 1 is the main title here because, by the rule shown in the next test, the first of the
    // longest readable titles wins.
    EXPECT_EQ(DvdMainTitle(opened.info), 1);
    EXPECT_EQ(DvdListingText(opened.info),
              "Disc \"" + path + "\" (OSTREL_TEST): 3 titles\n"
              "Title 1: 0:00:07.000, 2 chapters, 1 angle, 4:3, 720x576, 2 subtitle streams (main title)\n"
              "  Subtitle 1: en, normal, stream 0x20\n"
              "  Subtitle 2: de, forced only, stream 0x21\n"
              "Title 2: 0:00:02.000, 1 chapter, 1 angle, 4:3, 720x576, 2 subtitle streams\n"
              "  Subtitle 1: en, normal, stream 0x20\n"
              "  Subtitle 2: de, forced only, stream 0x21\n"
              "Title 3: 0:00:03.000, 1 chapter, 1 angle, 16:9, 720x576, 1 subtitle stream\n"
              "  Subtitle 1: fr, director's comments, stream 0x21\n");

    // With the units of title 1 read, its streams say how many show forced.
    const DvdTitleUnits read[] = {ReadDvdTitleUnits(opened.disc.get(), opened.info.titles[0])};
    // Passing the read units adds a unit count and a forced count to each of title 1's stream
    // lines; without them the lines end at the stream id, as in the text above.
    const std::string listing = DvdListingText(opened.info, read);
    EXPECT_NE(listing.find("  Subtitle 1: en, normal, stream 0x20, 4 units, 0 forced\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  Subtitle 2: de, forced only, stream 0x21, 2 units, 2 forced\n"), std::string::npos) << listing;
}

TEST(DvdListingTest, UnreadableTitlesAndTheLongestTitle) {
    platform::DvdDiscInfo disc;
    disc.path = "movie";
    disc.titles.resize(3);
    for (int i = 0; i < 3; ++i) disc.titles[i].number = i + 1;
    disc.titles[0].length = 900;
    disc.titles[1].length = 5000;
    // DvdMainTitle must skip this title despite its 5000 length, so the tie at 900 between titles
    // 1 and 3 goes to the earlier one.
    disc.titles[1].readable = false;  // longer, but cannot be read
    disc.titles[2].length = 900;
    EXPECT_EQ(DvdMainTitle(disc), 1);  // the first of the longest readable ones
    EXPECT_NE(DvdListingText(disc).find("Title 2: cannot be read\n"), std::string::npos);
    // A disc with no titles gives 0.
    EXPECT_EQ(DvdMainTitle(platform::DvdDiscInfo{}), 0);
}

TEST(DvdListingTest, LengthText) {
    EXPECT_EQ(DvdLengthText(0), "0:00:00.000");
    // Lengths are in 90 kHz ticks, so 90 * 1234 ticks is 1234 ms.
    EXPECT_EQ(DvdLengthText(90 * 1234), "0:00:01.234");
    // 90000 * 3723 ticks is 3723 s, or 1 h 2 min 3 s; the extra 89 ticks are under a millisecond
    // and are dropped, not rounded up.
    EXPECT_EQ(DvdLengthText(90000u * 3723 + 89), "1:02:03.000");
}

}  // namespace
}  // namespace ostrel
