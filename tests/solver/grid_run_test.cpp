// Whole runs of generated grids from their data file text.
#include <gtest/gtest.h>

#include "solver/case_flows.h"
#include "solver_support.h"

namespace pna::test {
namespace {

std::vector<std::string> starting_with(const std::vector<std::string>& lines,
                                       const std::string& head) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.starts_with(head)) out.push_back(l);
    return out;
}

TEST(GridRun, DataFileRunsLikeTheLoadedTables) {
    for (bool computed : {false, true}) {
        GridOptions o;
        o.progress_detail = 1;
        o.computed_demands = computed;
        const Project p = grid_project(6, 7, o);
        const RunResult r = run_data(data_file_text(p));
        ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
        // The same balancing, pass for pass, as on the tables loaded directly.
        SolverRun s(p);
        s.d.case_no = 1;
        solve_case_flows(s.run);
        const auto passes = starting_with(r.lines, "修正回数");
        EXPECT_EQ(passes, starting_with(s.lines(), "修正回数"))
            << (computed ? "computed demands" : "given flows");
        EXPECT_EQ(passes.size(), static_cast<size_t>(s.d.case_state.correction_count) * 30);
        EXPECT_GT(s.d.case_state.correction_count, 1);
    }
}

TEST(GridRun, FailuresEndThroughTheErrorExit) {
    {
        GridOptions o;
        o.closure_tol = 0;
        const RunResult r = run_data(data_file_text(grid_project(3, 3, o)));
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        // Refused at once: no pass could close a loop within 0.
        EXPECT_NE(r.diagnostic.find("計算精度"), std::string::npos) << r.diagnostic;
    }
    {
        // Node 5 (the centre) said to have three arriving pipes: (2, 3) has no rule.
        Project p = grid_project(3, 3);
        p.records[4].in_count = 3;
        const RunResult r = run_data(data_file_text(p));
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        EXPECT_NE(
            r.diagnostic.find("節点 5 (5 番目) の管路数 (出 2, 入 3) には流量の配分規則がない"),
            std::string::npos)
            << r.diagnostic;
    }
}

}  // namespace
}  // namespace pna::test
