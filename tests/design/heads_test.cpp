#include "design/heads.h"

#include <gtest/gtest.h>

#include <cmath>

#include "design/pressure_devices.h"
#include "support/report_recorder.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::LoopRoute;
using test::ScriptedConsole;

// Loop 1 S-A-B, loop 2 S-C-B (both end at B), loop 3 B-D-E, loop 4 X-Y that
// starts at no node of an earlier loop. LWL 50, HWL 60.
struct GradeFixture : ::testing::Test {
    ScriptedConsole console;
    pna::Run run{console};
    Tables& d = run.tables;
    void SetUp() override {
        test::fill_loop_routes(d, {{"S A B", 1}, {"S C B", 1}, {"B D E", 1}, {"X Y", 1}});
        d.control.low_water_level = 50;
        d.control.high_water_level = 60;
        d.case_state.loop_head_loss(1, 1) = 1.2344;  // R = 1.234
        d.case_state.loop_head_loss(1, 2) = 0.5006;  // R = floor(500.6 + 0.5) / 1000 = 0.501
        d.case_state.loop_head_loss(2, 1) = 2.0;
        d.case_state.loop_head_loss(2, 2) = -0.3;     // against the loop's direction
        d.case_state.loop_head_loss(3, 1) = 0.12345;  // joined: added unrounded
        d.case_state.loop_head_loss(3, 2) = -0.0005;  // R = floor(-0.5 + 0.5) / 1000 = 0
        d.case_state.loop_head_loss(4, 1) = 0.0004;   // R = 0
        for (int k = 1; k <= d.network.nodes(); ++k)
            d.network.node_gh(k) = static_cast<float>(10 + k);
    }
};

TEST_F(GradeFixture, GradeWalkJoinsTheFirstEarlierSectionAndRoundsElsewhere) {
    d.loops.node_name(d.network.nodes() - 0) =
        "Y'";  // Y missing from the node list: ground height 0
    assign_node_attributes(run);
    walk_head_losses(run);
    walk_static_levels(run);
    // Ground heights by name: S=11, A=12, B=13, C=14, D=15, E=16, X=17.
    EXPECT_FLOAT_EQ(d.case_state.gh_start(3, 1), 13);
    EXPECT_FLOAT_EQ(d.case_state.gh_end(2, 1), 14);
    EXPECT_FLOAT_EQ(d.case_state.gh_end(4, 1), 0);

    struct Row {
        int i, j;
        float cls, cle, gs, ge;
    };
    const Row rows[] = {
        {1, 1, 0, 1.234f, 50, 48.766f},            // 50 - 1.234
        {1, 2, 1.234f, 1.735f, 48.766f, 48.265f},  // 1.234 + 0.501
        {2, 1, 0, 2, 50, 48},                      // S is no end node of loop 1: from the source
        {2, 2, 2, 1.7f, 48, 48.3f},                // negative loss: the grade rises to B
        // B ends (1,2) and (2,2): the first, loop 1, gives 1.735; + 0.12345 unrounded
        {3, 1, 1.735f, 1.85845f, 48.265f, 48.14155f},
        {3, 2, 1.85845f, 1.85845f, 48.14155f, 48.14155f},
        {4, 1, 0, 0, 50, 50},  // joins nothing: starts at the source
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("section " + std::to_string(r.i) + "," + std::to_string(r.j));
        EXPECT_NEAR(d.case_state.cum_loss_start(r.i, r.j), r.cls, 1e-5);
        EXPECT_NEAR(d.case_state.cum_loss_end(r.i, r.j), r.cle, 1e-5);
        EXPECT_NEAR(d.case_state.grade_start(r.i, r.j), r.gs, 1e-4);
        EXPECT_NEAR(d.case_state.grade_end(r.i, r.j), r.ge, 1e-4);
        // Without adjustment nodes every static level is HWL, the loop that
        // starts from nowhere included.
        EXPECT_FLOAT_EQ(d.case_state.static_start(r.i, r.j), 60);
        EXPECT_FLOAT_EQ(d.case_state.static_end(r.i, r.j), 60);
    }

    // Without adjustment nodes the device stages change nothing and label nothing.
    const float before = d.case_state.grade_end(3, 1);
    walk_adjusted_grades(run);
    label_adjust_devices(run);
    EXPECT_EQ(d.case_state.grade_end(3, 1), before);
    EXPECT_EQ(d.case_state.adjust_label(1, 1), "");
    EXPECT_EQ(d.case_state.adjust_label.hi1(), 4);
}

TEST_F(GradeFixture, HeadArraysStartZeroedInEveryCase) {
    assign_node_attributes(run);
    walk_head_losses(run);
    assign_node_attributes(run);
    EXPECT_EQ(d.case_state.cum_loss_end(1, 2), 0);
    EXPECT_EQ(d.case_state.grade_end(1, 2), 0);
    EXPECT_EQ(d.case_state.cum_loss_end.hi1(), 4);
    EXPECT_EQ(d.case_state.cum_loss_end.hi2(), 2);
}

// Static levels below a reducing valve, joins at later positions, and a booster
// pump on the first section of a later loop.
TEST(StaticLevels, ValveJoinAtAnyPositionAndPumpOnAJoinedLoop) {
    ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    // Route 1 S-A-P-B with a valve at P (-40); route 2 A-Q-B-C meets route 1
    // again at B; route 3 B-R with a pump at R (80).
    test::fill_loop_routes(d, {{"S A P B", 1}, {"A Q B C", 1}, {"B R", 1}});
    test::fill_adjust_nodes(d, {{"P", -40}, {"R", 80}});
    d.control.high_water_level = 70;
    assign_node_attributes(run);
    set_adjust_settings(run);
    walk_static_levels(run);
    struct Row {
        int i, j;
        float ss, se;
    };
    const Row rows[] = {
        {1, 1, 70, 70}, {1, 2, 70, 40},  // below the valve: the magnitude of its setting
        {1, 3, 40, 40}, {2, 1, 70, 70},  // A: from (1,1)
        {2, 2, 70, 70},                  // Q: carried along route 2
        {2, 3, 40, 40},                  // B is (1,3)'s end: the earlier loop's level, not 70
        {3, 1, 40, 40},                  // pump: carries the level arriving from (1,3)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("section " + std::to_string(r.i) + "," + std::to_string(r.j));
        EXPECT_FLOAT_EQ(d.case_state.static_start(r.i, r.j), r.ss);
        EXPECT_FLOAT_EQ(d.case_state.static_end(r.i, r.j), r.se);
    }
}

TEST(Velocities, SmallWaterPipesByAreaOthersByHazenWilliams) {
    struct Case {
        int kind;
        float diam, length, c;
        double flow, loss;
        double velocity, gradient;
    };
    const Case cases[] = {
        // 0.001 / (0.7853975 * 0.05^2) = 0.001 / 0.00196349375 = 0.509296; 0.5 / 100 = 0.005
        {1, 0.05f, 100, 110, -0.001, -0.5, 0.509296, 0.005},
        // 55 mm is still small: 0.002 / (0.7853975 * 0.003025) = 0.841812; 1.1 / 200
        {1, 0.055f, 200, 110, 0.002, 1.1, 0.841812, 0.0055},
        // agricultural 50 mm: 10.666 * 120^-1.85 * 0.05^-4.87 * 0.001^1.85 = 0.00927967,
        // 0.35464 * 120 * 0.05^0.63 * 0.00927967^0.54 = 0.514977
        {2, 0.05f, 100, 120, 0.001, 0.5, 0.514977, 0.00927967},
        // 100 mm, C 100, 10 L/s: 10.666 * 10^-7.4 * 10^4.87 = 0.0314776; v = 1.284424
        {1, 0.1f, 100, 100, -0.01, -3.1, 1.284424, 0.0314776},
    };
    for (const Case& c : cases) {
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"S A", 1}});
        d.control.project_kind = c.kind;
        d.loops.loop_diam(1, 1) = c.diam;
        d.loops.loop_length(1, 1) = c.length;
        d.case_state.loop_c(1, 1) = c.c;
        d.case_state.loop_flow(1, 1) = c.flow;
        d.case_state.loop_head_loss(1, 1) = c.loss;
        compute_velocities(run);
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " diameter " + std::to_string(c.diam));
        EXPECT_NEAR(d.case_state.sec_velocity(1, 1), c.velocity, 1e-5);
        EXPECT_NEAR(d.case_state.sec_gradient(1, 1), c.gradient, 1e-7);
    }
}

TEST(Velocities, UncomputableSectionEndsTheRunNamingIt) {
    struct Case {
        int kind;
        float diam, length;
    };
    const Case cases[] = {{1, 0.05f, 0}, {2, 0.0f, 100}};  // gradient h / 0; zero diameter
    for (const Case& c : cases) {
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"S A B", 1}});
        d.control.project_kind = c.kind;
        d.loops.loop_diam(1, 1) = d.loops.loop_diam(1, 2) = 0.1f;
        d.loops.loop_length(1, 1) = d.loops.loop_length(1, 2) = 100;
        d.case_state.loop_c(1, 1) = d.case_state.loop_c(1, 2) = 110;
        d.case_state.loop_flow(1, 2) = 0.001;
        d.loops.loop_diam(1, 2) = c.diam;
        d.loops.loop_length(1, 2) = c.length;
        try {
            compute_velocities(run);
            ADD_FAILURE() << "no error for kind " << c.kind;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("管網 1 の区間 2 (A - B)"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace pna
