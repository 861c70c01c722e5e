// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders, file contents and program runs for tests.
#include "support/program_run.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace ostrel::fixture {

namespace fs = std::filesystem;

namespace {

// The text in single quotes for the shell, inner quotes written as '\''.
std::string ShellQuoted(const std::string& text) {
    // Every character except the single quote goes through unchanged, so it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The random number keeps separate processes apart, and the process-wide counter keeps folders
    // made by one process apart even if the random value repeats; create_directories throws when
    // the folder cannot be made.
    path = fs::temp_directory_path() /
           ("ostrel_test_" + std::to_string(random()) + "_" + std::to_string(counter++));
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when removal fails.
    fs::remove_all(path, ignored);
}

void WriteFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // trunc replaces any earlier content of the file; the write's success is not checked.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The whole file in one read (the tests read frames of tens of megabytes,
// and their helpers are built with little optimisation); empty when it
// cannot be opened.
template <typename Container>
Container ReadWhole(const fs::path& path) {
    Container content;
    // Opening at the end (ate) lets tellg report the size; a size of 0 or less covers both an
    // empty file and a failed tellg (-1).
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return content;
    const std::streamoff size = file.tellg();
    if (size <= 0) return content;
    content.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(content.data()), size);
    // Shrinks to what was actually read, in case the read came up short.
    content.resize(static_cast<std::size_t>(file.gcount()));
    return content;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) { return ReadWhole<std::vector<std::uint8_t>>(path); }

std::string ReadFileText(const fs::path& path) { return ReadWhole<std::string>(path); }

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const fs::path& workingFolder) {
    TempFolder capture;
    const fs::path out = capture.path / "stdout";
    const fs::path err = capture.path / "stderr";
    const fs::path status = capture.path / "status";
    // If cd fails, && skips the program, and the status written below is the cd's.
    std::string command = "cd " + ShellQuoted(workingFolder.string()) + " && " + ShellQuoted(program);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    // Standard input comes from /dev/null so the program cannot wait for input; both outputs go to
    // files in `capture`, which is removed when this function returns.
    command += " </dev/null >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    // The shell writes the program's own exit code to a file, so it is read as a plain number
    // rather than decoded from system()'s result.
    command += "; echo $? >" + ShellQuoted(status.string());
    ProgramRun run;
    // When the shell itself cannot start, the run keeps exitStatus -1 and empty outputs.
    if (std::system(command.c_str()) == -1) return run;
    run.standardOutput = ReadFileText(out);
    run.standardError = ReadFileText(err);
    std::istringstream(ReadFileText(status)) >> run.exitStatus;
    return run;
}

std::int64_t PeakMemoryKiB(const std::string& program, const std::vector<std::string>& arguments,
                           const fs::path& workingFolder) {
    const fs::path gnuTime = "/usr/bin/time";
    // Only this fixed path is checked, not the PATH.
    if (!fs::exists(gnuTime)) return -1;
    TempFolder capture;
    const fs::path report = capture.path / "peak";
    // GNU time's -f %M prints the peak resident size in KiB and -o sends it to `report`, away from
    // the program's own output; RunProgram's captured output is dropped.
    std::vector<std::string> timed = {"-f", "%M", "-o", report.string(), program};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    RunProgram(gnuTime.string(), timed, workingFolder);
    // Stays -1 when no report was written.
    std::int64_t kib = -1;
    std::istringstream(ReadFileText(report)) >> kib;
    return kib;
}

}  // namespace ostrel::fixture
