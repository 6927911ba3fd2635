#include "design/pressure_devices.h"

#include <gtest/gtest.h>

#include "design/heads.h"
#include "io/text.h"
#include "model/tables.h"
#include "reports/device_table.h"
#include "reports/route_listing.h"
#include "support/report_recorder.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::LoopRoute;
using test::ScriptedConsole;

// The stages of a case from the node attributes to the labels, in the case
// loop's order, in the sizing pass (so the device table is written).
void run_head_stages(Run& run) {
    assign_node_attributes(run);
    set_adjust_settings(run);
    walk_head_losses(run);
    walk_adjusted_grades(run);
    walk_static_levels(run);
    write_device_table(run);
    label_adjust_devices(run);
}

// Route S-A-P-B with a device at P on the second section; losses 3, 2 and 1 m.
TEST(RouteDevices, PumpAndValveBringTheGradeToTheirSetting) {
    struct Case {
        const char* what;
        float lwl, setting;
        float grade_end, next_start, next_end;  // corrected grades of (1,2) and (1,3)
        float loss_start, loss_end;             // cumulative loss at P's section ends
        float listed_change;                    // what the route listing receives
        float static_below;
        const char* row;
    };
    const Case cases[] = {
        // First walk: 50 - 3 = 47 at A, 45 at P. Change |45 - 80| = 35, end grade
        // 45 + 35 = 80, then 80 - 1 = 79 at B. From the corrected grades:
        // R(|47 - 80|) = 33. The pump restarts the loss: 0 at A, 2 (its own) at P.
        {"pump", 50, 80, 80, 80, 79, 0, 2, 33, 70,
         "  P     ブ-スタ-ポンプ       47.000    80.000    33.000"},
        // First walk: 65 - 3 = 62 at A, 60 at P. Change |60 - 40| = 20, end grade
        // 60 - 20 = 40, then 39 at B. R(|62 - 40|) = 22; loss at P = 3 + 22 = 25.
        {"valve", 65, -40, 40, 40, 39, 3, 25, -22, 40,
         "  P     減　圧　弁　　　     62.000    40.000   -22.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReportRun rr(test::kFormFeed);
        Tables& d = rr.run.tables;
        test::fill_loop_routes(d, {{"S A P B", 1}});
        test::fill_adjust_nodes(d, {{"P", c.setting}});
        d.control.low_water_level = c.lwl;
        d.control.high_water_level = 70;
        d.case_state.loop_head_loss(1, 1) = 3;
        d.case_state.loop_head_loss(1, 2) = 2;
        d.case_state.loop_head_loss(1, 3) = 1;
        d.final_pass = 0;
        run_head_stages(rr.run);

        EXPECT_FLOAT_EQ(d.case_state.grade_start(1, 2), c.lwl - 3);
        EXPECT_FLOAT_EQ(d.case_state.grade_end(1, 2), c.grade_end);
        EXPECT_FLOAT_EQ(d.case_state.grade_start(1, 3), c.next_start);
        EXPECT_FLOAT_EQ(d.case_state.grade_end(1, 3), c.next_end);
        EXPECT_FLOAT_EQ(d.case_state.cum_loss_start(1, 2), c.loss_start);
        EXPECT_FLOAT_EQ(d.case_state.cum_loss_end(1, 2), c.loss_end);
        EXPECT_FLOAT_EQ(d.case_state.cum_loss_end(1, 3), c.loss_end + 1);
        EXPECT_FLOAT_EQ(d.case_state.adjust_change(1, 2), c.listed_change);
        EXPECT_FLOAT_EQ(d.case_state.static_end(1, 2), c.static_below);
        EXPECT_FLOAT_EQ(d.case_state.static_end(1, 3), c.static_below);

        // The device table: heading, one row, two blank lines, then the question.
        const auto& lines = rr.console.lines;
        const std::vector<std::string> table = {
            "",
            " 節点                        一次圧    二次圧    増減圧    ",
            "                               (m)       (m)       (m)     ",
            c.row,
            "",
            "",
            "<?>",
        };
        EXPECT_EQ(lines, table);

        // The route listing's device line carries the signed change.
        d.final_pass = 1;
        d.case_no = 1;
        d.control.project_kind = 2;  // typed layout: the device line starts at column 5
        write_route_listing(rr.run);
        const std::string expected =
            std::string(4, ' ') + "  A    P    " + std::string(6, ' ') +
            (c.setting > 0 ? "  ブ-スタ-ポンプ = 33 m " : "  減圧弁 = -22 m ");
        EXPECT_NE(std::find(rr.lines.begin(), rr.lines.end(), expected), rr.lines.end())
            << expected;
    }
}

// Every kind of device row; reversed sections print their end grade upstream.
TEST(DeviceTable, RowKindsAndOnlyInTheSizingPass) {
    // Route A-F-B-R-C-G-D-V-E: a forward pump at F (1,1), a reversed pump at R
    // (1,4: the record runs C to R), a forward valve at G (1,5), a reversed
    // valve at V (1,8: the record runs E to V).
    for (int final_pass : {0, 1}) {
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"A F B R C G D V E", 1}});
        for (int j : {3, 4, 7, 8}) d.loops.loop_dir(1, j) = 1;
        test::fill_adjust_nodes(d, {{"F", 80}, {"R", 50}, {"G", -30}, {"V", -20}});
        assign_node_attributes(run);
        set_adjust_settings(run);
        for (int j = 1; j <= 8; ++j) {
            d.case_state.grade_start(1, j) = static_cast<float>(10 * j + 1);
            d.case_state.grade_end(1, j) = static_cast<float>(10 * j + 2);
            d.case_state.adjust_change(1, j) = static_cast<float>(j) + 0.25f;
        }
        d.final_pass = final_pass;
        write_device_table(run);
        if (final_pass == 1) {
            EXPECT_TRUE(console.lines.empty());
            continue;
        }
        const std::vector<std::string> rows(console.lines.begin() + 3, console.lines.end() - 3);
        const std::vector<std::string> expected = {
            "  F     ブ-スタ-ポンプ       11.000    12.000     1.250",
            "  R     ブ-スタ-ポンプ       42.000    41.000     4.250",
            "  G     減　圧　弁　　　     51.000    52.000    -5.250",
            "  V     減　圧　弁 　　      82.000    81.000    -8.250",
        };
        EXPECT_EQ(rows, expected);
        for (const auto& r : rows) EXPECT_EQ(display_width(r), 55u) << r;  // 2 + 4 + 19 + 3 x 10
    }
}

// The grade and static level the node table prints for a node: those at the
// end of the first section, in loop order, that ends at it.
std::pair<float, float> node_levels(const Tables& d, const std::string& node) {
    for (int i = 1; i <= d.loops.loop_count; ++i)
        for (int j = 1; j <= static_cast<int>(d.loops.loop_sec_count(i)); ++j)
            if (d.loops.loop_to(i, j) == node)
                return {d.case_state.grade_end(i, j), d.case_state.static_end(i, j)};
    ADD_FAILURE() << node;
    return {0, 0};
}

// Route S-A, closed loop A-V-B-A with a valve at V (-40) as the balancing
// solved it, route B-P with a pump at P (60); the closed loop written with the
// records (A-V, V-B, B-A) and against them. LWL 50, HWL 70; losses S-A 5, and
// in record direction A-V 2, V-B 1, B-A -6, B-P 1: the loop closes with the
// valve's 3 m (2 + 3 + 1 - 6 = 0).
TEST(ClosedLoopDevices, SolvedValveHoldsItsSettingInBothSenses) {
    for (bool against : {false, true}) {
        SCOPED_TRACE(against ? "loop against the records" : "loop with them");
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"S A", 1}, {against ? "A B V A" : "A V B A", 0}, {"B P", 1}});
        d.case_state.loop_head_loss(1, 1) = 5;
        d.case_state.loop_head_loss(3, 1) = 1;
        const double forward_losses[] = {2, 1, -6};  // A-V, V-B, B-A
        for (int j = 1; j <= 3; ++j) {
            if (against) {
                d.loops.loop_dir(2, j) = 1;
                d.case_state.loop_head_loss(2, j) = -forward_losses[3 - j];
            } else {
                d.case_state.loop_head_loss(2, j) = forward_losses[j - 1];
            }
        }
        test::fill_adjust_nodes(d, {{"V", -40}, {"P", 60}});
        const int valve_pos = against ? 3 : 1;
        LoopDevice valve;
        valve.loop = 2;
        valve.pos = valve_pos;
        valve.section = d.loops.section_no(2, valve_pos);
        valve.node = "V";
        valve.setting = -40;
        valve.state = DeviceState::Active;
        valve.change = 3;
        d.case_state.loop_devices = {valve};
        d.control.low_water_level = 50;
        d.control.high_water_level = 70;
        d.final_pass = 1;
        run_head_stages(run);
        // A at 45; the valve's inlet 45 - 2 = 43 comes down to 40 at V, then
        // B at 39 both ways round; the pump raises 39 - 1 = 38 at P to 60.
        EXPECT_FLOAT_EQ(node_levels(d, "A").first, 45);
        EXPECT_FLOAT_EQ(node_levels(d, "V").first, 40);
        EXPECT_FLOAT_EQ(node_levels(d, "B").first, 39);
        EXPECT_FLOAT_EQ(node_levels(d, "P").first, 60);
        // The cumulative loss keeps LWL less the grade: 5 + 2 + 3 = 10 at V.
        EXPECT_FLOAT_EQ(
            against ? d.case_state.cum_loss_start(2, 3) : d.case_state.cum_loss_end(2, 1), 10);
        // Static levels: B is reached from A round the loop without the valve,
        // and V from B against the record of V-B, a plain pipe: all stand at 70.
        EXPECT_FLOAT_EQ(node_levels(d, "V").second, 70);
        EXPECT_FLOAT_EQ(node_levels(d, "B").second, 70);
        EXPECT_FLOAT_EQ(node_levels(d, "P").second, 70);
        EXPECT_EQ(d.case_state.adjust_label(2, valve_pos), "  減圧弁 = ");
        // The listing's change, from the grades at the section's two ends (the
        // pipe's 2 m and the valve's 3 m): R(|45 - 40|) = 5, negative for a valve.
        EXPECT_FLOAT_EQ(d.case_state.adjust_change(2, valve_pos), -5);
        EXPECT_FLOAT_EQ(d.case_state.adjust_change(3, 1), 21);  // R(|39 - 60|)
    }
}

// A device on the first section of a route that continues from an earlier
// route gives what it gives on the unsplit route: S-A-B-V-C with a valve at V
// (-40), and S-A-B + B-V-C. LWL 50, HWL 70; losses 1, 2, 3, 4.
TEST(RouteDevices, DeviceOnTheFirstSectionOfAJoinedRoute) {
    for (float setting : {-40.0f, 60.0f}) {
        SCOPED_TRACE(setting);
        std::vector<std::pair<float, float>> levels[2];
        for (int split = 0; split <= 1; ++split) {
            ScriptedConsole console;
            pna::Run run(console);
            Tables& d = run.tables;
            if (split) {
                test::fill_loop_routes(d, {{"S A B", 1}, {"B V C", 1}});
                d.case_state.loop_head_loss(1, 1) = 1;
                d.case_state.loop_head_loss(1, 2) = 2;
                d.case_state.loop_head_loss(2, 1) = 3;
                d.case_state.loop_head_loss(2, 2) = 4;
            } else {
                test::fill_loop_routes(d, {{"S A B V C", 1}});
                for (int j = 1; j <= 4; ++j) d.case_state.loop_head_loss(1, j) = j;
            }
            test::fill_adjust_nodes(d, {{"V", setting}});
            d.control.low_water_level = 50;
            d.control.high_water_level = 70;
            d.final_pass = 1;
            run_head_stages(run);
            for (const char* n : {"A", "B", "V", "C"}) levels[split].push_back(node_levels(d, n));
            // Valve: inlet 50 - 6 = 44 down to 40, C at 36; static 70 down to 40.
            // Pump: inlet 44 up to 60, C at 56; the static level passes (70).
            const float at_v = setting < 0 ? 40 : 60;
            EXPECT_FLOAT_EQ(node_levels(d, "V").first, at_v);
            EXPECT_FLOAT_EQ(node_levels(d, "C").first, at_v - 4);
            EXPECT_FLOAT_EQ(node_levels(d, "C").second, setting < 0 ? 40 : 70);
        }
        EXPECT_EQ(levels[0], levels[1]);
    }
}

// A device set on the wrong side of the grade arriving at it changes nothing:
// route S-A-P-B, losses 3, 2, 1, LWL 50, HWL 70; inlet at P 45.
TEST(RouteDevices, IdleDeviceChangesNothing) {
    for (float setting : {-48.0f, 30.0f}) {  // a valve above the inlet, a pump below it
        SCOPED_TRACE(setting);
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"S A P B", 1}});
        test::fill_adjust_nodes(d, {{"P", setting}});
        d.control.low_water_level = 50;
        d.control.high_water_level = 70;
        d.case_state.loop_head_loss(1, 1) = 3;
        d.case_state.loop_head_loss(1, 2) = 2;
        d.case_state.loop_head_loss(1, 3) = 1;
        d.final_pass = 1;
        run_head_stages(run);
        EXPECT_FLOAT_EQ(d.case_state.grade_end(1, 2), 45);
        EXPECT_FLOAT_EQ(d.case_state.grade_end(1, 3), 44);
        EXPECT_FLOAT_EQ(d.case_state.adjust_change(1, 2), 0);
        // The loss is not restarted: 3, 5, 6.
        EXPECT_FLOAT_EQ(d.case_state.cum_loss_end(1, 2), 5);
        EXPECT_FLOAT_EQ(d.case_state.cum_loss_end(1, 3), 6);
        // Below a valve the static level is the lower of 70 and 48.
        EXPECT_FLOAT_EQ(d.case_state.static_end(1, 3), setting < 0 ? 48 : 70);
    }
}

// A device on a route whose water runs against its record direction stays
// idle and the run warns, naming device, case and flow; with the water its
// way it acts. Route S-A-P-B, pump at P (80), losses 3, 2, 1; LWL 50.
TEST(RouteDevices, DeviceAgainstTheFlowIsIdleWithAWarning) {
    struct Case {
        double flow;  // m3/s through A-P, loop direction = record direction
        float grade_at_p;
        const char* warning;
    };
    const Case cases[] = {
        {0.002, 80, nullptr},
        // Inlet 45: the pump would add 35 m, but 5.5 L/s flow back through it.
        {-0.0055, 45,
         "ケース 1 (平常時) の 管網 1 の区間 2 (A - P): ブースタポンプ P "
         "を水が逆向きに流れています "
         "(-5.5 L/s)。この装置は働かせず、増減圧を 0 m とします"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        test::fill_loop_routes(d, {{"S A P B", 1}});
        test::fill_adjust_nodes(d, {{"P", 80}});
        d.control.case_name(1) = "平常時";
        d.case_no = 1;
        d.control.low_water_level = 50;
        d.control.high_water_level = 70;
        for (int j = 1; j <= 3; ++j) d.case_state.loop_head_loss(1, j) = 4 - j;
        d.case_state.loop_flow(1, 2) = c.flow;
        d.final_pass = 1;
        run_head_stages(run);
        EXPECT_FLOAT_EQ(d.case_state.grade_end(1, 2), c.grade_at_p);
        const bool warned = std::find(console.warnings.begin(), console.warnings.end(),
                                      c.warning ? c.warning : "") != console.warnings.end();
        EXPECT_EQ(warned, c.warning != nullptr)
            << (console.warnings.empty() ? "" : console.warnings[0]);
        EXPECT_EQ(console.warnings.size(), c.warning ? 1u : 0u);
    }
}

}  // namespace
}  // namespace pna
