// OstrelOCR's module: the file handler that turns each sub-picture stream of
// an input into SubRip text beside it ("movie.sup" gives "movie.srt"; with
// forced shows also "movie.forced.srt"; with "-review" also
// "movie.ocr.html").
#pragma once

#include "frontend/command_line.h"

namespace ostrel::ocr {

// FileHandler of OstrelOCR.
FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, const char* fileName);

// The number of threads "-j:N" asks for (the machine's cores when absent).
// False when the value is not a whole number from 1 to MaxThreads.
bool ReadThreadCount(const OptionList& options, int* threads);
constexpr int MaxThreads = 256;

}  // namespace ostrel::ocr
