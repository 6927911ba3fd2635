// Test and benchmark support: runs the command-line program as a user would
// from a shell, runs a shell command, and runs the whole calculation inside
// this process on a scripted console.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/run.h"
#include "support/scripted_console.h"

namespace pna::test {

struct CliOutcome {
    int status = -1;       // exit status, or -1 when the program did not exit
    std::string how;       // how it ended, for failure messages
    std::string out, err;  // what it wrote to standard output and standard error
};

// Runs the command-line program in `dir` with `args`, standard input empty. A
// run that hangs is stopped after five minutes so the suite reports it.
CliOutcome run_cli_in(const std::filesystem::path& dir, const std::vector<std::string>& args);

// What a shell command writes to standard output; its exit status in `status`
// when asked (-1 when it could not be started).
std::string command_output(const std::string& shell_command, int* status = nullptr);

// Sets a run up as the command-line program does for the data file `data`, the
// report file going to `workdir`, with a fixed clock so that what it writes is
// the same from run to run.
void prepare_run(Run& run, const std::filesystem::path& workdir, const std::filesystem::path& data);

// Runs the data file inside this process as prepare_run sets it up, on a
// console that answers every question はい and keeps nothing (what the
// benchmarks time); `set_up` may attach further outputs before the run starts;
// `calculate` false reads and echoes the whole file without calculating.
RunEnd run_quietly(const std::filesystem::path& workdir, const std::filesystem::path& data,
                   bool calculate = true, const std::function<void(Run&)>& set_up = {});

// A finished run inside this process whose tables remain readable.
struct KeptRun {
    std::unique_ptr<ScriptedConsole> console;
    std::unique_ptr<Run> run;
    RunEnd end{RunEnd::Reason::Error, {}};
};
// Runs the data file text in a temporary folder with the scripted answers;
// `calculate` false reads and echoes the whole file without calculating.
KeptRun run_keeping(const std::string& data_text, std::deque<Answer> answers = {},
                    bool calculate = false);

struct RunResult {
    RunEnd::Reason reason;
    std::string diagnostic;
    std::vector<std::string> lines;  // progress transcript with dialog marks
    std::vector<Dialog> dialogs;
    bool report_exists = false;
    std::vector<std::string> report;  // report lines, decoded from CP932
    std::string report_bytes;         // the report file as written
};

// Writes the data file text (UTF-8) into a temporary folder, runs the whole
// calculation there with the scripted answers and a fixed clock, and collects
// what came out.
RunResult run_data(const std::string& data_text, std::deque<Answer> answers = {},
                   bool calculate = true);
RunResult run_file(const std::filesystem::path& data_file, std::deque<Answer> answers = {},
                   bool calculate = true);
// The same, reading and echoing the whole file without calculating.
inline RunResult read_data(const std::string& data_text, std::deque<Answer> answers = {}) {
    return run_data(data_text, std::move(answers), false);
}
inline RunResult read_file(const std::filesystem::path& data_file,
                           std::deque<Answer> answers = {}) {
    return run_file(data_file, std::move(answers), false);
}

// The transcript from the line after `first` (exclusive index) up to the
// closing step's four empty lines (exclusive).
std::vector<std::string> lines_before_closing(const std::vector<std::string>& lines, size_t first);

}  // namespace pna::test
