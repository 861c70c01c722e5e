// SPDX-License-Identifier: GPL-3.0-or-later
// Code page names and numbers of the "-charset:" option.
#include "encoder/charset_option.h"

#include <algorithm>
#include <array>

#include "platform/ascii_text.h"

namespace ostrel {
namespace {

// The code pages of the font character sets, which the reader converts from.
constexpr std::array<int, 17> KnownCodePages = {437,  874,  932,  936,  949,  950,  1250, 1251, 1252,
                                                1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000};

// A code page number: one to five digits.
bool IsDigits(const std::string& text) { return text.size() <= 5 && platform::IsAsciiNumber(text); }

}  // namespace

int CodePageOfCharsetOption(const std::string& value) {
    std::string number = platform::AsciiLowerCopy(value);
    for (const char* prefix : {"windows-", "windows", "cp-", "cp"}) {
        const std::string p = prefix;
        if (number.compare(0, p.size(), p) == 0) {
            number.erase(0, p.size());
            break;
        }
    }
    if (!IsDigits(number)) return 0;
    const int codePage = std::stoi(number);
    return std::find(KnownCodePages.begin(), KnownCodePages.end(), codePage) != KnownCodePages.end() ? codePage : 0;
}

std::string CodePageDisplayName(int codePage) {
    if (codePage >= 1250 && codePage <= 1258) return "Windows-" + std::to_string(codePage);
    return "code page " + std::to_string(codePage);
}

}  // namespace ostrel
