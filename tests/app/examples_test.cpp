// Every bundled example project runs to a normal end through the command-line
// program, so the examples the user guide points to keep working.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

// The example folders that hold a project file, in name order.
std::vector<std::string> example_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PNA_EXAMPLES, ec))
        if (e.is_directory() && fs::exists(e.path() / "PNA.DAT"))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct CliOutcome {
    int status = -1;        // exit status, or -1 when the program did not exit
    std::string how;        // how it ended, for the failure message
    std::string out, err;   // what it wrote to the terminal
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs `pna --yes PNA.DAT` in the folder, with no terminal input, as a user
// would from a shell. A run that hangs is stopped after a few minutes so the
// suite reports it instead of waiting forever.
CliOutcome run_cli(const fs::path& dir) {
    CliOutcome r;
    const fs::path out = dir / "pna.out", err = dir / "pna.err";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(121);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        alarm(300);
        execl(PNA_CLI, PNA_CLI, "--yes", "PNA.DAT", static_cast<char*>(nullptr));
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
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::string tail(const std::string& text, size_t lines) {
    size_t pos = text.size();
    for (size_t n = 0; n <= lines && pos > 0; ++n) {
        size_t p = text.rfind('\n', pos - 1);
        if (p == std::string::npos) return text;
        pos = p;
    }
    return text.substr(pos);
}

TEST(Examples, FolderHoldsTheMinimalExample) {
    auto names = example_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "minimal"), names.end())
        << "no examples found under " << PNA_EXAMPLES;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, RunsToANormalEndAndWritesTheReportFile) {
    test::TempDir dir;
    fs::copy_file(fs::path(PNA_EXAMPLES) / GetParam() / "PNA.DAT", dir / "PNA.DAT");
    CliOutcome r = run_cli(dir.path());
    EXPECT_EQ(r.status, 0) << "examples/" << GetParam() << "/PNA.DAT: " << r.how
                           << "\n--- stderr ---\n" << r.err
                           << "\n--- last lines of stdout ---" << tail(r.out, 30);
    // The examples write their report to the file, never to a printer.
    EXPECT_TRUE(fs::exists(dir / "出力結果.txt")) << "examples/" << GetParam() << " wrote no report file";
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example, ::testing::ValuesIn(example_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Example);

}  // namespace
}  // namespace pna
