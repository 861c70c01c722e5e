// SPDX-License-Identifier: GPL-3.0-or-later
// The text formats OstrelOCR writes ("-format:srt,vtt,ass"): SubRip, WebVTT
// and ASS, their extensions, and the text of a whole file or of one entry
// in each. An entry is written from its parts (the time part and the text
// lines in the format's markup) and the top switch, so that the review page
// puts an edited entry together exactly as the writer does:
//
//   SubRip  N / start --> end / [{\an8}]line / line ... / empty line
//   WebVTT  start --> end[ line:0] / line / line ... / empty line   (after "WEBVTT")
//   ASS     Dialogue: 0,start,end,Default,,0,0,0,,[{\an8}]line\Nline  (after the head)
#pragma once

#include <string>
#include <vector>

#include "subrip/subrip_entry.h"

namespace ostrel::ocr {

enum class OutputFormat { SubRip, WebVtt, Ass };

// The formats of one run, in the order "-format:" names them; the first is
// the one the review page saves.
using OutputFormats = std::vector<OutputFormat>;

// The name "-format:" takes ("srt", "vtt", "ass").
const char* FormatName(OutputFormat format);
// The output's extension (".srt") and that of its forced entries (".forced.srt").
const char* FormatExtension(OutputFormat format);
const char* ForcedFormatExtension(OutputFormat format);

// Reads a "-format:" value: names joined by commas, each once, in any case.
// False when a name is unknown, repeated or missing.
bool ParseFormats(const std::string& value, OutputFormats* formats);

// The check of "-format:"'s value for the option table: empty when usable.
std::string FormatsProblem(const std::string& value);

// The frame the stream is shown on (ASS gives it as the script's size).
struct PlayFrame {
    int width = 720;
    int height = 576;
};

// An entry cut into the parts the format puts together: the time part
// ("00:00:01,000 --> 00:00:02,500" in SubRip, "0:00:01.00,0:00:02.50" in
// ASS) and the text lines in the format's markup, without the top marker.
struct EntryParts {
    std::string times;
    std::vector<std::string> lines;
};

EntryParts FormatEntryParts(OutputFormat format, const SubRipEntry& entry);

// What comes before the entries (nothing in SubRip, "WEBVTT" and an empty
// line in WebVTT, the script's head in ASS); CR LF line ends.
std::string FormatFileHead(OutputFormat format, const PlayFrame& frame);

// One entry put together from its parts, numbered `number` where the format
// numbers them.
std::string JoinEntry(OutputFormat format, int number, const EntryParts& parts, bool onTop);

// The whole file, entries numbered from 1.
std::string FormatOutputFile(OutputFormat format, const std::vector<SubRipEntry>& entries, const PlayFrame& frame);

}  // namespace ostrel::ocr
