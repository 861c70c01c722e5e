// SPDX-License-Identifier: GPL-3.0-or-later
// Language tags as video files write them (ISO 639-2, in its bibliographic
// or terminology form: "ger" or "deu") turned into the two-letter codes
// (ISO 639-1) that DVD streams carry and media servers read in file names.
#pragma once

#include <string>

namespace ostrel {

// The two-letter code of `tag` ("eng", "ger", "deu", "en", "EN" give "en");
// a tag without one, lowered ("tlh"); empty for none ("", "und").
std::string TwoLetterLanguage(const std::string& tag);

}  // namespace ostrel
