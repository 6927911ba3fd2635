// Every bundled example project runs to a normal end through the command-line
// program, so the examples the user guide points to keep working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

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
    auto names = test::example_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "minimal"), names.end())
        << "no examples found under " << PNA_EXAMPLES;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, RunsToANormalEndAndWritesTheReportFile) {
    test::TempDir dir;
    fs::copy_file(test::example_data(GetParam()), dir / "PNA.DAT");
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(r.status, 0) << "examples/" << GetParam() << "/PNA.DAT: " << r.how
                           << "\n--- stderr ---\n"
                           << r.err << "\n--- last lines of stdout ---" << tail(r.out, 30);
    // The examples write their report to the file, never to a printer.
    EXPECT_TRUE(fs::exists(dir / "出力結果.txt"))
        << "examples/" << GetParam() << " wrote no report file";
}

// The window and the tests run the calculation inside their own process: the
// report it writes there is the one pinned for the command-line program.
TEST_P(Example, RunInsideTheProcessWritesThePinnedReport) {
    const test::RunResult r = test::run_file(test::example_data(GetParam()));
    EXPECT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    EXPECT_TRUE(r.report_bytes == test::read_bytes(test::pinned_example(GetParam()) / "report.txt"))
        << "examples/" << GetParam() << ": the report differs from its pinned reference";
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example, ::testing::ValuesIn(test::example_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Example);

}  // namespace
}  // namespace pna
