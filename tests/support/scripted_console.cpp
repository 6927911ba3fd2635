/*
 * Supplies a temporary folder, shell and file helpers, and runs inside this process. Each run gets
 * its own TempDir, a ScriptedConsole and a Run that points at the data file and writes its report
 * into the folder, with the clock fixed at 12:34:56. After execute_run returns, the console's
 * transcript and dialogs, and the report file when one was written, are copied into a RunResult
 * before the folder is removed.
 */
#include "support/scripted_console.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/driver.h"
#include "io/report_file.h"
#include "io/text.h"

namespace pna::test {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("pna-test-" + std::to_string(rd()));
        // create_directory returns false when the name already exists, so the loop keeps drawing
        // random names until it makes a new folder.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string command_output(const std::string& shell_command, int* status) {
    std::string out;
    FILE* p = popen(shell_command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int raw = pclose(p);
    // A command ended by a signal rather than a normal exit reports -1.
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Splits on CR LF and decodes each line from CP932. A last line without CR LF is kept, and a
// trailing CR LF adds no empty line, so "a\r\nb" and "a\r\nb\r\n" both give two lines.
std::vector<std::string> report_lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < bytes.size()) {
        size_t e = bytes.find("\r\n", p);
        if (e == std::string::npos) e = bytes.size();
        out.push_back(cp932_to_utf8(bytes.substr(p, e - p)));
        p = e + 2;
    }
    return out;
}

namespace {
RunResult run_in(const TempDir& dir, const std::filesystem::path& data, std::deque<Answer> answers,
                 bool calculate = true) {
    ScriptedConsole console(std::move(answers));
    Run run(console);
    run.calculate = calculate;
    run.tables.data_path = data.string();
    run.out.set_workdir(dir.path());
    run.clock = [] { return std::string("12:34:56"); };
    RunEnd end = execute_run(run);
    RunResult r;
    r.reason = end.reason;
    r.diagnostic = end.diagnostic;
    r.lines = console.lines;
    r.dialogs = console.dialogs;
    // The report is read here, while the caller's TempDir still exists; the folder is removed when
    // that TempDir is destroyed.
    auto rp = dir / kReportFileName;
    r.report_exists = std::filesystem::exists(rp);
    if (r.report_exists) {
        r.report_bytes = read_bytes(rp);
        r.report = report_lines(r.report_bytes);
    }
    return r;
}
}  // namespace

RunResult run_data(const std::string& data_text, std::deque<Answer> answers) {
    TempDir dir;
    auto data = dir / "PNA.DAT";
    // Written in binary so the text's own line ends reach the reader unchanged.
    std::ofstream(data, std::ios::binary) << data_text;
    return run_in(dir, data, std::move(answers));
}

RunResult run_file(const std::filesystem::path& data_file, std::deque<Answer> answers) {
    TempDir dir;
    return run_in(dir, data_file, std::move(answers));
}

RunResult read_data(const std::string& data_text, std::deque<Answer> answers) {
    TempDir dir;
    auto data = dir / "PNA.DAT";
    std::ofstream(data, std::ios::binary) << data_text;
    return run_in(dir, data, std::move(answers), false);
}

RunResult read_file(const std::filesystem::path& data_file, std::deque<Answer> answers) {
    TempDir dir;
    return run_in(dir, data_file, std::move(answers), false);
}

}  // namespace pna::test
