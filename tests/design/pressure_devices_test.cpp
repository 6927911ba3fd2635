#include "design/pressure_devices.h"

#include <gtest/gtest.h>

#include "design/heads.h"
#include "design/net_fixture.h"
#include "io/text.h"
#include "reports/route_listing.h"

namespace pna {
namespace {

using test::LoopSpec;
using test::ScriptedConsole;

// The stages of a case from the node attributes to the labels, in the case
// loop's order, in the sizing pass (so the device table is written).
void run_head_stages(Run& run) {
    assign_node_attributes(run);
    set_adjust_settings(run);
    walk_head_losses(run);
    walk_adjusted_grades(run);
    walk_static_levels(run);
    print_adjust_table(run);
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
        test::RecordedRun rr;
        Tables& d = rr.run.tables;
        test::set_loops(d, {{"S A P B", 1}});
        test::set_adjust(d, {{"P", c.setting}});
        d.low_water_level = c.lwl;
        d.high_water_level = 70;
        d.loop_head_loss(1, 1) = 3;
        d.loop_head_loss(1, 2) = 2;
        d.loop_head_loss(1, 3) = 1;
        d.final_pass = 0;
        run_head_stages(rr.run);

        EXPECT_FLOAT_EQ(d.grade_start(1, 2), c.lwl - 3);
        EXPECT_FLOAT_EQ(d.grade_end(1, 2), c.grade_end);
        EXPECT_FLOAT_EQ(d.grade_start(1, 3), c.next_start);
        EXPECT_FLOAT_EQ(d.grade_end(1, 3), c.next_end);
        EXPECT_FLOAT_EQ(d.cum_loss_start(1, 2), c.loss_start);
        EXPECT_FLOAT_EQ(d.cum_loss_end(1, 2), c.loss_end);
        EXPECT_FLOAT_EQ(d.cum_loss_end(1, 3), c.loss_end + 1);
        EXPECT_FLOAT_EQ(d.adjust_change(1, 2), c.listed_change);
        EXPECT_FLOAT_EQ(d.static_end(1, 2), c.static_below);
        EXPECT_FLOAT_EQ(d.static_end(1, 3), c.static_below);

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
        d.project_kind = 2;  // typed layout: the device line starts at column 5
        write_route_listing(rr.run);
        const std::string expected =
            std::string(4, ' ') + "  A    P    " + std::string(6, ' ') +
            (c.setting > 0 ? "  ブ-スタ-ポンプ = 33 m " : "  減圧弁 = -22 m ");
        EXPECT_NE(std::find(rr.report->begin(), rr.report->end(), expected), rr.report->end())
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
        test::set_loops(d, {{"A F B R C G D V E", 1}});
        for (int j : {3, 4, 7, 8}) d.loop_dir(1, j) = 1;
        test::set_adjust(d, {{"F", 80}, {"R", 50}, {"G", -30}, {"V", -20}});
        assign_node_attributes(run);
        set_adjust_settings(run);
        for (int j = 1; j <= 8; ++j) {
            d.grade_start(1, j) = static_cast<float>(10 * j + 1);
            d.grade_end(1, j) = static_cast<float>(10 * j + 2);
            d.adjust_change(1, j) = static_cast<float>(j) + 0.25f;
        }
        d.final_pass = final_pass;
        print_adjust_table(run);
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

// Closed loop S-A-B-S with pumps at A (40) and B (90); LWL 50, losses 5, 2, -7.
TEST(ClosedLoopDevices, ShareTheFirstSettingAndOneSignedChange) {
    ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    test::set_loops(d, {{"S A B S", 0}});
    test::set_adjust(d, {{"A", 40}, {"B", 90}});
    d.low_water_level = 50;
    d.high_water_level = 60;
    d.loop_head_loss(1, 1) = 5;
    d.loop_head_loss(1, 2) = 2;
    d.loop_head_loss(1, 3) = -7;
    d.loop_adjust_change = 99;  // from an earlier case: replaced
    d.final_pass = 1;
    for (int pass = 1; pass <= 2; ++pass) {  // the changed settings give the same result again
        SCOPED_TRACE("case " + std::to_string(pass));
        run_head_stages(run);
        // Both nodes take A's setting, met first in loop order, for the rest of the run.
        EXPECT_FLOAT_EQ(d.adjust_head(1), 40);
        EXPECT_FLOAT_EQ(d.adjust_head(2), 40);
        // First walk: 45 at A. The change is 40 - 45 = -5, not its magnitude.
        EXPECT_FLOAT_EQ(d.loop_adjust_change, -5);
        // Both flagged sections take the same change: 45 - 5 = 40 at A (the grade
        // falls), first-walk 43 - 5 = 38 at B, then 38 + 7 = 45 back at S.
        EXPECT_FLOAT_EQ(d.grade_end(1, 1), 40);
        EXPECT_FLOAT_EQ(d.grade_start(1, 2), 40);
        EXPECT_FLOAT_EQ(d.grade_end(1, 2), 38);
        EXPECT_FLOAT_EQ(d.grade_end(1, 3), 45);
        // Changes from the corrected grades: R(|50 - 40|) = 10, R(|40 - 38|) = 2.
        EXPECT_FLOAT_EQ(d.adjust_change(1, 1), 10);
        EXPECT_FLOAT_EQ(d.adjust_change(1, 2), 2);
        // Pumps restart the loss: (0, 5), (0, 2); then 2 - 7 = -5.
        EXPECT_FLOAT_EQ(d.cum_loss_start(1, 2), 0);
        EXPECT_FLOAT_EQ(d.cum_loss_end(1, 2), 2);
        EXPECT_FLOAT_EQ(d.cum_loss_end(1, 3), -5);
        EXPECT_EQ(d.adjust_label(1, 1), "  ブ-スタ-ポンプ = ");
        EXPECT_EQ(d.adjust_label(1, 3), "");
    }
}

}  // namespace
}  // namespace pna
