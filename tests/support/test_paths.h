// SPDX-License-Identifier: GPL-3.0-or-later
// Where the tests find the programs they run and the files beside their
// sources. The paths are the build's own, written into one generated source
// file: no test file is compiled with them, so the compiler cache serves the
// test files of any clone wherever it lies.
#pragma once

namespace ostrel::fixture {

extern const char* const HtmlProgram;
extern const char* const DecodeProgram;
extern const char* const EncodeProgram;
extern const char* const VobSubProgram;
extern const char* const OcrProgram;
extern const char* const OcrProse;      // the English prose the OCR tests read
extern const char* const TestSources;   // the folder of the tests' sources

}  // namespace ostrel::fixture
