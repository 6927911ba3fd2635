// The flow accumulation towards the source.
#include "solver/flow_accumulation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "solver_support.h"

namespace pna::test {
namespace {

// Node demands (in the unit of the accumulation) accumulated from zero flows.
void accumulate(SolverRun& s, const std::vector<float>& demand, int unit = 2) {
    s.d.begin_case();
    for (size_t n = 0; n < demand.size(); ++n)
        s.d.case_state.node_demand(static_cast<long long>(n) + 1) = demand[n];
    apply_zero_floor(s.run);
    s.d.case_state.accumulation_unit = unit;
    zero_slot_flows(s.run);
    accumulate_from_zero(s.run);
}

Project tree(std::vector<NetRecord> records) {
    Project p;
    p.prices = {{150, 1}};
    p.records = std::move(records);
    for (const auto& r : p.records) p.nodes.push_back(flow_node(r.node, {0}));
    return p;
}

TEST(Accumulation, OneLeavingThreeArrivingSplitsThirtyThirtyForty) {
    // S feeds A, B, C, which all feed X; X feeds Y.
    SolverRun s(
        tree({rec("S", {"A", "B", "C"}, {100, 100, 100}, 0, 3), rec("A", {"X"}, {100}, 1, 1),
              rec("B", {"X"}, {100}, 1, 1), rec("C", {"X"}, {100}, 1, 1),
              rec("X", {"Y"}, {100}, 3, 1), rec("Y", {}, {}, 1, 0)}));
    accumulate(s, {0, 0, 0, 0, 10, 20});
    // X passes 10 + 20 = 30: 0.3 * 30 = 9 to A-X and B-X, 30 - 2 * 9 = 12 to C-X.
    EXPECT_EQ(s.d.case_state.in_flow(5, 1), 9.0f);
    EXPECT_EQ(s.d.case_state.in_flow(5, 2), 9.0f);
    EXPECT_EQ(s.d.case_state.in_flow(5, 3), 12.0f);
    // Each of A, B, C adds its zero floor of 1e-12 and passes the share on.
    EXPECT_FLOAT_EQ(s.d.case_state.out_flow(1, 3), 12.0f);
    EXPECT_EQ(s.d.case_state.sweep_count, 1);
    EXPECT_FLOAT_EQ(s.d.case_state.node_through_flow(1), 30.0f);
}

// Node 1 starts at 1e-4, so a total of 1.1e-4 or less (float(1.1e-4 - 1e-5) =
// 1e-4 is not above it), or a negative one, would stop the sweeps before any
// flow is carried: they go on until every node has passed its flow on.
TEST(Accumulation, SmallOrNegativeTotalsStillCarryEveryFlow) {
    struct Case {
        const char* what;
        float a, b;
    };
    for (const Case& c : {Case{"1.1e-4 in all", 0.00005f, 0.00006f},
                          Case{"a source above the demand", 0.002f, -0.005f}}) {
        SCOPED_TRACE(c.what);
        SolverRun s(tree(
            {rec("S", {"A"}, {100}, 0, 1), rec("A", {"B"}, {100}, 1, 1), rec("B", {}, {}, 1, 0)}));
        accumulate(s, {0, c.a, c.b});
        // The tree is numbered from the source, so one sweep carries it all:
        // B-A carries B's demand, S-A the sum (5e-5 + 6e-5 = 1.1e-4; 2e-3 - 5e-3 = -3e-3).
        EXPECT_EQ(s.d.case_state.sweep_count, 1);
        EXPECT_FLOAT_EQ(s.d.case_state.in_flow(3, 1), c.b);
        EXPECT_FLOAT_EQ(s.d.case_state.in_flow(2, 1), c.a + c.b);
        EXPECT_FLOAT_EQ(s.d.case_state.node_through_flow(1), c.a + c.b);
    }
}

TEST(Accumulation, TreeFromTheSourceOutwardsFinishesInOneSweep) {
    Project p = tree({rec("S", {"A", "B"}, {100, 100}, 0, 2), rec("A", {"C"}, {100}, 1, 1),
                      rec("B", {}, {}, 1, 0), rec("C", {}, {}, 1, 0)});
    p.progress_detail = 1;
    p.flow_mode = 1;
    SolverRun s(p);
    accumulate(s, {0, 0.001f, 0.002f, 0.004f});
    ASSERT_EQ(s.lines().size(), 4u);
    for (const auto& line : s.lines())
        EXPECT_TRUE(line.starts_with("計算回数 =  1    TOTAL Q =     7.00")) << line;
    // Given flows show L/s: node A passes 1 + 4 = 5 L/s.
    EXPECT_EQ(s.lines()[2],
              "計算回数 =  1    TOTAL Q =     7.00    節点 A     の流出量 =       4.00");
    EXPECT_EQ(s.lines()[3],
              "計算回数 =  1    TOTAL Q =     7.00    節点 S     の流出量 =       7.00");
}

TEST(Accumulation, ShortfallOfOnlyThe32BitRoundingIsAccepted) {
    // A chain of 20 nodes of 12.34 persons: the 64-bit total is 246.8000031,
    // the 32-bit running sums reach 246.7999573 at the source, 3.05e-5 short of
    // float(total - 1e-5). A second sweep repeats the values: the accumulation
    // is complete, and only its rounding is missing.
    std::vector<NetRecord> recs{rec("0", {"1"}, {100}, 0, 1)};
    for (int i = 1; i <= 20; ++i)
        recs.push_back(i < 20 ? rec(std::to_string(i), {std::to_string(i + 1)}, {100}, 1, 1)
                              : rec(std::to_string(i), {}, {}, 1, 0));
    SolverRun s(tree(recs));
    std::vector<float> demand(21, 12.34f);
    demand[0] = 0;
    accumulate(s, demand, 1);
    EXPECT_EQ(s.d.case_state.sweep_count, 2);
    EXPECT_EQ(s.d.case_state.in_flow(2, 1), 246.79996f);
}

struct BrokenCase {
    const char* what;
    Project project;
    std::vector<float> demand;
    const char* diagnostic;
};

TEST(Accumulation, NetworksThatNeverDeliverTheTotalEndWithTheCause) {
    const BrokenCase cases[] = {
        {"arriving count 0 below the source",
         tree({rec("S", {"A"}, {100}, 0, 1), rec("A", {"B"}, {100}, 0, 1), rec("B", {}, {}, 1, 0)}),
         {0, 1, 1},
         "節点 A (2 番目) の管路数 (出 1, 入 0) には流量の配分規則がない"},
        {"two leaving, three arriving",
         tree({rec("S", {"A", "B", "C"}, {100, 100, 100}, 0, 3), rec("A", {"D"}, {100}, 1, 1),
               rec("B", {"D"}, {100}, 1, 1), rec("C", {"D"}, {100}, 1, 1),
               rec("D", {"E", "F"}, {100, 100}, 3, 2), rec("E", {}, {}, 1, 0),
               rec("F", {}, {}, 1, 0)}),
         {0, 0, 0, 0, 1, 1, 1},
         "節点 D (5 番目) の管路数 (出 2, 入 3)"},
        {"a demand at the source",
         tree({rec("S", {"A"}, {100}, 0, 1), rec("A", {}, {}, 1, 0)}),
         {1, 1},
         "水源の 節点 S (1 番目) に需要 1 がある"},
        {"a share for a second arriving pipe that does not exist",
         tree({rec("S", {"A"}, {100}, 0, 1), rec("A", {}, {}, 2, 0)}),
         {0, 1},
         "節点 A (2 番目) に到着する 2 番目の管路 (区間番号 0) はどの節点からも出ていない"},
    };
    for (const auto& c : cases) {
        SolverRun s(c.project);
        try {
            accumulate(s, c.demand);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.diagnostic), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace pna::test
