// The pinned runs: every bundled example and every data file fixture runs
// through the command-line program, and its report file (byte for byte), its
// terminal output and its exit status equal the reviewed references under
// tests/golden/. A change that should not change output keeps them all; a
// deliberate change shows its diff in the .actual files beside them.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

struct PinnedRun {
    std::string name;  // folder under tests/golden
    fs::path data;     // the data file, or
    std::string text;  // the data file text of a generated network
};

// Shown in the test's name, which stays the same from run to run.
void PrintTo(const PinnedRun& p, std::ostream* os) {
    *os << p.name;
}

// A grid of the benchmarks with several cases of different demands and every
// report table: the 182-node grid (156 loops, 337 pipes), large enough that
// every table runs over many pages, and a 49-node grid with the iteration
// progress lines on.
std::string grid_text(int rows, int cols, int cases, int progress_detail) {
    test::GridOptions o;
    o.progress_detail = progress_detail;
    test::Project p = test::with_cases(test::grid_project(rows, cols, o), cases);
    p.print_selection = 3;
    return test::data_file_text(p);
}

std::vector<PinnedRun> pinned_runs() {
    std::vector<PinnedRun> runs;
    for (const test::PinnedData& f : test::pinned_data_files())
        runs.push_back({f.name, f.data, {}});
    runs.push_back({"generated-grid-182-nodes", {}, grid_text(13, 14, 4, 0)});
    runs.push_back({"generated-grid-49-nodes-progress", {}, grid_text(7, 7, 2, 1)});
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return runs;
}

// The times of day on the terminal change from run to run.
std::string without_times(const std::string& text) {
    static const std::regex time(R"([0-9]{2}:[0-9]{2}:[0-9]{2})");
    return std::regex_replace(text, time, "hh:mm:ss");
}

class Pinned : public ::testing::TestWithParam<PinnedRun> {};

TEST_P(Pinned, ReportTerminalAndStatusEqualTheReference) {
    const PinnedRun& p = GetParam();
    test::TempDir dir;
    if (p.text.empty())
        fs::copy_file(p.data, dir / "PNA.DAT");
    else
        dir.write("PNA.DAT", p.text);
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    const fs::path ref = test::pinned_reference(p.name);
    const std::string terminal = "status: " + r.how + "\n--- standard output ---\n" +
                                 without_times(r.out) + "--- standard error ---\n" +
                                 without_times(r.err);
    EXPECT_EQ(test::compare_golden(ref / "terminal.txt", terminal), "");
    const fs::path report = dir / "出力結果.txt";
    EXPECT_EQ(test::compare_golden(ref / "report.txt",
                                   fs::exists(report) ? test::read_bytes(report) : ""),
              "");
}

INSTANTIATE_TEST_SUITE_P(Runs, Pinned, ::testing::ValuesIn(pinned_runs()),
                         [](const ::testing::TestParamInfo<PinnedRun>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace pna
