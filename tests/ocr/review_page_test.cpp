// The review page: pictures embedded as PNG data, the text beside them with
// doubtful words marked and markup escaped, entry numbers of the SubRip file.
#include <gtest/gtest.h>

#include "ocr/review_page.h"
#include "supkit/rle_codec.h"

namespace ostrel::ocr {
namespace {

// A header whose picture is 8 x 4 pixels of index 3 on index 0.
ControlHeader SmallPicture() {
    IndexedBitmap picture;
    SetGreyPictureHeader(&picture, 8, 4);
    picture.pixels.assign(static_cast<std::size_t>(BitmapStride(8)) * 4, 0);
    for (int x = 2; x < 6; ++x) picture.pixels[static_cast<std::size_t>(BitmapStride(8)) + x] = 0xFF;
    ControlHeader header;
    header.command = CommandShow;
    header.rect = {100, 400, 107, 403};
    EXPECT_EQ(EncodeSubPicture(picture, 720, &header), 0);
    return header;
}

TEST(ReviewPage, PicturesBesideTheirTextWithDoubtfulWordsMarked) {
    const ControlHeader header = SmallPicture();
    std::vector<PictureRecord> pictures(2);
    pictures[0].blockNumber = 1;
    pictures[0].times.startTicks = 90000;
    pictures[0].header = &header;
    pictures[0].inkBox = {2, 2, 6, 3};
    RecognisedLine line;
    line.words = {{"Mind", 95, false}, {"<the>", 50, true}, {"gap", 96, false}};
    line.italic = true;
    RecognisedLine mixed;
    mixed.words = {{"He", 95, false}, {"said", 95, false}, {"never.", 95, false}};
    mixed.words[2].italic = true;
    pictures[0].lines = {line, mixed};
    pictures[0].entryNumber = 1;
    pictures[1].blockNumber = 2;
    pictures[1].times.startTicks = 450000;
    pictures[1].header = &header;
    pictures[1].problem = PictureProblem::NoReadableText;
    const std::string page = MakeReviewPage({"a&b.sup", "a&b.srt", std::nullopt}, pictures);
    EXPECT_NE(page.find("<title>a&amp;b.sup</title>"), std::string::npos);
    EXPECT_NE(page.find("Entry 1<br>00:00:01,000"), std::string::npos);
    EXPECT_NE(page.find("<i>Mind <mark>&lt;the&gt;</mark> gap</i><br>"), std::string::npos) << page;
    EXPECT_NE(page.find("He said <i>never.</i><br>"), std::string::npos) << page;
    EXPECT_NE(page.find("Block 2<br>00:00:05,000"), std::string::npos);
    EXPECT_NE(page.find("no readable text: no entry"), std::string::npos);
    std::size_t images = 0;
    for (std::size_t at = page.find("src=\"data:image/png;base64,iVBORw0KGgo"); at != std::string::npos;
         at = page.find("src=\"data:image/png;base64,iVBORw0KGgo", at + 1))
        ++images;
    EXPECT_EQ(images, 2u);
}

}  // namespace
}  // namespace ostrel::ocr
