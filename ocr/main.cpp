// Entry point of OstrelOCR: the shared command-line driver with the text
// recogniser's hooks.
#include "frontend/command_line.h"
#include "ocr/ocr_driver.h"

int main(int argc, char** argv) { return ostrel::RunCommandLine(argc, argv, ostrel::ocr::Hooks()); }
