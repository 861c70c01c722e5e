// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR's module: the file handler that reads the options and hands
// each input to the pipeline (ocr_pipeline.h), and the program's texts.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/output_gate.h"

namespace ostrel::ocr {

// How messages name the program.
constexpr char ProgramName[] = "OstrelOCR";

// FileHandler of OstrelOCR.
FileOutcome RecogniseFile(const OptionList& options, const char* fullPath, OutputGate* gate);

// The number of threads "-j:N" asks for (the machine's cores when absent).
// False when the value is not a whole number from 1 to MaxThreads.
bool ReadThreadCount(const OptionList& options, int* threads);
constexpr int MaxThreads = 256;

// Checks of the option values as the driver makes them: empty when usable,
// else what is wrong. "lang:" takes the engine's codes, three lowercase
// letters with an optional "_suffix" (chi_sim), joined by "+".
std::string ThreadCountProblem(const std::string& value);
std::string LanguageCodesProblem(const std::string& value);
// "hi:" takes "drop" (or "keep", the default).
std::string HearingImpairedProblem(const std::string& value);

// The options OstrelOCR takes.
std::vector<OptionSpec> OcrOptions();

}  // namespace ostrel::ocr
