// SPDX-License-Identifier: GPL-3.0-or-later
// What the records of shown pictures answer about themselves.
#include "ocr/picture_record.h"

#include <algorithm>

#include "ocr/language_scripts.h"

namespace ostrel::ocr {

// Between each two neighbouring words goes whatever WordGap returns for their texts, not a fixed
// space; a line with no words gives an empty string.
std::string RecognisedLine::Text() const {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += WordGap(words[i - 1].text, words[i].text);
        text += words[i].text;
    }
    return text;
}

// False when there are no lines or no words; true as soon as any word is doubtful.
bool PictureRecord::AnyDoubtful() const {
    return std::any_of(lines.begin(), lines.end(), [](const RecognisedLine& line) {
        return std::any_of(line.words.begin(), line.words.end(),
                           [](const RecognisedWord& word) { return word.doubtful; });
    });
}

}  // namespace ostrel::ocr
