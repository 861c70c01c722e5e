// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the encoder's source text read from memory as one pass of the
// encoder reads it: lines, code pages (UTF-8 detection, double-byte
// stepping, conversion to Unicode), trimming and kinds of lines, the
// settings commands, the subtitle lines with their time fields, and bitmap
// references. Drawing is left out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encoder/settings.h"
#include "encoder/source_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/code_page.h"
#include "supkit/frame_time.h"

namespace {

using namespace ostrel;

void HandleSubtitle(const std::string& line, const EncoderSettings& settings, int codePage) {
    std::int32_t from = 0;
    std::int32_t to = 0;
    TextLines text;
    ParseSubtitleLine(line, static_cast<std::int32_t>(WholeFrameRate(settings.FrameRate)), &from, &to, &text, codePage);
    BitmapReferencePath(text);
    std::u32string unicode;
    for (const std::string& textLine : text.lines) platform::ConvertToUtf32(textLine, text.codePage, &unicode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SourceReader reader;
    const EncoderSettings builtIn = BuiltInSettings();
    OpenSourceBytes(std::vector<std::uint8_t>(data, data + size), builtIn.Font.lfCharSet, &reader);
    EncoderSettings settings = builtIn;
    std::int32_t subtitles = 0;
    std::string line;
    while (ReadSourceLine(&reader, &line)) {
        const int codePage = SourceCodePage(reader, settings.Font.lfCharSet);
        TrimSourceLine(&line, codePage);
        switch (ClassifySourceLine(line)) {
            case SourceLineKind::Command: ApplyCommand(&settings, line.c_str(), builtIn, subtitles); break;
            case SourceLineKind::Subtitle:
                ++subtitles;
                HandleSubtitle(line, settings, codePage);
                break;
            default: break;
        }
    }
    return 0;
}
