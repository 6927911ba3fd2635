// Flow set-up and Hardy-Cross balancing.
#include "solver/loop_balancing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "solver/case_flows.h"
#include "solver/demands.h"
#include "solver_support.h"
#include "support/project.h"
#include "support/sample_projects.h"

namespace pna::test {
namespace {

// Demands, flow set-up and default coefficients of case 1, without balancing.
void set_up(SolverRun& s) {
    s.d.case_no = 1;
    s.d.begin_case();
    water_supply_demands(s.run);
    set_up_loop_flows(s.run);
}

TEST(FlowSetUp, TwoLoopsStartFromTheAccumulatedFlowsSignedByDirection) {
    SolverRun s(two_loop_project());
    set_up(s);
    // Accumulation: F splits 20 L/s into D-F and E-F (10 each); E passes
    // 10 + 10 = 20 to C-E; D passes (10 + 10) / 2 = 10 to B-D and C-D; C sends
    // 10 + 10 + 20 = 40 down A-C; B sends 10 + 10 = 20 down A-B.
    const double f10 = 0.01f, f20 = 0.02f, f40 = 0.04f;
    const double loop1[] = {f40, f10, -f10, -f20};  // A-C, C-D along; D-B, B-A against
    const double loop2[] = {f20, f10, -f10, -f10};  // C-E, E-F along; F-D against; D-C from loop 1
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.d.case_state.loop_flow(1, k), loop1[k - 1]) << "loop 1 position " << k;
        EXPECT_EQ(s.d.case_state.loop_flow(2, k), loop2[k - 1]) << "loop 2 position " << k;
        EXPECT_EQ(s.d.case_state.loop_c(1, k), 110);
    }
}

TEST(Balancing, FirstPassOfTwoLoopsByHand) {
    Project p = two_loop_project();
    p.closure_tol = 1.0f;  // both closure errors of the first pass are below 1 m: one pass
    p.progress_detail = 1;
    SolverRun s(p);
    set_up(s);
    balance_loops(s.run);
    EXPECT_EQ(s.d.case_state.correction_count, 1);
    // Hazen-Williams coefficients 10.666 * 110^-1.85 * D^-4.87: 110^-1.85 =
    // 1.6746e-4; 0.2^-4.87 = 2537.6 -> 4.5228; 0.15^-4.87 = 10302 -> 18.359.
    // A-C: 4.5228 * 0.04^1.85 (= 2.5929e-3) * 100 m = 1.17279 m.
    EXPECT_NEAR(s.d.case_state.loop_head_loss(1, 1), 1.1727892, 1e-6);
    // C-D: 18.359 * 0.01^1.85 (= 1.9953e-4) * 100 = 0.36632 m; D-B the same
    // against the loop; B-A: 4.5228 * 0.02^1.85 (= 7.1929e-4) * 100 = -0.32532 m.
    EXPECT_NEAR(s.d.case_state.loop_head_loss(1, 2), 0.3663200, 1e-6);
    EXPECT_NEAR(s.d.case_state.loop_head_loss(1, 3), -0.3663200, 1e-6);
    EXPECT_NEAR(s.d.case_state.loop_head_loss(1, 4), -0.3253228, 1e-6);
    // Closure of loop 1: 1.17279 + 0.36632 - 0.36632 - 0.32532 = 0.84747.
    // Loop 2: C-E 18.359 * 0.02^1.85 * 100 = 1.32058, E-F 0.36632, F-D
    // -0.36632, D-C -0.36632 (loop 1's C-D negated): 0.95426.
    std::vector<std::string> passes;
    for (const auto& line : s.lines())
        if (line.starts_with("修正回数")) passes.push_back(line);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], "修正回数  = 1  管網番号 = 1  計算精度  (Σh) = ｜0.8474664｜");
    EXPECT_EQ(passes[1], "修正回数  = 1  管網番号 = 2  計算精度  (Σh) = ｜0.9542642｜");
    // Sum of h/Q/1000, loop 1: 1.17279/0.04 + 0.36632/0.01 + 0.36632/0.01 +
    // 0.32532/0.02 = 29.320 + 36.632 + 36.632 + 16.266 = 118.85, /1000 = 0.11885.
    // Correction: -0.84747 / (1.85 * 0.11885) / 1000 = -0.0038544 m3/s.
    // Loop 2: (66.029 + 36.632 * 3) / 1000 = 0.17593; -0.95426 / (1.85 * 0.17593)
    // / 1000 = -0.0029320 m3/s.
    const double c1 = -0.0038543583f, c2 = -0.0029320328f;
    EXPECT_NEAR(s.d.case_state.loop_flow(1, 1), double(0.04f) + c1, 1e-12);  // 0.0361456
    // C-D also lies in loop 2: its correction is taken off again.
    EXPECT_NEAR(s.d.case_state.loop_flow(1, 2), double(0.01f) + c1 - c2, 1e-12);  // 0.0090777
    EXPECT_NEAR(s.d.case_state.loop_flow(1, 3), -double(0.01f) + c1, 1e-12);
    EXPECT_NEAR(s.d.case_state.loop_flow(1, 4), -double(0.02f) + c1, 1e-12);
    EXPECT_NEAR(s.d.case_state.loop_flow(2, 1), double(0.02f) + c2, 1e-12);
    EXPECT_NEAR(s.d.case_state.loop_flow(2, 3), -double(0.01f) + c2, 1e-12);
    // The shared entry carries loop 1's values negated.
    EXPECT_EQ(s.d.case_state.loop_flow(2, 4), -s.d.case_state.loop_flow(1, 2));
    EXPECT_EQ(s.d.case_state.loop_head_loss(2, 4), -s.d.case_state.loop_head_loss(1, 2));
}

TEST(Balancing, TwoLoopsConvergeToTheExactSolution) {
    SolverRun s(two_loop_project());
    set_up(s);
    balance_loops(s.run);
    // Exact flows of the same equations (Newton to 1e-16 on both loop sums).
    // A closure error of 0.001 m leaves a flow error of about
    // 0.001 / (1.85 * sum h/Q) = 0.001 / (1.85 * 170) = 3e-6 m3/s; allow 1e-5.
    const double exact1[] = {0.0351867642, 0.0092556763, -0.0148132358, -0.0248132358};
    const double exact2[] = {0.0159310879, 0.0059310879, -0.0140689121, -0.0092556763};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(s.d.case_state.loop_flow(1, k), exact1[k - 1], 1e-5) << "loop 1 position " << k;
        EXPECT_NEAR(s.d.case_state.loop_flow(2, k), exact2[k - 1], 1e-5) << "loop 2 position " << k;
    }
    double closure = 0;
    for (int k = 1; k <= 4; ++k) closure += s.d.case_state.loop_head_loss(2, k);
    EXPECT_LE(std::fabs(closure), 0.001);
    EXPECT_GT(s.d.case_state.correction_count, 1);
    EXPECT_EQ(s.d.case_state.loop_flow(2, 4), -s.d.case_state.loop_flow(1, 2));
}

// One pipe A-B of the given diameter carrying 1 L/s over 100 m, as an open
// route: one pass, the head loss of the formula the pipe takes.
struct FormulaCase {
    int kind;
    float diam_mm;
    double head_loss;
    const char* why;
};

void PrintTo(const FormulaCase& c, std::ostream* os) {
    *os << c.why;
}

class HeadLossFormula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(HeadLossFormula, SmallWaterSupplyPipesTakeWeston) {
    const FormulaCase& c = GetParam();
    Project p;
    p.project_kind = c.kind;
    p.prices = {{50, 1000, 1000}};
    if (c.kind == 2) {
        p.type_names = {"X"};
        p.type_c = {130};
        p.type_dmin = {0};
        p.type_dmax = {1000};
        p.soil_names = {"S"};
        p.puddling_depth = p.management_depth = p.ordinary_depth = {0};
    }
    p.records = {net_record("A", {"B"}, {c.diam_mm}, 0, 1), net_record("B", {}, {}, 1, 0)};
    p.loops = {{"A", "B"}};
    p.nodes = {flow_node("A", {0}), flow_node("B", {1})};
    SolverRun s(p);
    s.d.case_no = 1;
    solve_case_flows(s.run);
    EXPECT_EQ(s.d.case_state.correction_count, 1) << "a tree runs one pass";
    EXPECT_EQ(s.d.case_state.loop_flow(1, 1), double(0.001f))
        << "an open route keeps its starting flow";
    EXPECT_NEAR(s.d.case_state.loop_head_loss(1, 1), c.head_loss, 1e-7) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadLossFormula,
    ::testing::Values(
        // V = 0.001 / (0.7853975 * 0.05^2) = 0.5092962; h = (0.0126 + (0.01739 -
        // 0.1087 * 0.05) / sqrt(0.5092962)) * (100 / 0.05) * 0.5092962^2 / 19.6 =
        // (0.0126 + 0.011955 / 0.7136499) * 2000 * 0.2593826 / 19.6 = 0.7768751
        FormulaCase{1, 50, 0.7768751, "50 mm water supply: Weston"},
        // 55 mm (0.055f <= 0.055f): V = 0.4209060; h = (0.0126 + 0.0114115 /
        // 0.6487727) * 1818.18 * 0.1771619 / 19.6 = 0.4961414
        FormulaCase{1, 55, 0.4961414, "55 mm water supply: Weston"},
        // 10.666 * 110^-1.85 * 0.075^-4.87 * 0.001^1.85 * 100 = 0.1513132
        FormulaCase{1, 75, 0.1513132, "75 mm water supply: Hazen-Williams"},
        // Agricultural, C 130 of the type: 10.666 * 130^-1.85 * 0.05^-4.87 *
        // 0.001^1.85 * 100 = 0.8002441
        FormulaCase{2, 50, 0.8002441, "50 mm agricultural: Hazen-Williams"}));

TEST(Balancing, FailuresEndWithTheLoopNamed) {
    {
        // A tolerance of 0 is never met: the pass limit ends the corrections,
        // and Newton's method cannot meet it either.
        Project p = two_loop_project();
        p.closure_tol = 0;
        SolverRun s(p);
        s.d.case_no = 1;
        try {
            solve_case_flows(s.run);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("管網 1 が 50000 回の修正で収束しません (閉合誤差 "),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find("。ニュートン法でも閉合誤差が計算精度 0 m 以下になりません"),
                      std::string::npos)
                << what;
            // Where Newton's method ended, not the corrections' closure again.
            EXPECT_NE(what.find(" 回の反復の後、最も大きいのは管網 "), std::string::npos) << what;
        }
        EXPECT_GE(s.d.case_state.correction_count, kMaxBalancingPasses);
        EXPECT_LE(s.d.case_state.correction_count, kMaxBalancingPasses + kMaxNewtonSteps);
    }
    {
        // An open route's closure error counts as 9e-5 m: a tighter tolerance
        // can never be met.
        Project p = two_loop_project();
        p.closure_tol = 1e-5f;
        p.loops.push_back({"A", "B", "D", "F"});
        SolverRun s(p);
        s.d.case_no = 1;
        EXPECT_THROW(
            {
                try {
                    solve_case_flows(s.run);
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("管網 3 は開いた経路"), std::string::npos)
                        << e.what();
                    throw;
                }
            },
            std::runtime_error);
    }
    {
        // A loop of one node has no section: its closure error stays at 10 m.
        Project p = two_loop_project();
        p.loops.push_back({"A"});
        SolverRun s(p);
        s.d.case_no = 1;
        try {
            solve_case_flows(s.run);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "管網 3 に区間がないため、閉合誤差 10 m が計算精度 0.001 m 以下になりません");
        }
    }
    {
        // A section that no pipe of the records joins: the diagnostic says so.
        Project p = two_loop_project();
        p.loops[1] = {"C", "E", "F", "B", "A", "C"};
        SolverRun s(p);
        s.d.case_no = 1;
        try {
            solve_case_flows(s.run);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(
                std::string(e.what()).find("管網 2 の区間 3 (F - B) を結ぶ管路が管網データにない"),
                std::string::npos)
                << e.what();
        }
    }
}

// Newton's method takes over where the corrections stop at their bound (here
// lowered to one pass): every closed loop ends within the tolerance, each node
// keeps its continuity, and the flows are those the corrections reach.
TEST(Balancing, NewtonFinishesWhatTheCorrectionsLeave) {
    Project p = two_loop_project();
    p.loops.push_back({"A", "C", "E"});  // an open route rides along unchanged
    SolverRun corrected(p);
    corrected.d.case_no = 1;
    solve_case_flows(corrected.run);

    SolverRun s(p);
    s.run.balancing_pass_bound = 1;
    s.d.case_no = 1;
    solve_case_flows(s.run);
    const Tables& d = s.d;
    int steps = -1;
    for (const std::string& l : s.lines())
        if (l.find("ニュートン法の ") != std::string::npos)
            steps = std::stoi(
                l.substr(l.find("ニュートン法の ") + std::string("ニュートン法の ").size()));
    ASSERT_GE(steps, 1);
    EXPECT_LE(steps, 10);
    EXPECT_EQ(d.case_state.correction_count, 1 + steps);
    // The final pass leaves the report its line.
    EXPECT_EQ(d.case_state.case_note,
              "   ハーディ・クロス法が 1 回の修正で閉合しないため、流量はニュートン法 (反復 " +
                  std::to_string(steps) + " 回) で求めました");
    for (int l = 1; l <= 2; ++l) {
        double sum = 0;
        for (int k = 1; k <= 4; ++k) sum += d.case_state.loop_head_loss(l, k);
        EXPECT_LE(std::fabs(sum), p.closure_tol) << "loop " << l;
    }
    // Loop flows along the loop: loop 1 A-C, C-D, D-B, B-A; loop 2 C-E, E-F,
    // F-D, D-C. Continuity at C (10 L/s): A-C = C-D + C-E; at D (10): C-D +
    // B-D (= -D-B) = D-F (= -F-D) + 10; at E (10): C-E = E-F + 10.
    EXPECT_NEAR(d.case_state.loop_flow(1, 1),
                d.case_state.loop_flow(1, 2) + d.case_state.loop_flow(2, 1) + 0.01, 1e-9);
    EXPECT_NEAR(d.case_state.loop_flow(1, 2) - d.case_state.loop_flow(1, 3),
                -d.case_state.loop_flow(2, 3) + 0.01, 1e-9);
    EXPECT_NEAR(d.case_state.loop_flow(2, 1), d.case_state.loop_flow(2, 2) + 0.01, 1e-9);
    EXPECT_EQ(d.case_state.loop_flow(2, 4), -d.case_state.loop_flow(1, 2));
    // Both end with every loop sum within 0.001 m of zero, so their loop sums
    // differ by at most 0.002 m. The smallest loop slope, 1.85 h / q summed
    // over a loop, is about 1.85 * (0.37 + 0.37 + 0.37 + 0.33) / 0.012 = 220 m
    // per m3/s here, so a flow moves by at most about 0.002 / 220 = 9e-6 m3/s:
    // 2e-5 allows for the coupling of the two loops.
    for (int l = 1; l <= 2; ++l)
        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR(d.case_state.loop_flow(l, k), corrected.d.case_state.loop_flow(l, k), 2e-5)
                << "loop " << l << " position " << k;
}

TEST(Balancing, OpenRouteEntryOfAClosedLoopPipeIsRefreshedOnlyByTheHeadLossStep) {
    Project p = two_loop_project();
    p.loops.push_back({"A", "C", "E"});
    SolverRun s(p);
    s.d.case_no = 1;
    solve_case_flows(s.run);
    // The route's A-C holds loop 1's A-C negated as it was before the last
    // correction: the last correction of loop 1 is not in it.
    EXPECT_NE(s.d.case_state.loop_flow(3, 1), -s.d.case_state.loop_flow(1, 1));
    EXPECT_EQ(s.d.case_state.loop_head_loss(3, 1), -s.d.case_state.loop_head_loss(1, 1));
    EXPECT_NEAR(s.d.case_state.loop_flow(3, 1), -s.d.case_state.loop_flow(1, 1), 1e-5);
}

}  // namespace
}  // namespace pna::test
