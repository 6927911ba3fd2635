/*
 * Runs the program at PNA_CLI as a child process inside a given folder and collects how it ended
 * together with everything it wrote, and compares a text with a stored reference file. The child's
 * standard output and standard error go to two hidden files in that folder, which are read back
 * after the child ends and then removed.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pna::test {

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

CliOutcome run_cli_in(const fs::path& dir, const std::vector<std::string>& args) {
    CliOutcome r;
    const fs::path out = dir / ".pna-stdout", err = dir / ".pna-stderr";
    // The first argument is the program path itself, followed by the caller's arguments.
    std::vector<std::string> argv_text{PNA_CLI};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv needs writable char pointers; these point into argv_text, which stays alive until the
    // exec.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's exit codes 120, 121 and 122 tell apart a failed chdir, a failed open and a
        // failed exec; they reach the caller as an ordinary exit status.
        if (chdir(dir.c_str()) != 0) _exit(120);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(121);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // The alarm survives execv, so a hung program gets SIGALRM after 300 s, which ends it;
        // status then stays -1 and `how` names the signal.
        alarm(300);
        execv(PNA_CLI, argv.data());
        _exit(122);
    }
    if (pid < 0) {
        r.how = "fork failed";
        return r;
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws)) {
        r.status = WEXITSTATUS(ws);
        r.how = "exit status " + std::to_string(r.status);
    } else if (WIFSIGNALED(ws)) {
        r.how = "killed by signal " + std::to_string(WTERMSIG(ws));
    }
    // Read only after the child has ended; a file that cannot be read gives an empty text.
    r.out = slurp(out);
    r.err = slurp(err);
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return r;
}

std::string compare_golden(const fs::path& reference, const std::string& actual) {
    const char* accept = std::getenv("PNA_ACCEPT_GOLDEN");
    const bool exists = fs::exists(reference);
    if (exists && slurp(reference) == actual) return {};
    fs::path target = reference;
    if (!(accept && std::string(accept) == "1")) target += ".actual";
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << actual;
    // In accept mode the target is the reference itself, so writing it was the acceptance and no
    // failure is reported.
    if (target == reference) return {};
    return (exists ? "differs from " : "has no reference ") + reference.string() +
           "; what this run wrote is in " + target.string() +
           " (read the diff, then accept with PNA_ACCEPT_GOLDEN=1)";
}

}  // namespace pna::test
