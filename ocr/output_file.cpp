// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file outputs put in place at once.
#include "ocr/output_file.h"

#include "platform/file_system.h"

namespace ostrel::ocr {
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

void WriteOutputFile(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
                     FileOutcome* outcome) {
    // Every input is compared with the output before anything is written; the first match notes
    // one problem and leaves the file untouched.
    for (const std::string& input : inputs) {
        if (!platform::IsSameFile(path, input)) continue;
        NoteProblem(outcome, "the output " + Quoted(path) + " would replace the input");
        return;
    }
    // A failed write notes the system's reason after the quoted path; a successful one notes
    // nothing.
    const platform::IoStatus written = platform::ReplaceFileWhole(path, bytes);
    if (!written.ok) NoteProblem(outcome, "cannot write " + Quoted(path) + ": " + written.reason);
}

}  // namespace ostrel::ocr
