// Entry point of OstrelEncode: the shared command-line driver with the
// encoder's hooks.
#include "encoder/encoder_driver.h"
#include "frontend/command_line.h"

int main(int argc, char** argv) { return ostrel::RunCommandLine(argc, argv, ostrel::encoder::Hooks()); }
