// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of -hi:drop on lines of text: sound descriptions and speaker
// labels out, lyrics kept whole, lines and entries left empty dropped, and
// the styles of what stays kept.
#include <gtest/gtest.h>

#include "ocr/hearing_impaired.h"

namespace ostrel::ocr {
namespace {

using Lines = std::vector<std::string>;

// Each case maps the input lines to the lines expected back; an empty output means every line was
// dropped.
TEST(HearingImpaired, SoundDescriptionsAndSpeakerLabelsGoLyricsStay) {
    const struct {
        Lines in;
        Lines out;
    } cases[] = {
        {{"[door slams]"}, {}},
        {{"(laughing)"}, {}},
        {{"[door slams]", "Where were you?"}, {"Where were you?"}},
        {{"Where were you? [door slams]"}, {"Where were you?"}},
        {{"I told you (sighs) twice."}, {"I told you twice."}},
        {{"Hello [laughs]."}, {"Hello."}},
        {{"[thunder", "rumbling]", "Get inside."}, {"Get inside."}},
        {{"JOHN: Where were you?"}, {"Where were you?"}},
        {{"- JOHN: Where?", "- MARY ANN: Out."}, {"- Where?", "- Out."}},
        {{"-DR. O'BRIEN: Sit down."}, {"-Sit down."}},
        {{"JOHN (whispering): Quiet."}, {"Quiet."}},
        {{"JOSÉ: Hola."}, {"Hola."}},
        {{"- [gasps]", "- What was that?"}, {"- What was that?"}},
        {{"JOHN:"}, {}},
        {{"\u266A (singing) la la la \u266A"}, {"\u266A (singing) la la la \u266A"}},
        {{"\u266B JOHN: my heart \u266B", "[applause]"}, {"\u266B JOHN: my heart \u266B"}},
        // Not hearing-impaired text: left as it stands.
        {{"John: where were you?"}, {"John: where were you?"}},
        {{"We meet at 10:30 sharp."}, {"We meet at 10:30 sharp."}},
        {{"an open (bracket", "never closed"}, {"an open (bracket", "never closed"}},
        {{"Two  spaces stay"}, {"Two  spaces stay"}},
    };
    for (const auto& c : cases) {
        // Every case has at least one input line, so front() always exists and labels a failure
        // with its first line.
        SCOPED_TRACE(c.in.front());
        EXPECT_EQ(DropHearingImpairedLines(c.in), c.out);
    }
}

TEST(HearingImpaired, WhatStaysKeepsItsStylesAndAnEmptiedEntryIsReported) {
    TextStyle italic;
    italic.italic = true;
    SubRipEntry entry;
    StyledLine line;
    // The sound description is its own unstyled run, trailing space included, so dropping it must
    // also leave no leading space.
    AppendRun(&line, "[music] ", TextStyle{});
    AppendRun(&line, "Not now", italic);
    AppendRun(&line, ".", TextStyle{});
    entry.lines.push_back(line);
    // True means some text is left in the entry.
    ASSERT_TRUE(DropHearingImpaired(&entry));
    ASSERT_EQ(entry.lines.size(), 1u);
    // The remaining runs keep their styles and boundaries, and nothing of the dropped run stays.
    EXPECT_EQ(entry.lines[0].runs, (std::vector<StyledRun>{{"Not now", italic}, {".", TextStyle{}}}));

    SubRipEntry sounds;
    StyledLine only;
    AppendRun(&only, "(wind howling)", italic);
    sounds.lines = {only, only};
    // False reports an entry that every line left empty, and its lines are removed, not left as
    // blank lines.
    EXPECT_FALSE(DropHearingImpaired(&sounds));
    EXPECT_TRUE(sounds.lines.empty());
}

}  // namespace
}  // namespace ostrel::ocr
