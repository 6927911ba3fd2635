// Pipe type names and coefficients of the loop sections.
#include "solver/pipe_types.h"

#include <gtest/gtest.h>

#include "solver/agricultural_demand.h"
#include "solver/demands.h"
#include "solver/loop_balancing.h"
#include "solver_support.h"
#include "support/project.h"

namespace pna::test {
namespace {

// One chain pipe per case: its diameter in mm, its type number (0 for none), and the type name and
// coefficient C expected back, with the reason printed on failure.
struct TypeCase {
    float diam_mm;
    float type_no;
    const char* name;
    float c;
    const char* why;
};

// A chain S - 1 - 2 - ... of one pipe per case, listed as one open route.
Project chain(int kind, const std::vector<TypeCase>& cases) {
    Project p;
    p.project_kind = kind;
    // Each type's name, C and diameter band share an index; the upper limit is exclusive, so a 150
    // mm pipe falls into DIP's band rather than PVC's.
    p.type_names = {"PVC", "DIP", "pvc"};
    p.type_c = {140, 120, 135};
    p.type_dmin = {0, 150, 300};
    p.type_dmax = {150, 300, 400};
    p.prices = {{100, 1, 1, 1, 1}};
    if (kind == 2) {
        p.soil_names = {"S"};
        p.puddling_depth = p.management_depth = p.ordinary_depth = {0};
    }
    std::vector<std::string> route{"S"};
    // The loop runs one past the cases: that last index adds the end node, which has no outgoing
    // pipe.
    for (size_t i = 0; i <= cases.size(); ++i) {
        const std::string node = i == 0 ? "S" : std::to_string(i);
        if (i < cases.size()) {
            p.records.push_back(net_record(node, {std::to_string(i + 1)}, {cases[i].diam_mm},
                                           i == 0 ? 0.0f : 1.0f, 1, {100}, {cases[i].type_no}));
            route.push_back(std::to_string(i + 1));
        } else {
            p.records.push_back(net_record(node, {}, {}, 1, 0));
        }
        // Only the end node gets a nonzero first flow, so every pipe of the chain carries the same
        // flow.
        p.nodes.push_back(flow_node(node, {i == cases.size() ? 1.0f : 0.0f, 0, 0, 0}));
    }
    // The route S, 1, 2, ... makes case i's pipe position i + 1 of loop 1, which is what the tests
    // index.
    p.loops = {route};
    return p;
}

// The order matters: demands feed the loop flow set-up, and type assignment runs after both.
void assign(SolverRun& s) {
    s.d.case_no = 1;
    s.d.begin_case();
    if (s.d.control.project_kind == 2) {
        agricultural_demands(s.run);
    } else {
        water_supply_demands(s.run);
    }
    set_up_loop_flows(s.run);
    assign_pipe_types(s.run);
}

// With kind 2, type 1 at 175 mm or more expects C 150 instead of its listed 140.
TEST(PipeTypes, NamesByNumberOrBandAndTheirCoefficients) {
    // Bands: PVC 0 <= D < 150, DIP 150 <= D < 300, pvc 300 <= D < 400 (mm).
    const std::vector<TypeCase> cases = {
        {100, 2, "DIP", 120, "type number 2 names the pipe whatever its diameter"},
        {100, 0, "PVC", 140, "no type number: the first band holding 100 mm"},
        {150, 0, "DIP", 120, "150 mm is PVC's upper limit: the next band"},
        {150, 1, "PVC", 140, "PVC below 175 mm keeps the type's C"},
        {175, 1, "PVC", 150, "agricultural PVC of 175 mm takes 150"},
        {200, 1, "PVC", 150, "and of 200 mm"},
        {350, 0, "pvc", 135, "lower-case pvc is another type"},
        {500, 0, "", 140, "in no band: the name stays empty, C stays type 1's"},
    };
    SolverRun s(chain(2, cases));
    assign(s);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        EXPECT_EQ(s.d.loops.loop_type_name(1, k), cases[i].name) << cases[i].why;
        EXPECT_EQ(s.d.case_state.loop_c(1, k), cases[i].c) << cases[i].why;
    }
}

// Water supply expects C 110 whether or not a type name is found.
TEST(PipeTypes, WaterSupplyTakes110Everywhere) {
    const std::vector<TypeCase> cases = {{100, 2, "DIP", 110, "by number"},
                                         {200, 1, "PVC", 110, "PVC 200 mm"},
                                         {500, 0, "", 110, "no band"}};
    SolverRun s(chain(1, cases));
    assign(s);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(s.d.loops.loop_type_name(1, static_cast<int>(i) + 1), cases[i].name)
            << cases[i].why;
        EXPECT_EQ(s.d.case_state.loop_c(1, static_cast<int>(i) + 1), 110) << cases[i].why;
    }
}

}  // namespace
}  // namespace pna::test
