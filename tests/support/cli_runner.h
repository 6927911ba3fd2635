// Test support: runs the command-line program as a user would from a shell, and
// compares what a run wrote with a reviewed reference file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pna::test {

struct CliOutcome {
    int status = -1;       // exit status, or -1 when the program did not exit
    std::string how;       // how it ended, for failure messages
    std::string out, err;  // what it wrote to standard output and standard error
};

// Runs the command-line program in `dir` with `args`, standard input empty. A
// run that hangs is stopped after five minutes so the suite reports it.
CliOutcome run_cli_in(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Compares `actual` with the reference file. On a difference (or a missing
// reference) it writes `<reference>.actual` beside it and returns a message for
// the failure; with PNA_ACCEPT_GOLDEN=1 in the environment it writes the
// reference itself instead. Returns an empty text when they are equal.
std::string compare_golden(const std::filesystem::path& reference, const std::string& actual);

}  // namespace pna::test
