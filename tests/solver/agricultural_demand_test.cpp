// Agricultural demands by soil, period and case.
#include "solver/agricultural_demand.h"

#include <gtest/gtest.h>

#include "solver_support.h"

namespace pna::test {
namespace {

NodeData field(std::string name, float area, float soil, float days, float misc_units = 0) {
    NodeData n;
    n.name = std::move(name);
    n.present = area;
    n.soil = soil;
    n.days = days;
    n.misc_qty = {misc_units};
    n.case_flow = {0, 0, 0, 0};
    return n;
}

Project farm(int pipe_water_flag) {
    Project p;
    p.project_kind = 2;
    p.flow_mode = 0;
    p.case_count = 3;  // rotation days 1 to 3: cases 2 to 4
    p.sprinkling_factor = 0.8f;
    p.pipe_water_flag = pipe_water_flag;
    p.soil_names = {"SOIL"};
    p.puddling_depth = {30};
    p.management_depth = {20};
    p.ordinary_depth = {10};
    p.secondary = {{"D", {1, 1, 1, 1}}};
    p.type_names = {"X"};
    p.type_c = {130};
    p.type_dmin = {0};
    p.type_dmax = {1000};
    p.prices = {{100, 1, 1}};
    p.misc_kinds = {{"M", 1000}};
    p.records = {rec("S", {"A", "B", "C"}, {100, 100, 100}, 0, 3),
                 rec("A", {"D", "E", "F"}, {100, 100, 100}, 1, 3),
                 rec("B", {}, {}, 1, 0),
                 rec("C", {}, {}, 1, 0),
                 rec("D", {}, {}, 1, 0),
                 rec("E", {}, {}, 1, 0),
                 rec("F", {}, {}, 1, 0)};
    p.nodes = {field("S", 0, 0, 0),        field("A", 8640, 1, 0),
               field("B", 8640, 1, 3),      // puddling on day 3, stored as case 4
               field("C", 0, 0, 0, 8.64f),  // no soil: only 8.64 m3/day of miscellaneous supply
               field("D", 8640, 1, 0),      // a secondary source
               field("E", 10, 1, 0),        // 10 m2 only
               field("F", 8640, 1, 2)};     // puddling on day 2, stored as case 3
    return p;
}

struct AgriCase {
    int flag, case_no, node;
    double demand;
    const char* component;  // which component array holds the demand
};

TEST(AgriculturalDemand, PeriodDemandsBySoilAndCase) {
    // Depth flows over 8640 m2 with sprinkling factor 0.8, half up to 0.01 L/s:
    //   ordinary    10 * 8640 / 86400 / 0.8 = 1.25 L/s -> 0.00125 m3/s
    //   management  20 * 8640 / 86400 / 0.8 = 2.50 L/s -> 0.0025
    //   puddling    30 * 8640 / 86400 / 0.8 = 3.75 L/s -> 0.00375
    // E: 10 * 10 / 86400 / 0.8 = 0.00145 L/s, below 0.005: floor(0.145 + 0.5) = 0.
    // C: miscellaneous 8.64 m3/day: floor(8.64 / 86400 * 1e5 + 0.5) / 1e5 = 0.0001.
    // D: the source's 1 L/s as an inflow, whatever its area and soil.
    const AgriCase cases[] = {
        {0, 1, 2, 0.00125, "ordinary"},
        {0, 2, 2, 0.0025, "management"},
        {0, 4, 3, 0.00375, "puddling"},
        {0, 3, 3, 0.0025, "management"},
        {0, 1, 4, 0.0001, "misc"},
        {0, 3, 4, 0.0001, "misc"},
        {0, 2, 5, -0.001, ""},
        {0, 1, 6, 1e-12, ""},
        {1, 2, 7, 1e-12, ""},
        {1, 3, 7, 0.00375, "puddling"},
        {1, 4, 7, 0.0025, "management"},
        {1, 2, 2, 0.0025, "management"},
    };
    for (const auto& c : cases) {
        SolverRun s(farm(c.flag));
        s.d.case_no = c.case_no;
        s.d.begin_case();
        agricultural_demands(s.run);
        const std::string what = "flag " + std::to_string(c.flag) + " case " +
                                 std::to_string(c.case_no) + " node " + s.d.loops.node_name(c.node);
        EXPECT_EQ(s.d.case_state.node_demand(c.node), static_cast<float>(c.demand)) << what;
        const std::string comp = c.component;
        const double stored = static_cast<float>(c.demand);
        if (comp == "ordinary") {
            EXPECT_EQ(s.d.case_state.ordinary_demand(c.node), stored) << what;
        }
        if (comp == "management") {
            EXPECT_EQ(s.d.case_state.management_demand(c.node), stored) << what;
        }
        if (comp == "puddling") {
            EXPECT_EQ(s.d.case_state.puddling_demand(c.node), stored) << what;
        }
        EXPECT_EQ(s.d.case_state.misc_demand(c.node), comp == "misc" ? 0.0001 : 0) << what;
        if (c.case_no != 1) {
            EXPECT_EQ(s.d.case_state.ordinary_demand(c.node), 0) << what;
        }
    }
}

TEST(AgriculturalDemand, AccumulatesFlowsWithTheSourceAsAnInflow) {
    SolverRun s(farm(0));
    s.d.case_no = 1;
    s.d.begin_case();
    agricultural_demands(s.run);
    // A passes its 0.00125 plus D (-0.001), E (1e-12) and F (0.00125).
    EXPECT_NEAR(s.d.case_state.in_flow(2, 1), 0.00125 - 0.001 + 0.00125, 1e-9);
    EXPECT_EQ(s.d.case_state.accumulation_unit, 2);
}

}  // namespace
}  // namespace pna::test
