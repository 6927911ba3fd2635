// The command line's options as a user meets them: usage mistakes in one
// line, the version, "--", the report file, and how a run says where its
// report went.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io/version.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

std::string last_line(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

TEST(CliOptions, AUsageMistakeIsOneLineAndTheWayToTheHelp) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--report"}, {"--printer-pdf="}, {"a.dat", "b.dat"}, {"--min-pressure", "x"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        test::TempDir dir;
        const test::CliOutcome r = test::run_cli_in(dir.path(), args);
        EXPECT_EQ(r.status, 64) << r.how;
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(r.err.rfind("pna: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "pna --help で使い方を表示します\n");
    }
}

TEST(CliOptions, Version) {
    test::TempDir dir;
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--version"});
    EXPECT_EQ(r.status, 0);
    // The project's version, with the commit when built from a checkout: the
    // same text as the About dialog and the manual pages.
    EXPECT_EQ(r.out, "pna " + std::string(version_text()) + "\n");
    EXPECT_EQ(std::string(version_text()).rfind(std::string(version()), 0), 0u);
}

TEST(CliOptions, DoubleDashEndsTheOptionsAndReportGoesWhereAsked) {
    test::TempDir dir;
    std::filesystem::copy_file(test::example_data("minimal"), dir / "-a.DAT");
    std::filesystem::create_directory(dir / "reports");
    const test::CliOutcome r =
        test::run_cli_in(dir.path(), {"--yes", "--report", "reports/案件A.txt", "--", "-a.DAT"});
    EXPECT_EQ(r.status, 0) << r.how << r.err;
    EXPECT_EQ(last_line(r.out), "報告書: reports/案件A.txt");
    EXPECT_GT(std::filesystem::file_size(dir / "reports/案件A.txt"), 1000u);
    EXPECT_FALSE(std::filesystem::exists(dir / "出力結果.txt"));

    // The report file is never the data file: a usage mistake, refused before
    // anything is written.
    const test::CliOutcome same =
        test::run_cli_in(dir.path(), {"--yes", "--report", "-a.DAT", "--", "-a.DAT"});
    EXPECT_EQ(same.status, 64);
    EXPECT_NE(same.err.find("同じファイル"), std::string::npos) << same.err;
}

TEST(CliOptions, AStoppedRunSaysSoInItsLastLine) {
    test::TempDir dir;
    std::filesystem::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"PNA.DAT"});  // no input: いいえ
    EXPECT_EQ(r.status, 2) << r.how;
    EXPECT_EQ(last_line(r.out), "「いいえ」で計算を中止しました。報告書は書かれていません");

    // Stopped at the second question, with the report begun; the piped
    // answers are echoed so the line stands on its own.
    const std::string cmd =
        "cd '" + dir.path().string() + "' && printf '\\nn\\n' | '" PNA_CLI "' PNA.DAT 2>/dev/null";
    int status = -1;
    const std::string out = test::command_output(cmd, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("(はい/いいえ) いいえ\n"), std::string::npos) << out;
    EXPECT_EQ(last_line(out), "「いいえ」で計算を中止しました。途中までの報告書: ./出力結果.txt");
}

// The data file writes its report to the file (結果 = 1): a PDF asked for is
// not made, and the user is told so.
TEST(CliOptions, PrinterPdfWithTheReportInTheFileSaysNothingWasPrinted) {
    test::TempDir dir;
    std::filesystem::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    const test::CliOutcome r =
        test::run_cli_in(dir.path(), {"--yes", "--printer-pdf", "out.pdf", "PNA.DAT"});
    EXPECT_EQ(r.status, 0) << r.how;
    EXPECT_NE(r.err.find("out.pdf には何も印刷していません"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
    EXPECT_EQ(last_line(r.out), "報告書: ./出力結果.txt");
}

}  // namespace
}  // namespace pna
