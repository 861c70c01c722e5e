// Entry point of OstrelDecode: the shared command-line driver with the
// decoder's hooks.
#include "decoder/text_export.h"
#include "frontend/command_line.h"

int main(int argc, char** argv) { return ostrel::RunCommandLine(argc, argv, ostrel::decoder::Hooks()); }
