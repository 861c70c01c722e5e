// SPDX-License-Identifier: GPL-3.0-or-later
// Output files of OstrelOCR: never one of the inputs, and put in place whole
// (written under a temporary name and then renamed), so that an older output
// is replaced completely and a failed write leaves no half file.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace ostrel::ocr {

// Writes `bytes` as the file `path`. Notes a problem in `outcome` instead
// when `path` names one of `inputs`, or when it cannot be written (with the
// system's reason).
void WriteOutputFile(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
                     FileOutcome* outcome);

}  // namespace ostrel::ocr
