// Entry point of OstrelHTML: the shared command-line driver with the HTML
// viewer's hooks.
#include "frontend/command_line.h"
#include "htmlview/html_report.h"

int main(int argc, char** argv) { return ostrel::RunCommandLine(argc, argv, ostrel::htmlview::Hooks()); }
