// OstrelOCR's module: the file handler that reads the options and hands
// each input to the pipeline (ocr_pipeline.h), and the program's texts.
#pragma once

#include "frontend/command_line.h"

namespace ostrel::ocr {

// How messages name the program.
constexpr char ProgramName[] = "OstrelOCR";

// FileHandler of OstrelOCR.
FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, const char* fileName);

// The number of threads "-j:N" asks for (the machine's cores when absent).
// False when the value is not a whole number from 1 to MaxThreads.
bool ReadThreadCount(const OptionList& options, int* threads);
constexpr int MaxThreads = 256;

}  // namespace ostrel::ocr
