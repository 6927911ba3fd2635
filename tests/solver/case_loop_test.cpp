// The case loop: case order, passes, fresh arrays per case, valve flags.
#include "engine/case_loop.h"

#include <gtest/gtest.h>

#include "solver/case_flows.h"
#include "solver_support.h"

namespace pna::test {
namespace {

// The TOTAL Q of the first accumulation line of every case, in run order.
std::vector<std::string> case_totals(const std::vector<std::string>& lines) {
    std::vector<std::string> totals;
    bool in_case = false;
    for (const auto& line : lines) {
        if (line.starts_with("計算回数")) {
            if (!in_case) totals.push_back(line.substr(line.find("TOTAL Q =") + 9, 9));
            in_case = true;
        } else if (line.starts_with("修正回数")) {
            in_case = false;
        }
    }
    return totals;
}

Project three_cases(int diameter_mode) {
    Project p = two_loop_project();
    p.progress_detail = 1;
    p.case_count = 3;
    p.diameter_mode = diameter_mode;
    p.band_min = {0};
    p.band_max = {1000};
    p.prov_diam = {150, 150, 150};
    p.prov_gradient = {5, 5, 5};
    // F draws 20, 40, 60 L/s in cases 1, 2, 3.
    for (auto& n : p.nodes) n.case_flow = {n.case_flow[0], n.case_flow[0], n.case_flow[0]};
    p.nodes[5].case_flow = {20, 40, 60};
    return p;
}

TEST(CaseLoop, CasesRunFromTheLastDownInEveryPass) {
    {
        SolverRun s(three_cases(1));
        run_cases(s.run);
        EXPECT_EQ(case_totals(s.lines()),
                  (std::vector<std::string>{"   100.00", "    80.00", "    60.00"}));
    }
    {
        // Sizing: the sizing pass and then the final pass, each from case 3.
        SolverRun s(three_cases(0));
        EXPECT_EQ(s.d.final_pass, 0);
        run_cases(s.run);
        EXPECT_EQ(case_totals(s.lines()),
                  (std::vector<std::string>{"   100.00", "    80.00", "    60.00", "   100.00",
                                            "    80.00", "    60.00"}));
        EXPECT_EQ(s.d.final_pass, 1);
    }
}

TEST(CaseLoop, EveryCaseStartsFromZeroedArrays) {
    SolverRun s(three_cases(1));
    run_cases(s.run);
    // Every case's balancing counts its passes from 1 and starts from its own
    // demands: the first closure error of case 1 is that of a fresh run of case 1.
    std::vector<std::string> firsts;
    bool in_balancing = false;
    for (const auto& line : s.lines()) {
        if (line.starts_with("修正回数")) {
            if (!in_balancing) firsts.push_back(line);
            in_balancing = true;
        } else {
            in_balancing = false;
        }
    }
    ASSERT_EQ(firsts.size(), 3u);
    SolverRun fresh(three_cases(1));
    fresh.d.case_no = 1;
    solve_case_flows(fresh.run);
    std::string first_of_case1;
    for (const auto& line : fresh.lines())
        if (line.starts_with("修正回数")) {
            first_of_case1 = line;
            break;
        }
    EXPECT_EQ(firsts[2], first_of_case1);
    for (const auto& f : firsts) EXPECT_TRUE(f.starts_with("修正回数  = 1  管網番号 = 1 ")) << f;
    // Nothing of a case survives it; the loop incidence does.
    EXPECT_FALSE(s.d.case_state.loop_flow.exists());
    EXPECT_FALSE(s.d.case_state.in_peak_ratio.exists());
    EXPECT_EQ(s.d.case_state.correction_count, 0);
    EXPECT_TRUE(s.d.loops.loop_diam.exists());
}

TEST(CaseLoop, ValveFlagsMarkSectionsLeadingIntoTheAdjustmentNode) {
    Project p = two_loop_project();
    p.adjust = {{"D", -30}};
    SolverRun s(p);
    s.d.begin_case();
    set_valve_flags(s.d);
    // Pipes into D along the records: C-D (loop 1 runs it along, loop 2 as
    // D-C against) and B-D (loop 1 runs it as D-B). D-F leaves D: loop 2's
    // F-D ends at D but against the records, so it is not marked.
    const float loop1[] = {0, 1, 1, 0};
    const float loop2[] = {0, 0, 0, 1};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.d.case_state.loop_valve_flag(1, k), loop1[k - 1]) << "loop 1 position " << k;
        EXPECT_EQ(s.d.case_state.loop_valve_flag(2, k), loop2[k - 1]) << "loop 2 position " << k;
    }
}

}  // namespace
}  // namespace pna::test
