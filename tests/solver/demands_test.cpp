// Water-supply demands: peak ratios, daily supplies, fire and case totals.
#include "solver/demands.h"

#include <gtest/gtest.h>

#include "solver_support.h"

namespace pna::test {
namespace {

NodeData person_node(std::string name, float present, float hydrant = 0, float days = 0) {
    NodeData n;
    n.name = std::move(name);
    n.present = present;
    n.hydrant = hydrant;
    n.days = days;
    return n;
}

// S - A is an open route; A B D C A a closed loop; the route A B D repeats
// loop sections; D - E lies in no loop.
Project supply_project() {
    Project p;
    p.flow_mode = 0;
    p.case_count = 3;
    p.unit_supply = 300;
    p.max_peak_ratio = 1.8f;
    p.peak_table = {{0, 3.0f}, {50, 2.5f}, {100, 2.0f}};
    p.prices = {{100, 1}};
    p.records = {rec("S", {"A"}, {150}, 0, 1), rec("A", {"B", "C"}, {100, 100}, 1, 2),
                 rec("B", {"D"}, {100}, 1, 1), rec("C", {"D"}, {100}, 1, 1),
                 rec("D", {"E"}, {100}, 2, 1), rec("E", {}, {}, 1, 0)};
    p.loops = {{"S", "A"}, {"A", "B", "D", "C", "A"}, {"A", "B", "D"}};
    p.nodes = {person_node("S", 0),  person_node("A", 10), person_node("B", 10),
               person_node("C", 10), person_node("D", 20), person_node("E", 0)};
    return p;
}

TEST(SupplyDemands, PeakRatiosAndDailySuppliesOfTheNormalCase) {
    SolverRun s(supply_project());
    s.d.case_no = 1;
    s.d.begin_case();
    water_supply_demands(s.run);
    // Persons: E 0 (1e-12); D 20 + E; B and C (20 + 0)/2 = 10 each plus their
    // own 10; A 10 + 20 + 20 = 50 through S-A.
    EXPECT_EQ(s.d.case_state.in_population(2, 1), 50);
    // S-A, open route, 50 persons: scanning from the last row, 100 > 50, then
    // 50 <= 50 gives 2.5. Loop sections take 1.8; the route A B D repeats loop
    // sections (the earlier loop decides); D-E is in no loop: ratio 0.
    EXPECT_EQ(s.d.case_state.in_peak_ratio(2, 1), 2.5f);
    EXPECT_EQ(s.d.case_state.in_peak_ratio(3, 1), 1.8f);
    EXPECT_EQ(s.d.case_state.in_peak_ratio(5, 1), 1.8f);
    EXPECT_EQ(s.d.case_state.in_peak_ratio(6, 1), 0);
    EXPECT_EQ(s.d.case_state.out_peak_ratio(1, 1), 2.5f);
    // Daily supply of S-A: 50 * 300 / 1000 * 2.5 = 37.5 m3/day; B-D: 10 persons
    // (D's 20 halved) * 0.3 * 1.8 = 5.4 m3/day.
    EXPECT_EQ(s.d.case_state.in_normal_supply(2, 1), 37.5f);
    EXPECT_EQ(s.d.case_state.in_normal_supply(5, 1), 5.4f);
    EXPECT_EQ(s.d.case_state.source_supply, 37.5f);
    // Flows: 37.5 / 86400 = 4.3403e-4 -> 0.000434 m3/s; 5.4 / 86400 = 6.25e-5
    // -> 0.000063 (half up at the sixth decimal).
    EXPECT_EQ(s.d.case_state.in_flow(2, 1), 0.000434f);
    EXPECT_EQ(s.d.case_state.in_flow(5, 1), 0.000063f);
    EXPECT_EQ(s.d.case_state.in_flow(6, 1), 0);
    EXPECT_EQ(s.d.case_state.in_fire_supply(2, 1), 0);
    EXPECT_EQ(s.d.case_state.total_present, 50);
    EXPECT_EQ(s.d.case_state.total_population, 50);
}

TEST(SupplyDemands, FireCasesDrawTheCaseHydrantsAndNegativePopulationsEveryTime) {
    Project p = supply_project();
    p.nodes[2] = person_node("B", -5, 10);     // negative population: every fire case
    p.nodes[3] = person_node("C", 10, 20, 2);  // its fire case is case 2
    // Case 1 draws no hydrant; case 2 draws C's 20 and B's 10; case 3 only B's.
    const float fire[] = {0, 30, 10};
    for (int c = 1; c <= 3; ++c) {
        SolverRun s(p);
        s.d.case_no = c;
        s.d.begin_case();
        water_supply_demands(s.run);
        EXPECT_NEAR(s.d.case_state.in_fire_supply(2, 1), fire[c - 1], 1e-5) << "case " << c;
        if (c >= 2) {
            EXPECT_EQ(s.d.case_state.in_peak_ratio(2, 1), 1) << "case " << c;
            EXPECT_EQ(s.d.case_state.in_peak_ratio(3, 1), 1) << "case " << c;
        }
        // B (present -5) is not counted in the population totals.
        EXPECT_EQ(s.d.case_state.total_present, 40);
        // Supply arriving at B: persons (-5 + 10) * 0.3 * ratio.
        EXPECT_EQ(s.d.case_state.negative_node_supply, c == 1 ? 2.7f : 1.5f) << "case " << c;
    }
}

}  // namespace
}  // namespace pna::test
