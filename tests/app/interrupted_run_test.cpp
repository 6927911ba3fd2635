// A run stopped from outside (Ctrl+C, a shutdown, a closed terminal) ends at
// the next line: the report keeps every complete line and closes with a line
// saying it was interrupted, the status says which signal, and no temporary
// file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/driver.h"
#include "io/file_checks.h"
#include "io/text.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

extern char** environ;

namespace pna {
namespace {

namespace fs = std::filesystem;

const char* const kClosing =
    "＊＊＊ 計算は中断されました (SIGTERM)。この報告書は途中までです ＊＊＊";

// A console on which the signal comes while the report is being written: at
// the given progress line.
class SignalledConsole : public test::ScriptedConsole {
  public:
    SignalledConsole(size_t at_line, int signal) : at_line_(at_line), signal_(signal) {}
    void line_added(const ProgressList& list, const std::string& text) override {
        ScriptedConsole::line_added(list, text);
        if (lines.size() == at_line_) std::raise(signal_);
    }

  private:
    size_t at_line_;
    int signal_;
};

std::string last_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

TEST(InterruptedRun, TheReportEndsAfterItsLastCompleteLineWithTheClosingLine) {
    test::TempDir dir;
    const fs::path data = test::example_data("water-supply");
    // The whole report, for comparison.
    ASSERT_EQ(test::run_quietly(dir.path(), data).reason, RunEnd::Reason::Normal);
    const std::string whole = cp932_to_utf8(test::read_bytes(dir / "出力結果.txt"));

    SignalledConsole console(60, SIGTERM);
    pna::Run run(console);
    test::prepare_run(run, dir.path(), data);
    const RunEnd end = execute_run(run);
    EXPECT_EQ(end.reason, RunEnd::Reason::Interrupted);
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(interrupted_status(end.signal), 143);
    const std::string cut = cp932_to_utf8(test::read_bytes(dir / "出力結果.txt"));
    EXPECT_EQ(last_line(cut), kClosing);
    // Everything before the closing line is the whole report's beginning, cut
    // at a line end.
    const size_t closing = cut.rfind(kClosing);
    ASSERT_NE(closing, std::string::npos);
    std::string kept = cut.substr(0, closing);
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
    ASSERT_LT(kept.size(), whole.size());
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0);
    EXPECT_TRUE(whole[kept.size()] == '\r' || whole[kept.size()] == '\n')
        << "the report was cut inside a line";

    // After the run the signal is forgotten: a later run goes to its end.
    EXPECT_EQ(test::run_quietly(dir.path(), data).reason, RunEnd::Reason::Normal);
}

// The command line, stopped by SIGTERM while a question waits.
TEST(InterruptedRun, TheCommandLineSaysSoAndExitsWithTheSignalsStatus) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, answers[0], 0);
    posix_spawn_file_actions_addclose(&actions, answers[1]);
    const std::string out = (dir / "out.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string cd = dir.path().string();
    std::string program = PNA_CLI;
    char* argv[] = {program.data(), const_cast<char*>("PNA.DAT"), nullptr};
    // The program runs in the test's folder.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, PNA_CLI, &actions, nullptr, argv, environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    ::close(answers[0]);
    ASSERT_EQ(spawned, 0);
    // はい to the first question; at the second the report has begun.
    ASSERT_EQ(::write(answers[1], "\n", 1), 1);
    bool second_question = false;
    // Up to two minutes: a sanitizer build on a loaded machine starts slowly.
    for (int i = 0; i < 6000 && !second_question; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string text = test::read_bytes(out);
        size_t first = text.find("処理を続行しますか。");
        second_question = first != std::string::npos &&
                          text.find("処理を続行しますか。", first + 1) != std::string::npos;
    }
    ASSERT_TRUE(second_question);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(answers[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_EQ(last_line(test::read_bytes(out)),
              "計算は中断されました (SIGTERM)。途中までの報告書: ./出力結果.txt");
    EXPECT_EQ(last_line(cp932_to_utf8(test::read_bytes(dir / "出力結果.txt"))), kClosing);
}

// Temporary files: unique, within the name limit however long the target's
// name, never over a user's file, and gone when the write does not finish.
TEST(InterruptedRun, TemporaryFilesAreUniqueAndRemovedUnlessCommitted) {
    test::TempDir dir;
    dir.write("r.xlsx.tmp", "mine");
    const std::string long_name =
        std::string(200, 'a') + "結果" + std::string(30, 'b') + "漢字の名前.csv";
    ASSERT_LE(long_name.size(), 255u);
    {
        AtomicFile f(dir / long_name, true);
        f.write("half");
        // Not committed: nothing under the name, no temporary left.
    }
    {
        AtomicFile f(dir / "r.xlsx", true);
        f.write("whole");
        f.commit();
    }
    EXPECT_EQ(test::read_bytes(dir / "r.xlsx"), "whole");
    EXPECT_EQ(test::read_bytes(dir / "r.xlsx.tmp"), "mine");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2u);  // r.xlsx and the user's r.xlsx.tmp
}

}  // namespace
}  // namespace pna
