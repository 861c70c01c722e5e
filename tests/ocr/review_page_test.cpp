// SPDX-License-Identifier: GPL-3.0-or-later
// The review page: pictures embedded as PNG data, the text beside them with
// doubtful words marked and markup escaped, entry numbers of the SubRip file,
// and the entries as a JSON block for the page's script (its behaviour in a
// browser is tested in tests/browser).
#include <gtest/gtest.h>

#include <algorithm>

#include "ocr/review_page.h"
#include "ocr/subtitle_entries.h"
#include "supkit/rle_codec.h"

namespace ostrel::ocr {
namespace {

// A header whose picture is 8 x 4 pixels of index 3 on index 0.
ControlHeader SmallPicture() {
    // An 8 x 4 picture, 32 indices, all 0 to start.
    IndexedBitmap picture{8, 4, std::vector<std::uint8_t>(32, 0)};
    // A four-pixel bar on row 2, x from 2 to 5, which lies inside the ink boxes {2, 2, 6, 3} given
    // to the pictures below.
    for (int x = 2; x < 6; ++x) picture.At(x, 2) = 0xFF;
    ControlHeader header;
    header.command = CommandShow;
    // The rectangle's corners are inclusive, so 107 - 100 + 1 = 8 wide and 403 - 400 + 1 = 4 high,
    // matching the picture.
    header.rect = {100, 400, 107, 403};
    // Every picture record in these tests points at this one header, so a failed encode shows up
    // here rather than as missing images later.
    EXPECT_EQ(EncodeSubPicture(picture, 720, &header), UnitStatus::Ok);
    return header;
}

TEST(ReviewPage, PicturesBesideTheirTextWithDoubtfulWordsMarked) {
    const ControlHeader header = SmallPicture();
    std::vector<PictureRecord> pictures(2);
    pictures[0].blockNumber = 1;
    // At 90000 ticks a second, 90000 is the 00:00:01,000 the page shows for entry 1.
    pictures[0].times.startTicks = 90000;
    pictures[0].header = &header;
    pictures[0].inkBox = {2, 2, 6, 3};
    RecognisedLine line;
    // Each word is text, confidence and the doubtful flag; "<the>" is doubtful and holds markup,
    // so it must come out both marked and escaped.
    line.words = {{"Mind", 95, false}, {"<the>", 50, true}, {"gap", 96, false}};
    // An italic line wraps the whole line in one italic element; in the mixed line only the third
    // word is italic, so only it is wrapped.
    line.italic = true;
    RecognisedLine mixed;
    mixed.words = {{"He", 95, false}, {"said", 95, false}, {"never.", 95, false}};
    mixed.words[2].italic = true;
    pictures[0].lines = {line, mixed};
    pictures[0].entryNumber = 1;
    pictures[1].blockNumber = 2;
    // 450000 ticks is five seconds, shown as 00:00:05,000.
    pictures[1].times.startTicks = 450000;
    pictures[1].header = &header;
    // This picture gets no entry number, so the page labels it by its block number and says no
    // entry was made.
    pictures[1].problem = PictureProblem::NoReadableText;
    // The "&" in the names checks that the title is escaped.
    const std::string page = MakeReviewPage({"a&b.sup", "a&b.srt", std::nullopt}, pictures, {MakeEntry(pictures[0], 576)});
    EXPECT_NE(page.find("<title>a&amp;b.sup</title>"), std::string::npos);
    EXPECT_NE(page.find("Entry 1<br>00:00:01,000"), std::string::npos);
    EXPECT_NE(page.find("<i>Mind <mark>&lt;the&gt;</mark> gap</i><br>"), std::string::npos) << page;
    EXPECT_NE(page.find("He said <i>never.</i><br>"), std::string::npos) << page;
    EXPECT_NE(page.find("Block 2<br>00:00:05,000"), std::string::npos);
    EXPECT_NE(page.find("no readable text: no entry"), std::string::npos);
    std::size_t images = 0;
    // Counts the PNG data URIs; both pictures share one header and each gets its own image, even
    // the one without readable text, hence two.
    for (std::size_t at = page.find("src=\"data:image/png;base64,iVBORw0KGgo"); at != std::string::npos;
         at = page.find("src=\"data:image/png;base64,iVBORw0KGgo", at + 1))
        ++images;
    EXPECT_EQ(images, 2u);
}

// A picture with an entry: one line of the words (doubtful where marked
// with a leading "?"), shown from `second` for a second.
PictureRecord EntryPicture(const ControlHeader& header, int entryNumber, int second,
                           const std::vector<std::vector<std::string>>& lines) {
    PictureRecord picture;
    picture.blockNumber = entryNumber;
    picture.entryNumber = entryNumber;
    // Each entry runs from `second` to `second` + 1; for second 3 that is 270000 to 360000 ticks.
    picture.times.startTicks = 90000LL * second;
    picture.times.endTicks = 90000LL * (second + 1);
    picture.header = &header;
    picture.inkBox = {2, 2, 6, 3};
    for (const std::vector<std::string>& words : lines) {
        RecognisedLine line;
        for (const std::string& word : words) {
            // A doubtful word loses its leading "?" and gets confidence 40 against 95 for the
            // others.
            const bool doubtful = word[0] == '?';
            line.words.push_back({doubtful ? word.substr(1) : word, doubtful ? 40.0f : 95.0f, doubtful});
        }
        picture.lines.push_back(line);
    }
    return picture;
}

// The text of the page's JSON block.
std::string EntriesBlock(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"entries\">";
    const std::size_t from = page.find(open);
    if (from == std::string::npos) return {};
    // If the closing tag is missing, `to` is npos and substr takes the rest of the page, since it
    // clamps the count.
    const std::size_t to = page.find("</script>", from);
    return page.substr(from + open.size(), to - from - open.size());
}

TEST(ReviewPage, EntriesTravelAsJsonThatCannotEndTheScriptElement) {
    const ControlHeader header = SmallPicture();
    std::vector<PictureRecord> pictures = {
        EntryPicture(header, 1, 1, {{"</script>", "\"q\"", "a\\b", "?caf\xC3\xA9", "\xF0\x9F\x9A\x87"}}),
        EntryPicture(header, 2, 3, {{"Up"}, {"there"}}),
    };
    std::vector<SubRipEntry> entries = {MakeEntry(pictures[0], 576), MakeEntry(pictures[1], 576)};
    // onTop becomes the "top" field of each entry.
    entries[0].onTop = false;
    entries[1].onTop = true;
    // The italic run comes out as an italic tag in the line text, with its "<" escaped like any
    // other.
    entries[1].lines[0].runs[0].style.italic = true;
    const std::string page = MakeReviewPage({"movie.sup", "movie.srt", std::nullopt}, pictures, entries);
    const std::string json = EntriesBlock(page);
    ASSERT_FALSE(json.empty()) << page;
    // Plain ASCII without "<", so nothing in it ends the element or opens a comment.
    EXPECT_TRUE(std::all_of(json.begin(), json.end(),
                            [](char c) { return c != '<' && static_cast<unsigned char>(c) < 0x80; }))
        << json;
    EXPECT_NE(json.find("{\"subRip\":\"movie.srt\",\"stream\":\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"n\":1,\"times\":\"00:00:01,000 --> 00:00:02,000\",\"top\":false,\"lines\":"
                        "[\"\\u003c/script> \\\"q\\\" a\\\\b caf\\u00e9 \\ud83d\\ude87\"],"
                        "\"doubtful\":[\"caf\\u00e9\"]}"),
              std::string::npos)
        << json;
    // The text lines as the SubRip writer writes them, the top marker apart.
    EXPECT_NE(json.find("{\"n\":2,\"times\":\"00:00:03,000 --> 00:00:04,000\",\"top\":true,\"lines\":"
                        "[\"\\u003ci>Up\\u003c/i>\",\"there\"],\"doubtful\":[]}"),
              std::string::npos)
        << json;
    std::size_t scriptEnds = 0;
    for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1))
        ++scriptEnds;
    EXPECT_EQ(scriptEnds, 2u);  // the JSON block's and the script's
    // Entry 1 has a doubtful word, so its row carries the doubtful class; entry 2 has none.
    EXPECT_NE(page.find("<div id=\"entry-1\" class=\"row entry doubtful\">"), std::string::npos);
    EXPECT_NE(page.find("<div id=\"entry-2\" class=\"row entry\">"), std::string::npos);

    // The digest that keys the kept edits follows the SubRip text.
    const std::string same = MakeReviewPage({"movie.sup", "movie.srt", std::nullopt}, pictures, entries);
    // The same input gives the same block, digest included.
    EXPECT_EQ(EntriesBlock(same), json);
    // Moving one end time by a millisecond changes the SubRip text, so its digest must change.
    entries[1].timing.endMs += 1;
    const std::string other = MakeReviewPage({"movie.sup", "movie.srt", std::nullopt}, pictures, entries);
    // Takes the ten characters of "\"stream\":\"" and the next twenty, enough to compare the
    // digests.
    const auto digest = [](const std::string& block) { return block.substr(block.find("\"stream\":"), 30); };
    EXPECT_NE(digest(EntriesBlock(other)), digest(json));
}

// A page of another format carries that format's head, time parts and
// lines, and its digest follows that format's text.
TEST(ReviewPage, EntriesOfAnotherFormatAreWrittenAsThatFormatWritesThem) {
    const ControlHeader header = SmallPicture();
    const std::vector<PictureRecord> pictures = {EntryPicture(header, 1, 1, {{"Fish", "&", "chips"}})};
    std::vector<SubRipEntry> entries = {MakeEntry(pictures[0], 576)};
    entries[0].onTop = true;
    // Unlike the other tests, the source names a format and a size here.
    ReviewSource source{"movie.sup", "movie.vtt", std::nullopt, OutputFormat::WebVtt, {720, 576}};
    const std::string json = EntriesBlock(MakeReviewPage(source, pictures, entries));
    EXPECT_NE(json.find("\"format\":\"vtt\",\"head\":\"WEBVTT\\u000d\\u000a\\u000d\\u000a\","), std::string::npos)
        << json;
    // WebVTT puts "." before the milliseconds and writes "&" as "&amp;".
    EXPECT_NE(json.find("{\"n\":1,\"times\":\"00:00:01.000 --> 00:00:02.000\",\"top\":true,\"lines\":"
                        "[\"Fish &amp; chips\"]"),
              std::string::npos)
        << json;
    source.format = OutputFormat::Ass;
    source.subRipName = "movie.ass";
    const std::string ass = EntriesBlock(MakeReviewPage(source, pictures, entries));
    // The ASS head starts with its script info section.
    EXPECT_NE(ass.find("\"format\":\"ass\",\"head\":\"[Script Info]\\u000d\\u000aScriptType: v4.00+"), std::string::npos) << ass;
    // ASS times are h:mm:ss.cc joined by a comma, and "&" stays as it is.
    EXPECT_NE(ass.find("\"times\":\"0:00:01.00,0:00:02.00\",\"top\":true,\"lines\":[\"Fish & chips\"]"),
              std::string::npos)
        << ass;
}

TEST(ReviewPage, NamesAreTextOnly) {
    const ControlHeader header = SmallPicture();
    const std::vector<PictureRecord> pictures = {EntryPicture(header, 1, 1, {{"Hello"}})};
    // Names holding percent-marked words, markup and quotes must come out as plain text everywhere
    // they appear.
    const std::string page = MakeReviewPage({"%NOTE%<b>.sup", "%TITLE%\"x\".srt", std::nullopt}, pictures,
                                            {MakeEntry(pictures[0], 576)});
    EXPECT_NE(page.find("<title>%NOTE%&lt;b&gt;.sup</title>"), std::string::npos) << page.substr(0, 600);
    // In HTML the quotes become &quot;, while in the JSON block they become backslash escapes.
    EXPECT_NE(page.find("Save %TITLE%&quot;x&quot;.srt</button>"), std::string::npos);
    EXPECT_NE(page.find("\"subRip\":\"%TITLE%\\\"x\\\".srt\""), std::string::npos);
    EXPECT_EQ(page.find("<b>.sup"), std::string::npos);
}

TEST(ReviewPage, LinesEndInCrLfAndNoEntriesGiveAnEmptyList) {
    // With no pictures and no entries the page is still built, with an empty entry list.
    const std::string page = MakeReviewPage({"movie.sup", "movie.srt", std::nullopt}, {}, {});
    EXPECT_NE(page.find("\"entries\":[]}"), std::string::npos);
    // Every line break in the page must be CRLF.
    for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1))
        ASSERT_EQ(page[at - 1], '\r') << at;
}

}  // namespace
}  // namespace ostrel::ocr
