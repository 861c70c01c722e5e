// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's module: the HTML page that describes every block of each
// stream of a ".sup" file or a VobSub (and, with "-bitmap", shows its
// picture), or every display set of a Blu-ray PGS stream; and what all its
// pages share.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/command_line.h"
#include "frontend/text_output.h"

namespace ostrel {

// FileHandler of OstrelHTML: writes the ".html" page beside `fullPath`.
// Never Failed, so that the other files are processed; a file that cannot be
// read, bytes of it that are not blocks, or a page or bitmap that cannot be
// written is a Problem.
FileOutcome WriteHtmlReport(const OptionList& options, const char* fullPath, OutputGate* gate);

// The rule between a page's sections, and the end of every page.
constexpr char ReportRule[] = "<HR align=center size=1 width=\"99%\">\n";
constexpr char ReportFoot[] = "</FONT>\n</BODY>\n</HTML>\n";

// The start of every page: the title (the input's file name), the font and
// the frame rate line.
void WriteReportHead(TextOutputFile* out, const std::string& inputPath, double rate);

// "hh:mm:ss:ff" of a frame number, counted at the whole frame rate of `rate`.
std::string FormatTimeCode(std::uint32_t frame, double rate);

}  // namespace ostrel
