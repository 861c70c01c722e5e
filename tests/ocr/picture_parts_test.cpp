// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of reading one picture that need no engine: lines of ink, the
// slant of strokes, the clean picture, placement, the entries of the
// pictures' records, and the fixes of look-alike letters against a
// dictionary.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ocr/clean_picture.h"
#include "ocr/engine_words.h"
#include "ocr/slant.h"
#include "ocr/subtitle_entries.h"
#include "ocr/line_finder.h"
#include "ocr/word_fixes.h"
#include "subrip/subrip_writer.h"

namespace ostrel::ocr {
namespace {

// The mask is row-major with one cell per pixel. Its size is computed in size_t so that width
// times height cannot overflow int.
InkMask BlankMask(int width, int height) {
    InkMask mask;
    mask.width = width;
    mask.height = height;
    mask.ink.assign(static_cast<std::size_t>(width) * height, 0);
    return mask;
}

// Marks ink in the half-open box [left, right) by [top, bottom). Nothing checks the bounds, so
// callers keep boxes inside the mask.
void Fill(InkMask* mask, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) mask->ink[static_cast<std::size_t>(y) * mask->width + x] = 1;
}

// Stems `height` rows high from `bottom`, each leaning right by `degrees`.
InkMask Stems(double degrees, int height = 24) {
    // Nine stems, each 3 columns wide, 18 columns apart, starting at x 20. The bottom row is 33.
    InkMask mask = BlankMask(200, 40);
    const int bottom = 34;
    for (int stem = 0; stem < 9; ++stem) {
        for (int h = 0; h < height; ++h) {
            // Row h above the bottom shifts right by round(h * tan(degrees)). At 12 degrees the
            // top row, h 23, shifts 23 * 0.2126 = 4.89, rounded to 5 columns. Negative degrees
            // lean left.
            const int x = 20 + 18 * stem + static_cast<int>(std::lround(h * std::tan(degrees * 3.14159265 / 180)));
            Fill(&mask, x, bottom - 1 - h, x + 3, bottom - h);
        }
    }
    return mask;
}

TEST(LineFinder, BandsOfInkAreLinesAndSmallMarksJoinTheirLine) {
    InkMask mask = BlankMask(100, 100);
    Fill(&mask, 10, 20, 90, 40);  // first line
    Fill(&mask, 30, 14, 34, 17);  // an accent above it
    Fill(&mask, 10, 50, 80, 70);  // second line
    Fill(&mask, 50, 73, 52, 75);  // a speck below it
    const std::vector<PixelBox> lines = FindTextLines(mask);
    ASSERT_EQ(lines.size(), 2u);
    // The accent, 3 rows above the first line, joins it and raises its top from 20 to 14. The
    // speck below the second line moves its bottom from 70 to 75. Bottoms are exclusive, as in
    // Fill.
    EXPECT_EQ(lines[0].top, 14);
    EXPECT_EQ(lines[0].bottom, 40);
    EXPECT_EQ(lines[0].left, 10);
    EXPECT_EQ(lines[0].right, 90);
    EXPECT_EQ(lines[1].top, 50);
    EXPECT_EQ(lines[1].bottom, 75);
    EXPECT_EQ(lines[1].right, 80);
    // A mask without ink gives no lines.
    EXPECT_TRUE(FindTextLines(BlankMask(30, 30)).empty());
}

TEST(Slant, MeasuredFromTheStrokes) {
    // 8 degrees is the smallest lean that must count as italic. The left lean of -6 counts as
    // upright, like 0. Each measure must be within one degree.
    for (double degrees : {0.0, 8.0, 12.0, 16.0, -6.0}) {
        const InkMask mask = Stems(degrees);
        const double measured = MeasureSlant(mask, InkBounds(mask));
        EXPECT_NEAR(measured, degrees, 1.0) << degrees;
        EXPECT_EQ(IsItalicSlant(measured), degrees >= 8) << degrees;
    }
}

TEST(CleanPicture, TextBlackOnWhiteScaledTwiceSmoothlyAndSetUpright) {
    InkMask mask = BlankMask(20, 10);
    // A stroke 2 columns wide and 6 rows high: columns 5 to 6, rows 2 to 7.
    Fill(&mask, 5, 2, 7, 8);
    const platform::GreyPicture clean = MakeCleanPicture(mask, InkBounds(mask));
    // The clean picture is the ink bounds (2 by 6) times CleanScale, with CleanMargin added on
    // every side.
    EXPECT_EQ(clean.width, 2 * CleanScale + 2 * CleanMargin);
    EXPECT_EQ(clean.height, 6 * CleanScale + 2 * CleanMargin);
    std::size_t dark = 0;
    std::size_t grey = 0;
    for (std::uint8_t v : clean.pixels) {
        dark += v < 128 ? 1 : 0;
        grey += v > 0 && v < 255 ? 1 : 0;
    }
    // The ink covers its own pixels scaled, with grey edges, not steps.
    EXPECT_EQ(dark, 2u * 6 * CleanScale * CleanScale);
    // Values between 0 and 255 show the edges are smoothed, not hard steps.
    EXPECT_GT(grey, 0u);
    const auto at = [&clean](int x, int y) { return clean.pixels[static_cast<std::size_t>(y) * clean.width + x]; };
    // The middle of the scaled stroke is pure black, and the corner in the margin is pure white:
    // the ink comes out dark on white.
    EXPECT_EQ(at(CleanMargin + CleanScale, CleanMargin + 3 * CleanScale), 0);  // inside the stroke
    EXPECT_EQ(at(0, 0), 255);

    // Leaning stems come out upright: their columns of ink are as narrow as
    // the stems themselves.
    const InkMask leaning = Stems(12);
    // The third argument is the slant in degrees that the picture is sheared back by.
    const platform::GreyPicture upright = MakeCleanPicture(leaning, InkBounds(leaning), 12);
    std::set<int> inkedColumns;
    for (int y = 0; y < upright.height; ++y)
        for (int x = 0; x < upright.width; ++x)
            if (upright.pixels[static_cast<std::size_t>(y) * upright.width + x] < 128) inkedColumns.insert(x);
    // Each stem may take 4 scaled columns: its 3 plus one for smoothed edges. Still leaning at 12
    // degrees, each stem would spread over about 8 columns.
    EXPECT_LE(inkedColumns.size(), 9u * 4 * CleanScale);
}

// The white columns between the stems of a clean picture, left to right.
std::vector<int> GapWidths(const platform::GreyPicture& picture) {
    // Records the width of each run of wholly white columns between two inked columns. The white
    // margins before the first ink and after the last are not counted. Any value below 255, grey
    // included, counts as ink.
    std::vector<int> gaps;
    int lastInk = -1;
    for (int x = 0; x < picture.width; ++x) {
        bool inked = false;
        for (int y = 0; y < picture.height; ++y) inked = inked || picture.pixels[static_cast<std::size_t>(y) * picture.width + x] < 255;
        if (!inked) continue;
        if (lastInk >= 0 && x > lastInk + 1) gaps.push_back(x - lastInk - 1);
        lastInk = x;
    }
    return gaps;
}

TEST(CleanPicture, WideLetterSpacingIsNarrowedAndSpacesKeepTheirLead) {
    // Stems 20 rows high: "letters" 8 columns apart, a "space" of 20 after
    // every third, as outlined text leaves them once its outline is gone.
    InkMask mask = BlankMask(140, 30);
    // Stems 2 columns wide at these lefts leave gaps of 8 columns inside each group of three and
    // 26 between groups. That makes gap index 2 the first space.
    for (int left : {4, 14, 24, 52, 62, 72, 100, 110, 120}) Fill(&mask, left, 5, left + 2, 25);
    platform::GreyPicture clean = MakeCleanPicture(mask, InkBounds(mask));
    const std::vector<int> before = GapWidths(clean);
    // The second argument is the text height in clean pixels, 20 rows scaled. Letter gaps are
    // narrowed toward LetterGapShare of it.
    TightenSpacing(&clean, 20 * CleanScale);
    const std::vector<int> after = GapWidths(clean);
    ASSERT_EQ(after.size(), before.size());
    const int wanted = static_cast<int>(std::lround(LetterGapShare * 20 * CleanScale));
    EXPECT_LE(after[0], wanted + 1);
    EXPECT_LT(after[0], before[0]);
    EXPECT_GE(after[2], 4 * after[0]);  // the space
    // The space loses exactly as much as a letter gap does, so it keeps its lead over the letters.
    EXPECT_EQ(before[2] - after[2], before[0] - after[0]);

    // Type already set close is left alone.
    platform::GreyPicture close = clean;
    // Tightening a second time must leave the width as it is.
    TightenSpacing(&close, 20 * CleanScale);
    EXPECT_EQ(close.width, clean.width);
}

TEST(Slant, OfAWordByHowItsPiecesNarrowWhenSetUpright) {
    for (double degrees : {0.0, 10.0, 14.0}) {
        const InkMask mask = Stems(degrees);
        const PixelBox word = {0, 0, 60, 40};  // the first three stems
        // Given a box, InkBounds bounds only the ink inside it, so only part of the mask is
        // measured.
        const WordSlant slant = MeasureWordSlant(mask, InkBounds(mask, word));
        // Both leans, 10 and 14 degrees, must give evidence above ItalicWordEvidence and an angle
        // within 1.5 degrees. Upright stems must not.
        EXPECT_EQ(slant.evidence > ItalicWordEvidence, degrees > 0) << degrees << ": " << slant.evidence;
        if (degrees > 0) {
            EXPECT_NEAR(slant.degrees, degrees, 1.5);
        }
    }
    // Nothing that narrows or widens: no evidence either way.
    InkMask square = BlankMask(40, 40);
    // Two flat bars one row high: shearing does not change their width, so the measure must not
    // find them italic.
    Fill(&square, 5, 5, 10, 6);
    Fill(&square, 20, 5, 25, 6);
    EXPECT_LE(MeasureWordSlant(square, InkBounds(square)).evidence, ItalicWordEvidence);
}

// The line as SubRip writes it, with its tags.
std::string FormatStyledLine(const StyledLine& line) {
    // Formats a one-line entry numbered 1. It then takes the text from just after the newline that
    // ends the "-->" timing line to the next '\r', which is the text line without its line end.
    SubRipEntry entry;
    entry.lines = {line};
    const std::string text = FormatSubRipEntry(1, entry);
    const std::size_t start = text.find('\n', text.find("-->")) + 1;
    return text.substr(start, text.find('\r', start) - start);
}

// A word with confidence 95 and the third field false. Without evidence its width share is 0; with
// evidence it defaults to 2.
RecognisedWord Measured(const char* text, std::optional<double> evidence, double width = 2) {
    RecognisedWord word{text, 95, false};
    word.italicEvidence = evidence;
    word.widthShare = evidence ? width : 0;
    return word;
}

TEST(ItalicWords, RunsOfItalicWordsAloneAndWholeItalicLinesAsOneSpan) {
    // Upright words measured upright, one italic, a stop too narrow to measure.
    RecognisedLine line;
    line.words = {Measured("He", -0.1), Measured("said", -0.1), Measured("never.", 0.08), Measured("-", std::nullopt)};
    // The second argument is the band's slant in degrees. At 0, only the measured words decide.
    MarkItalicWords(&line, 0);
    EXPECT_FALSE(line.italic);
    // The italic tag closes before the full stop, so punctuation stays outside <i>. The unmeasured
    // "-" stays upright.
    EXPECT_EQ(FormatStyledLine(StyledWords(line)), "He said <i>never</i>. -");
    // A run of italic words; a narrow word between two italic ones is italic.
    line.words = {Measured("Its", -0.1), Measured("captain", 0.05), Measured("a", std::nullopt), Measured("ship,", 0.04),
                  Measured("sir.", -0.05)};
    MarkItalicWords(&line, 0);
    // The unmeasured "a" between two italic words joins their span. The comma of "ship," stays
    // outside it.
    EXPECT_EQ(FormatStyledLine(StyledWords(line)), "Its <i>captain a ship</i>, sir.");
    // Nearly all of the line's measured width italic: the whole line, a short
    // word measured upright among them.
    line.words = {Measured("We", 0.05, 1.5), Measured("a", -0.08, 0.5), Measured("lighthouse", 0.06, 5)};
    // Widths add up to 1.5 + 0.5 + 5 = 7, and 6.5 of the 7 is italic. So the whole line is italic,
    // written as one span, even though "a" is measured upright.
    MarkItalicWords(&line, 12);
    EXPECT_TRUE(line.italic);
    EXPECT_EQ(FormatStyledLine(StyledWords(line)), "<i>We a lighthouse</i>");
    // ... but not when a long word of it is clearly upright.
    line.words = {Measured("but", -0.2, 1.2), Measured("stay", 0.05, 2), Measured("close", 0.05, 2.5),
                  Measured("behind", 0.06, 3)};
    // Here 7.5 of 8.7 is italic, yet the clearly upright "but" keeps the line mixed. Only its
    // italic words are tagged.
    MarkItalicWords(&line, 12);
    EXPECT_EQ(FormatStyledLine(StyledWords(line)), "but <i>stay close behind</i>");
    // Nothing measured: the band's slant decides.
    line.words = {Measured("a", std::nullopt), Measured("-", std::nullopt)};
    MarkItalicWords(&line, 12);
    // With no word measured, a band slant of 12 makes the line italic and a slant of 0 does not.
    EXPECT_TRUE(line.italic);
    MarkItalicWords(&line, 0);
    EXPECT_FALSE(line.italic);
}

// Delays are in the same ticks as the block's start time and are added to it directly.
ControlHeader Sequence(std::uint8_t command, std::int32_t delay, bool forced = false) {
    ControlHeader header;
    header.command = command;
    header.delay = delay;
    header.forced = forced;
    return header;
}

TEST(ShowTimes, FromTheShowToTheFirstStopAfterIt) {
    SubtitleBlock block;
    block.startTime = 90000;
    block.headers = {Sequence(CommandHide, 0), Sequence(CommandShow, 1024, true), Sequence(CommandShow, 4096),
                     Sequence(CommandHide, 10240), Sequence(CommandHide, 20480)};
    block.headerCount = 5;
    // The hide before any show is passed over. The show at delay 1024 starts the picture and makes
    // it forced, and the later show changes nothing. The first hide after the show, at 10240, ends
    // it: 90000 + 1024 = 91024 and 90000 + 10240 = 100240. showHeader is the index of the chosen
    // show, 1.
    const ShowTimes times = FindShowTimes(block);
    EXPECT_TRUE(times.shown);
    EXPECT_TRUE(times.forced);
    EXPECT_TRUE(times.hidden);
    EXPECT_EQ(times.startTicks, 91024);
    EXPECT_EQ(times.endTicks, 100240);
    EXPECT_EQ(times.showHeader, 1u);

    // Without a stop: to the next later show, or 5 s for the last one.
    std::vector<ShowTimes> open(3);
    // The fields in order are shown, forced, hidden, start ticks, end ticks and show header.
    open[0] = {true, false, false, 1000, 0, 0};
    open[1] = {true, false, true, 900000, 950000, 0};
    open[2] = {true, false, false, 2000000, 0, 0};
    // An unhidden show ends where the next show starts: 1000 ends at 900000. A hidden show keeps
    // its own end. The last unhidden show lasts UnendedShowTicks.
    FillOpenEnds(&open);
    EXPECT_EQ(open[0].endTicks, 900000);
    EXPECT_EQ(open[1].endTicks, 950000);
    EXPECT_EQ(open[2].endTicks, 2000000 + UnendedShowTicks);

    // There are 90 ticks to a millisecond, rounded to the nearest: 44 ticks is 0.49 ms, giving 0,
    // and 45 gives 1. The last value is past 32 bits, so the conversion must be done in 64 bits.
    EXPECT_EQ(MillisecondsFromTicks(44), 0);
    EXPECT_EQ(MillisecondsFromTicks(45), 1);
    EXPECT_EQ(MillisecondsFromTicks(0xFFFFFFFFLL + 270336), (0xFFFFFFFFLL + 270336 + 45) / 90);
}

TEST(Placement, UpperHalfOfTheFrameIsTop) {
    const DisplayRect fullFrame{0, 0, 719, 571};
    // The ink box is inside the display rect. Rows 40 to 112 lie in the upper half of a 576-line
    // frame; rows 460 to 532 lie in the lower half.
    EXPECT_TRUE(PlacedAtTop(fullFrame, {100, 40, 600, 112}, 576));
    EXPECT_FALSE(PlacedAtTop(fullFrame, {100, 460, 600, 532}, 576));
    const DisplayRect high{200, 40, 520, 79};
    // The ink at rows 2 to 38 is offset by the rect's top of 40, well above 240 of a 480-line
    // frame.
    EXPECT_TRUE(PlacedAtTop(high, {4, 2, 300, 38}, 480));
    // An empty ink box never counts as top, even in a rect near the top.
    EXPECT_FALSE(PlacedAtTop(high, {}, 480));

    std::vector<SubtitleBlock> blocks(1);
    blocks[0].headers = {ControlHeader{}};
    blocks[0].headers[0].rect = {0, 400, 719, 470};
    // The height is guessed from the rects' bottoms: a bottom of 470 fits 480 lines, 535 needs
    // 576, and 1079 gives 1080.
    EXPECT_EQ(GuessFrameHeight(blocks), 480);
    blocks[0].headers[0].rect.bottom = 535;
    EXPECT_EQ(GuessFrameHeight(blocks), 576);
    blocks[0].headers[0].rect.bottom = 1079;
    EXPECT_EQ(GuessFrameHeight(blocks), 1080);
}

TEST(Entries, EveryPictureWithoutAProblemGetsTheNextNumberAndForcedShowsAreNumberedOnTheirOwn) {
    std::vector<PictureRecord> pictures(5);
    // Five pictures start 4 s apart and each shows for 3 s (270000 ticks), at rows 500 to 539 of a
    // 576-line frame.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        PictureRecord& picture = pictures[i];
        picture.blockNumber = static_cast<int>(i) + 1;
        picture.times.startTicks = 90000 * static_cast<std::int64_t>(4 * i + 1);
        picture.times.endTicks = picture.times.startTicks + 270000;
        picture.rect = {100, 500, 599, 539};
        picture.inkBox = {2, 2, 490, 38};
        RecognisedLine line;
        line.words = {{"Line", 95, false}, {std::to_string(i + 1), 95, false}};
        line.italic = i == 2;
        picture.lines = {line};
    }
    // Pictures with a problem get entry number 0 and no entry. The others are numbered 1, 2 and 3
    // in order.
    pictures[1].problem = PictureProblem::NoReadableText;
    pictures[3].problem = PictureProblem::TooLarge;
    pictures[2].times.forced = true;
    pictures[4].rect = {100, 20, 599, 59};  // at the top of the frame

    const StreamEntries entries = MakeStreamEntries(&pictures, 576);
    std::vector<int> numbers;
    for (const PictureRecord& picture : pictures) numbers.push_back(picture.entryNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 0, 2, 0, 3}));
    ASSERT_EQ(entries.all.size(), 3u);
    // The third picture starts at 90000 * 9 ticks, which is 9000 ms, and ends 3 s later.
    EXPECT_EQ(entries.all[1].timing.startMs, 9000);
    EXPECT_EQ(entries.all[1].timing.endMs, 12000);
    ASSERT_EQ(entries.all[1].lines.size(), 1u);
    EXPECT_EQ(PlainText(entries.all[1].lines[0]), "Line 3");
    // The line's italic flag carries over to the style of its runs.
    EXPECT_TRUE(entries.all[1].lines[0].runs[0].style.italic);
    EXPECT_FALSE(entries.all[0].onTop);
    // Rows 20 to 59 put the fifth picture at the top.
    EXPECT_TRUE(entries.all[2].onTop);
    ASSERT_EQ(entries.forced.size(), 1u);
    // The forced picture also appears in the forced list, with the same lines.
    EXPECT_EQ(entries.forced[0].lines, entries.all[1].lines);
}

TEST(WordFixes, EnglishLookAlikeLettersAndRunOnWordsAgainstTheDictionary) {
    const std::set<std::string> dictionary = {"Its", "I", "I'm", "went", "stolen", "A", "It", "ball", "Ill",
                                              "Ivan", "van", "illegal", "all"};
    const DictionaryCheck known = [&](const std::string& word) { return dictionary.count(word) > 0; };
    const std::pair<const char*, const char*> cases[] = {
        {"lts", "Its"},         {"|", "I"},           {"l'm", "I'm"},         {"\"lts,\"", "\"Its,\""},
        {"|t", "It"},           {"ba||", "ball"},     {"Astolen", "A stolen"}, {"Astolen.", "A stolen."},
        {"Ivan", "Ivan"},       {"Kestrel", "Kestrel"}, {"went", "went"},     {"1894", "1894"},
        {"iIlegal", "illegal"}, {"a||", "all"},       {"...", "..."},          {"Ibrahim", "Ibrahim"},
        {"l've", "I've"},       {"1O:3O", "10:30"},   {"\u201Clts\u201D", "\u201CIts\u201D"}, {"OK", "OK"},
    };
    // RulesOfLanguages takes language codes; "eng" gives the English rules.
    const std::vector<const LanguageRules*> english = RulesOfLanguages("eng");
    for (const auto& [word, fixed] : cases) EXPECT_EQ(FixWord(word, english, known), fixed) << word;
}

// Each language by its own table: what one language fixes, another leaves,
// and letters beyond ASCII and typographic marks come through unchanged.
TEST(WordFixes, EachLanguageByItsOwnTable) {
    const std::set<std::string> dictionary = {"Ich", "I", "next", "Il", "il", "ll", "II", "Allô", "Straße",
                                              "cœur", "ça", "Ils"};
    const DictionaryCheck known = [&](const std::string& word) { return dictionary.count(word) > 0; };
    struct Case {
        const char* languages;
        const char* read;
        const char* fixed;
    };
    // French turns "ll", "II" and "||" into "Il" and "I'" into "l'". A no-break space after «
    // leaves the word alone, while « directly before it is fixed. German and Dutch fix "lch" or
    // "|ch" but do not split "Inext"; English splits it and turns "-l" into "-I". "eng+fra"
    // applies both tables.
    const Case cases[] = {
        {"fra", "ll", "Il"},               {"fra", "II", "Il"},               {"fra", "||", "Il"},
        {"fra", "lls", "Ils"},             {"fra", "I'affaire", "l'affaire"},
        {"fra", "«\u00A0ll", "«\u00A0ll"}, {"fra", "«ll", "«Il"},
        {"fra", "ça", "ça"},               {"fra", "cœur,", "cœur,"},
        {"fra", "tempête\u00A0!", "tempête\u00A0!"}, {"fra", "2O15", "2015"},
        {"deu", "lch", "Ich"},             {"deu", "Inext", "Inext"},
        {"deu", "-l", "-l"},               {"deu", "\u201EStraße\u201C", "\u201EStraße\u201C"},
        {"deu", "|ch", "Ich"},
        {"eng", "Inext", "I next"},        {"eng", "-l", "-I"},
        {"eng", "ll", "ll"},               {"eng", "I'affaire", "I'affaire"},
        {"eng+fra", "ll", "Il"},           {"eng+fra", "Inext", "I next"},
        {"nld", "Inext", "Inext"},         {"nld", "|ch", "Ich"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixWord(c.read, RulesOfLanguages(c.languages), known), c.fixed) << c.languages << " " << c.read;
    EXPECT_EQ(RulesOfLanguage("fra").code, "fra");
    // An unknown code gives rules with an empty code. "eng+deu" gives one set of rules for each
    // code joined by '+'.
    EXPECT_EQ(RulesOfLanguage("xyz").code, "");
    EXPECT_EQ(RulesOfLanguages("eng+deu").size(), 2u);
}

}  // namespace
}  // namespace ostrel::ocr
