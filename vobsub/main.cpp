// Entry point of OstrelVobSub: the shared command-line driver with the
// converter's hooks.
#include "frontend/command_line.h"
#include "vobsub/vobsub_convert.h"

int main(int argc, char** argv) { return ostrel::RunCommandLine(argc, argv, ostrel::vobsub::Hooks()); }
