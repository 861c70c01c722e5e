// SPDX-License-Identifier: GPL-3.0-or-later
// The options that shape the index OstrelVobSub writes, and the text that
// gives them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "vobsub/vobsub_options.h"

namespace ostrel {
namespace {

using fixture::TempFolder;
using fixture::WriteFileBytes;

// Builds the OptionList that ReadIndexOptions reads, from entries written without the leading dash
// (the messages below add the dash back, as in "-lang:").
OptionList Options(std::vector<std::string> entries) { return OptionList{std::move(entries)}; }

// Sixteen different RRGGBB values, so each palette index can be checked by its position (index 10
// is "aaaaaa") and the text given back must list them in this same order.
const std::string Colours =
    "000000,111111,222222,333333,444444,555555,666666,777777,888888,999999,aaaaaa,bbbbbb,cccccc,dddddd,eeeeee,ffffff";

TEST(VobSubOptions, DefaultsShowTheEncodersColours) {
    IndexOptions settings;
    std::string problem;
    // An empty option list must still succeed and fill in every default that is checked below.
    ASSERT_TRUE(ReadIndexOptions(Options({}), &settings, &problem));
    EXPECT_EQ(settings.language, "en");
    EXPECT_EQ(settings.width, 720);
    EXPECT_EQ(settings.height, 576);
    // Palette word 3210: index 3 (text) white, 1 (contour) black, 0 the
    // background (transparent through alpha FFF0).
    EXPECT_EQ(settings.palette[3], 0xffffffu);
    EXPECT_EQ(settings.palette[1], 0x000000u);
    EXPECT_EQ(settings.palette[0], 0x000000u);
    // The default 720x576 size is not written back, while the default palette is, as the four
    // colours 000000,000000,808080,ffffff repeated four times.
    EXPECT_EQ(IndexOptionsText(settings),
              "-lang:en -palette:000000,000000,808080,ffffff,000000,000000,808080,ffffff,"
              "000000,000000,808080,ffffff,000000,000000,808080,ffffff");
}

TEST(VobSubOptions, ValuesFilesAndTheirTextBack) {
    TempFolder folder;
    const std::string file = (folder.path / "colours.txt").string();
    const std::string fromIndex = (folder.path / "line.txt").string();
    WriteFileBytes(file, std::vector<std::uint8_t>(Colours.begin(), Colours.end()));
    const std::string line = "\npalette: " + Colours + "\r\n";
    WriteFileBytes(fromIndex, std::vector<std::uint8_t>(line.begin(), line.end()));
    // The same sixteen colours are given three ways: inline, as a file holding only the list, and
    // as a file whose "palette:" line sits after a blank line and ends in CRLF, as an index holds
    // it; all three must read the same.
    for (const std::string& palette : {Colours, file, fromIndex}) {
        IndexOptions settings;
        std::string problem;
        ASSERT_TRUE(ReadIndexOptions(Options({"lang:de", "palette:" + palette, "size:720x480"}), &settings, &problem))
            << problem;
        EXPECT_EQ(settings.language, "de");
        EXPECT_EQ(settings.palette[10], 0xaaaaaau);
        EXPECT_EQ(settings.height, 480);
        // Options come back in the order lang, palette, size, each with its dash, so the text can
        // be passed back to the program as arguments.
        EXPECT_EQ(IndexOptionsText(settings), "-lang:de -palette:" + Colours + " -size:720x480");
    }
}

TEST(VobSubOptions, UnusableValuesAreRefused) {
    const struct {
        std::string option;
        std::string problem;
    } cases[] = {
        {"lang:", "-lang: wants a language id of letters, digits, - or _: \"\""},
        {"lang:e n", "-lang: wants a language id of letters, digits, - or _: \"e n\""},
        {"lang:en,index", "-lang: wants a language id of letters, digits, - or _: \"en,index\""},
        {"palette:000000,ffffff", "-palette: wants 16 RRGGBB values separated by commas, or a file holding them: "
                                  "\"000000,ffffff\""},
        {"palette:/no/such/file", "-palette: wants 16 RRGGBB values separated by commas, or a file holding them: "
                                  "\"/no/such/file\""},
        {"size:720", "-size: wants the frame size as WxH (at most 4096x4096): \"720\""},
        {"size:0x576", "-size: wants the frame size as WxH (at most 4096x4096): \"0x576\""},
        {"size:5000x576", "-size: wants the frame size as WxH (at most 4096x4096): \"5000x576\""},
        {"size:720x-1", "-size: wants the frame size as WxH (at most 4096x4096): \"720x-1\""},
    };
    for (const auto& c : cases) {
        IndexOptions settings;
        std::string problem;
        // Every case must fail, and problem must be the exact message with the rejected value
        // quoted: an id with a space or comma, two colours or a missing file, a size without "x",
        // a zero width, 5000 over the 4096 limit, or a negative height.
        EXPECT_FALSE(ReadIndexOptions(Options({c.option}), &settings, &problem)) << c.option;
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
}  // namespace ostrel
