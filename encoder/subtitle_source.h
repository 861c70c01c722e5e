// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's input, whichever kind of file it is: its own source text
// or a SubRip file, told apart by the ".srt" extension or by the content.
// Both give the same items in file order: settings commands, and subtitle
// events with their times in ticks under the settings in force.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "encoder/settings.h"
#include "encoder/source_text.h"
#include "encoder/subtitle_event.h"
#include "subrip/subrip_reader.h"

namespace ostrel {

enum class SourceFormat { SourceText, SubRip };

enum class SourceItemKind { Command, Subtitle };

struct SourceItem {
    SourceItemKind kind = SourceItemKind::Command;
    std::string command;  // a settings command line, trimmed
    std::int32_t line = 0;  // the command's line in the source text
    SubtitleEvent event;
};

// An open input file, read whole when it is opened.
struct SubtitleSource {
    SourceFormat format = SourceFormat::SourceText;
    SourceReader text;                   // source text
    std::string subRipBytes;             // a SubRip file as it lies on disk
    std::vector<SubRipItem> subRip;      // its items, read in the code page below
    int subRipCodePage = 0;              // 0: not read yet
    int subRipFallback = 0;              // code page for a SubRip file that is not UTF-8; 0: FontCharSet's
    std::size_t next = 0;                // the next SubRip item
};

// The format of the file at `path`: SubRip for a ".srt" name (in any case)
// or content that reads as SubRip, else source text (also for a file that
// cannot be read).
SourceFormat DetectSourceFormat(const char* path);

// Reads the input at `path` (at most MaxSourceFileBytes). Fails, with the
// system's reason, when the file cannot be read.
platform::IoStatus OpenSubtitleSource(const char* path, int fontCharSet, SubtitleSource* source);

// The first bytes of the input as they lie on disk (at most `count`).
std::span<const std::uint8_t> SourceHead(const SubtitleSource& source, std::size_t count);

// Goes back to the first item for a pass with `settings` (a SubRip file
// without a byte-order mark that is not UTF-8 is read in `subRipFallback`,
// or when that is 0 in the code page of their FontCharSet).
void StartSourcePass(SubtitleSource* source, const EncoderSettings& settings);

// The next item, with the frame numbers or milliseconds of a subtitle
// turned into ticks under `current` (FrameRate and Delay). False at the end.
bool NextSourceItem(SubtitleSource* source, const EncoderSettings& current, SourceItem* item);

}  // namespace ostrel
