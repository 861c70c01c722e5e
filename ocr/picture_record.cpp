// SPDX-License-Identifier: GPL-3.0-or-later
// What the records of shown pictures answer about themselves.
#include "ocr/picture_record.h"

#include <algorithm>

namespace ostrel::ocr {

std::string RecognisedLine::Text() const {
    std::string text;
    for (const RecognisedWord& word : words) {
        if (!text.empty()) text += ' ';
        text += word.text;
    }
    return text;
}

bool PictureRecord::AnyDoubtful() const {
    return std::any_of(lines.begin(), lines.end(), [](const RecognisedLine& line) {
        return std::any_of(line.words.begin(), line.words.end(),
                           [](const RecognisedWord& word) { return word.doubtful; });
    });
}

}  // namespace ostrel::ocr
