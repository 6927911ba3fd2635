/*
 * Runs the program for tests in two ways: as the built command-line binary in a child process with
 * its output captured, or inside the test process through execute_run on a quiet or scripted
 * console. The in-process paths share prepare_run, which sets the data path, the work folder and a
 * fixed clock. collect then reads back the console lines, the dialogs and any report file from the
 * folder.
 */
#include "support/runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "engine/driver.h"
#include "io/report_file.h"
#include "support/files.h"

namespace pna::test {

namespace fs = std::filesystem;

// stdout and stderr go to two hidden files in dir, which are read back and removed once the child
// ends. stdin is /dev/null, so any question the program asks reads end of input.
CliOutcome run_cli_in(const fs::path& dir, const std::vector<std::string>& args) {
    CliOutcome r;
    const fs::path out = dir / ".pna-stdout", err = dir / ".pna-stderr";
    std::vector<std::string> argv_text{PNA_CLI};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Exit codes 120, 121 and 122 mark a failed chdir, open or execv in the child. The parent
        // sees them as ordinary exit statuses.
        if (chdir(dir.c_str()) != 0) _exit(120);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(121);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // The alarm carries across execv, so a run lasting over 300 s is killed by SIGALRM and
        // reported as a signal.
        alarm(300);
        execv(PNA_CLI, argv.data());
        _exit(122);
    }
    if (pid < 0) {
        r.how = "fork failed";
        return r;
    }
    int ws = 0;
    // If the child neither exited nor was signalled, status and how keep the values CliOutcome
    // starts with.
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws)) {
        r.status = WEXITSTATUS(ws);
        r.how = "exit status " + std::to_string(r.status);
    } else if (WIFSIGNALED(ws)) {
        r.how = "killed by signal " + std::to_string(WTERMSIG(ws));
    }
    r.out = read_bytes(out);
    r.err = read_bytes(err);
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return r;
}

// Runs the command through the shell and returns all of its stdout. status may be null; otherwise
// it gets the exit code, or -1 when popen fails or the command did not exit normally.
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
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

void prepare_run(Run& run, const fs::path& workdir, const fs::path& data) {
    run.tables.data_path = data.string();
    run.out.set_workdir(workdir);
    run.clock = [] { return std::string("12:34:56"); };
}

// set_up runs after prepare_run and calculate have been applied, so it can override any of them
// before execute_run.
RunEnd run_quietly(const fs::path& workdir, const fs::path& data, bool calculate,
                   const std::function<void(Run&)>& set_up) {
    QuietConsole console;
    Run run(console);
    prepare_run(run, workdir, data);
    run.calculate = calculate;
    if (set_up) set_up(run);
    return execute_run(run);
}

namespace {

// The console and the run live on the heap, so returning the KeptRun does not move the console
// that the Run was built on.
KeptRun keep_run(const fs::path& workdir, const fs::path& data, std::deque<Answer> answers,
                 bool calculate) {
    KeptRun k;
    k.console = std::make_unique<ScriptedConsole>(std::move(answers));
    k.run = std::make_unique<Run>(*k.console);
    prepare_run(*k.run, workdir, data);
    k.run->calculate = calculate;
    k.end = execute_run(*k.run);
    return k;
}

// The report is read only when the run left a report file in dir, and report_exists tells the two
// cases apart.
RunResult collect(const TempDir& dir, const fs::path& data, std::deque<Answer> answers,
                  bool calculate) {
    const KeptRun k = keep_run(dir.path(), data, std::move(answers), calculate);
    RunResult r;
    r.reason = k.end.reason;
    r.diagnostic = k.end.diagnostic;
    r.lines = k.console->lines;
    r.dialogs = k.console->dialogs;
    const fs::path report = dir / kReportFileName;
    r.report_exists = fs::exists(report);
    if (r.report_exists) {
        r.report_bytes = read_bytes(report);
        r.report = report_lines(r.report_bytes);
    }
    return r;
}

}  // namespace

KeptRun run_keeping(const std::string& data_text, std::deque<Answer> answers, bool calculate) {
    TempDir dir;
    return keep_run(dir.path(), dir.write("PNA.DAT", data_text), std::move(answers), calculate);
}

RunResult run_data(const std::string& data_text, std::deque<Answer> answers, bool calculate) {
    TempDir dir;
    return collect(dir, dir.write("PNA.DAT", data_text), std::move(answers), calculate);
}

// The data file is read where it is, while the work folder is a fresh one.
RunResult run_file(const fs::path& data_file, std::deque<Answer> answers, bool calculate) {
    TempDir dir;
    return collect(dir, data_file, std::move(answers), calculate);
}

// Returns the lines from first up to four lines before the first line starting with the start-time
// label, or to the end when there is no such line. Any match must be at least four lines past
// first for the range to hold.
std::vector<std::string> lines_before_closing(const std::vector<std::string>& lines, size_t first) {
    size_t end = lines.size();
    for (size_t i = first; i < lines.size(); ++i)
        if (lines[i].rfind("         計算開始時間   =  ", 0) == 0) {
            end = i - 4;
            break;
        }
    return std::vector<std::string>(lines.begin() + static_cast<long>(first),
                                    lines.begin() + static_cast<long>(end));
}

}  // namespace pna::test
