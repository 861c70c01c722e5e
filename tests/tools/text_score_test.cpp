// SPDX-License-Identifier: GPL-3.0-or-later
// The scoring of recognised text: one form for both sides, edit distance,
// entries compared one by one or as one text, italic tallies.
#include <gtest/gtest.h>

#include "tools/text_score.h"

namespace ostrel::score {
namespace {

TEST(TextScore, CommonFormDropsTagsFoldsQuotesAndSpaces) {
    // The {\an8} override and the <i> tags are dropped, and curly apostrophes and quotes fold to
    // ASCII. The run of spaces collapses to one, and the trailing spaces and CR LF are trimmed.
    EXPECT_EQ(NormaliseForScore("{\\an8}<i>It\xE2\x80\x99s</i>   \xE2\x80\x9Chere\xE2\x80\x9D \r\n"), U"It's \"here\"");
    // Inner tabs and spaces become one space, and leading and trailing ones are removed.
    EXPECT_EQ(NormaliseForScore("  a\t b  "), U"a b");
    // The two UTF-8 bytes of é become one code point.
    EXPECT_EQ(NormaliseForScore("caf\xC3\xA9"), U"caf\u00E9");
}

TEST(TextScore, EditDistanceAndRates) {
    // kitten to sitting is two substitutions and one insertion. An empty text needs one insertion
    // per character.
    EXPECT_EQ(EditDistance(U"kitten", U"sitting"), 3u);
    EXPECT_EQ(EditDistance(U"", U"abc"), 3u);
    const std::vector<ScoredEntry> reference = {{{"It's here.", false}}, {{"Two", false}, {"lines", true}}};
    const std::vector<ScoredEntry> same = {{{"It\xE2\x80\x99s  here.", false}}, {{"Two", false}, {"<i>lines</i>", true}}};
    EXPECT_EQ(ScoreEntries(reference, same).errors, 0u);
    // That is 10 for "It's here." plus 9 for "Two" and "lines" with one character between them.
    EXPECT_EQ(ScoreEntries(reference, same).characters, 19u);
    const std::vector<ScoredEntry> missing = {{{"It's here.", false}}};
    EXPECT_EQ(ScoreEntries(reference, missing).errors, 10u);
    // Reference lines are counted by their italic flag: one italic ("lines") and two upright. The
    // recognised side marks that italic line and neither upright one.
    const ItalicTally italics = ScoreItalics(reference, same);
    EXPECT_EQ(italics.italicLines, 1u);
    EXPECT_EQ(italics.italicMarked, 1u);
    EXPECT_EQ(italics.uprightLines, 2u);
    EXPECT_EQ(italics.uprightMarked, 0u);
}

TEST(TextScore, ReadsSubRipAndSourceText) {
    // CR LF line ends are read. The first entry's two lines keep their own italic state, and
    // <i>Top</i> is italic even after {\an8}.
    const auto subRip = SubRipEntriesForScore(
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<i>Top</i>\r\nplain\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nx\r\n");
    ASSERT_EQ(subRip.size(), 2u);
    EXPECT_TRUE(subRip[0][0].italic);
    EXPECT_FALSE(subRip[0][1].italic);
    // The "; note" line gives no entry. FontStyle sets the style of the entries after it, and "|"
    // splits an entry into lines, so "a|b" is two italic lines.
    const auto source = SourceEntriesForScore("; note\nFontStyle=ITALIC\n{1}{2}a|b\nFontStyle=REGULAR\n{3}{4}c\n");
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[0].size(), 2u);
    EXPECT_TRUE(source[0][1].italic);
    EXPECT_FALSE(source[1][0].italic);
}

TEST(TextScore, ItalicWordsPairedWordByWord) {
    // The six words are He, said, never., Go, the guillemet with its non-breaking space, and oui.
    // {\i1}...{\i0} marks italic just as <i> does.
    const std::vector<StyledWord> words = StyledWordsOf("He said <i>never</i>. {\\i1}Go{\\i0} \u00AB\u00A0<i>oui</i>");
    ASSERT_EQ(words.size(), 6u);
    EXPECT_FALSE(words[0].italic);
    EXPECT_TRUE(words[2].italic);  // "never." : its letters are italic
    EXPECT_TRUE(words[3].italic);
    EXPECT_FALSE(words[4].letters);  // the guillemet alone
    EXPECT_TRUE(words[5].italic);

    const std::vector<ScoredEntry> reference = {{{"He said <i>never</i>.", false}}, {{"<i>All of it</i>", true}},
                                                {{"one two", false}}};
    const std::vector<ScoredEntry> recognised = {{{"He <i>said never.</i>", false}}, {{"<i>All of</i> it", false}},
                                                 {{"one", false}}};
    // Reference italic words are never. plus All, of, it (4), and the recognised side marks all
    // but "it" (3). Upright words are He and said (2), and "said" is marked (1). The third entry,
    // "one two" against "one", is counted as unmatched and adds no words.
    const ItalicWordTally tally = ScoreItalicWords(reference, recognised);
    EXPECT_EQ(tally.italicWords, 4u);
    EXPECT_EQ(tally.italicMarked, 3u);
    EXPECT_EQ(tally.uprightWords, 2u);
    EXPECT_EQ(tally.uprightMarked, 1u);
    EXPECT_EQ(tally.unmatchedEntries, 1u);
    // A line counts as italic only when all its words are.
    const auto subRip = SubRipEntriesForScore("1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>One</i> two\r\n");
    ASSERT_EQ(subRip.size(), 1u);
    EXPECT_FALSE(subRip[0][0].italic);
}

}  // namespace
}  // namespace ostrel::score
