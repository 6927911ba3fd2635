// The pressure check on small sets of results: the criteria of each case kind,
// every verdict and margin checked by hand, the summary and the list of every
// 不可 and 注意.
#include "results/pressure_check.h"

#include <gtest/gtest.h>

#include <string>

#include "model/project_rules.h"
#include "model/tables.h"
#include "results/results_sheets.h"

namespace pna {
namespace {

PipeResult pipe(int section, double velocity) {
    PipeResult p;
    p.section = section;
    p.from = "A";
    p.to = "B";
    p.velocity = velocity;
    return p;
}

// Case 2 (a fire case: hydrants flow) is added before case 1, as a run adds them.
Results fixture() {
    Results r;
    r.project_kind = 1;
    CaseResults& fire = r.case_results(2, "火災時1");
    fire.hydrant_flow = true;
    // name, source, grade, ground, effective, static head (m)
    fire.nodes = {{"S", true, 60, 50, 10.000, 10.000},
                  {"A", false, 40, 30, 10.000, 60.000},      // far under 0.15 MPa, but positive
                  {"B", false, 30, 30, 0.000, 60.000},       // zero is not a positive pressure
                  {"C", false, 30.001, 30, 0.001, 60.000}};  // 1 mm above zero passes
    fire.pipes = {pipe(1, 0.250)};
    CaseResults& normal = r.case_results(1, "平常時");
    normal.nodes = {{"S", true, 60, 50, 10.000, 10.000},  // the source: never judged
                    {"A", false, 80, 10, 70.000, 70.000},
                    {"B", false, 45.295, 30, 15.295, 60.000},   // 1 mm under the minimum
                    {"C", false, 45.296, 30, 15.296, 60.000},   // exactly on the minimum
                    {"D", false, 90.000, 10, 80.000, 75.460}};  // static 1 mm over the maximum
    normal.pipes = {pipe(1, 0.250), pipe(2, 3.000), pipe(3, -1.100)};
    return r;
}

TEST(PressureCheck, DefaultLimitsTheirHeadsAndSources) {
    // 1 MPa = 1e6 Pa / (1000 kg/m3 x 9.80665 m/s2) = 101.972 m of head.
    // 0.15 MPa = 0.15 x 101.972 = 15.2958 m -> 15.296 m to the mm (15.30 m to the cm)
    // 0.74 MPa = 0.74 x 101.972 = 75.4590 m -> 75.459 m (75.46 m)
    EXPECT_NEAR(pressure_to_head(1.0), 101.972, 1e-3);
    EXPECT_NEAR(pressure_to_head(0.15), 15.2958, 1e-4);
    EXPECT_NEAR(pressure_to_head(0.74), 75.4590, 1e-4);
    EXPECT_NEAR(head_to_pressure(pressure_to_head(0.3)), 0.3, 1e-12);
    const PressureLimits w = default_limits(ProjectKind::WaterSupply);
    EXPECT_EQ(w.min_pressure, 0.15);
    EXPECT_EQ(w.fire_min_pressure, 0.0);
    EXPECT_EQ(w.max_pressure, 0.74);
    EXPECT_EQ(w.min_velocity, 0.3);
    EXPECT_EQ(w.max_velocity, 3.0);
    EXPECT_EQ(w.velocity_rule, VelocityRule::Guide);
    EXPECT_EQ(w.min_origin, LimitOrigin::Ordinance);
    EXPECT_EQ(w.velocity_origin, LimitOrigin::DesignGuide);
    const PressureLimits a = default_limits(ProjectKind::Agricultural);
    EXPECT_EQ(a.max_velocity, 2.0);
    EXPECT_EQ(a.min_origin, LimitOrigin::Placeholder);
    LimitOverrides o;
    o.max_velocity = 2.5;
    o.fire_min_pressure = 0.1;
    const PressureLimits set = resolve_limits(ProjectKind::WaterSupply, o);
    EXPECT_EQ(set.max_velocity, 2.5);
    EXPECT_EQ(set.velocity_origin, LimitOrigin::User);
    EXPECT_EQ(set.fire_min_pressure, 0.1);
    EXPECT_EQ(set.fire_origin, LimitOrigin::User);
    EXPECT_EQ(set.min_pressure, 0.15);
    EXPECT_EQ(set.min_origin, LimitOrigin::Ordinance);
}

TEST(PressureCheck, EachCaseIsJudgedByTheCriterionOfItsKind) {
    const PressureCheck k = check_pressures(fixture(), default_limits(ProjectKind::WaterSupply));
    EXPECT_EQ(k.min_head, 15.296);
    EXPECT_EQ(k.fire_min_head, 0.0);
    EXPECT_EQ(k.max_head, 75.459);
    // Case order, whatever the order the run added them in.
    ASSERT_EQ(k.cases.size(), 2u);
    EXPECT_EQ(k.cases[0].case_no, 1);
    EXPECT_EQ(k.cases[0].kind, CaseKind::Normal);
    EXPECT_EQ(k.cases[1].kind, CaseKind::Fire);
    EXPECT_EQ(k.cases[1].min_head, 0.0);
    ASSERT_EQ(k.nodes.size(), 9u);
    struct Want {
        int case_no;
        const char* node;
        Verdict min, max;
        double min_margin, max_margin;
    };
    const Verdict P = Verdict::Pass, F = Verdict::Fail, N = Verdict::NotJudged;
    const Want want[] = {
        {1, "S", N, N, -5.296, 65.459},  // the source is not judged, whatever its margins
        {1, "A", P, P, 54.704, 5.459},   // 70 - 15.296; 75.459 - 70
        {1, "B", F, P, -0.001, 15.459},  // 15.295 - 15.296; 75.459 - 60
        {1, "C", P, P, 0.000, 15.459},   // on the limit passes: at least 0.15 MPa
        {1, "D", P, F, 64.704, -0.001},  // 80 - 15.296; 75.459 - 75.460
        {2, "S", N, N, 10.000, 65.459},
        {2, "A", P, P, 10.000, 15.459},  // 10 m passes a fire case: 10 - 0 > 0
        {2, "B", F, P, 0.000, 15.459},   // 0 m is not above 0 MPa
        {2, "C", P, P, 0.001, 15.459},
    };
    for (size_t i = 0; i < 9; ++i) {
        const NodeCheck& n = k.nodes[i];
        EXPECT_EQ(n.case_no, want[i].case_no) << i;
        EXPECT_EQ(n.node, want[i].node) << i;
        EXPECT_EQ(n.min_verdict, want[i].min) << i;
        EXPECT_EQ(n.max_verdict, want[i].max) << i;
        EXPECT_NEAR(n.min_margin, want[i].min_margin, 1e-9) << i;
        EXPECT_NEAR(n.max_margin, want[i].max_margin, 1e-9) << i;
    }
    EXPECT_EQ(k.cases[0].failed_nodes, 2);
    EXPECT_EQ(k.cases[1].failed_nodes, 1);
    EXPECT_EQ(k.verdict, Verdict::Fail);

    // Velocities outside 0.3 to 3.0 m/s are a caution; the verdict rests on the pressures.
    ASSERT_EQ(k.pipes.size(), 4u);
    EXPECT_EQ(k.pipes[0].verdict, Verdict::Caution);
    EXPECT_TRUE(k.pipes[0].slow);
    EXPECT_NEAR(k.pipes[0].margin, -0.05, 1e-9);  // 0.25 - 0.3
    EXPECT_EQ(k.pipes[1].verdict, Verdict::Pass);
    EXPECT_NEAR(k.pipes[1].margin, 0.0, 1e-9);  // 3.0 - 3.0
    EXPECT_NEAR(k.pipes[2].margin, 0.8, 1e-9);  // min(1.1 - 0.3, 3.0 - 1.1), flow reversed
    EXPECT_EQ(k.cases[0].caution_pipes, 1);
    EXPECT_EQ(k.cases[0].failed_pipes, 0);
}

TEST(PressureCheck, UserSetFireMinimumAndVelocityCriterion) {
    LimitOverrides o;
    o.fire_min_pressure = 0.15;  // the fire case judged against 15.296 m, strictly above
    o.velocity_rule = VelocityRule::Criterion;
    Results r = fixture();
    const PressureCheck k = check_pressures(r, resolve_limits(ProjectKind::WaterSupply, o));
    EXPECT_EQ(k.fire_min_head, 15.296);
    EXPECT_EQ(k.nodes[6].min_verdict, Verdict::Fail);  // fire case, A: 10 - 15.296 = -5.296
    EXPECT_NEAR(k.nodes[6].min_margin, -5.296, 1e-9);
    EXPECT_EQ(k.cases[1].failed_nodes, 3);
    EXPECT_EQ(k.pipes[0].verdict, Verdict::Fail);
    EXPECT_EQ(k.cases[0].failed_pipes, 1);

    // Without hydrant flow the same case is a normal one: 0.15 MPa, at least.
    for (CaseResults& c : r.cases) c.hydrant_flow = false;
    const PressureCheck normal = check_pressures(r, default_limits(ProjectKind::WaterSupply));
    EXPECT_EQ(normal.cases[1].kind, CaseKind::Normal);
    EXPECT_EQ(normal.nodes[6].min_verdict, Verdict::Fail);
}

TEST(PressureCheck, SummaryStatesTheCriteriaTheirSourcesAndTheWorst) {
    const PressureCheck k = check_pressures(fixture(), default_limits(ProjectKind::WaterSupply));
    const auto lines = pressure_summary(k);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              "   水圧照査  最小動水圧 0.15 MPa (15.296 m) 以上  消火栓を使わないケース (平常時)"
              "  出典: 水道施設の技術的基準を定める省令 (配水施設)");
    EXPECT_EQ(lines[1],
              "             最小動水圧 (火災時) 0 MPa (0.000 m) を超える  消火栓を使うケース "
              "(火災時)  出典: 水道施設の技術的基準を定める省令 (配水施設)");
    EXPECT_EQ(lines[2],
              "             最大静水圧 0.74 MPa (75.459 m) 以下  すべてのケース  出典: "
              "水道施設の技術的基準を定める省令 (配水施設)");
    EXPECT_EQ(lines[3],
              "             流速 0.3〜3.0 m/s 範囲 (目安: 外れると注意)  すべてのケース  出典: "
              "水道施設設計指針の目安");
    // The sources are not counted; three nodes fail in the two cases.
    EXPECT_EQ(lines[4],
              "     判定 不可  不可の節点 3 / 7 (動水圧不足 2  静水圧超過 1)  流速が範囲外の管路 2 "
              "/ 4 (注意)");
    // B and D of case 1 are 1 mm out; the first met is the worst.
    EXPECT_EQ(lines[5],
              "     最も不利な節点  ケース 1 平常時  B  有効水頭 15.295 m (基準 15.296 m)  余裕 "
              "-0.001 m");
    EXPECT_EQ(lines[6],
              "     最も不利な管路  ケース 1 平常時  A - B  流速 0.250 m/s  余裕 -0.050 m/s");

    Results agri = fixture();
    agri.project_kind = 2;
    for (CaseResults& c : agri.cases) c.hydrant_flow = false;
    const auto a =
        pressure_summary(check_pressures(agri, default_limits(ProjectKind::Agricultural)));
    EXPECT_EQ(a[0],
              "   水圧照査  最小動水圧 0.05 MPa (5.099 m) 以上  すべてのケース  出典: 既定値 "
              "(事業の設計基準の値を指定してください)");
}

TEST(PressureCheck, CheckSheetListsEveryFailureAndCautionInCaseOrder) {
    const Results r = fixture();
    const PressureCheck k = check_pressures(r, default_limits(ProjectKind::WaterSupply));
    const auto sheets = results_sheets(r, k);
    const ResultSheet* sheet = nullptr;
    for (const ResultSheet& s : sheets)
        if (s.name == "水圧照査") sheet = &s;
    ASSERT_NE(sheet, nullptr);
    // The criteria with their sources stand above the table.
    ASSERT_GE(sheet->notes.size(), 5u);
    EXPECT_NE(sheet->notes[1].text.find("「給水に支障がない場合は、この限りでない」"),
              std::string::npos);
    const auto rows = sheet_rows(*sheet);
    // Nodes first: B low in case 1, D high in case 1, B low against the fire
    // case's rule in case 2; then pipe 1, slow in both cases, as one row.
    ASSERT_EQ(rows.size(), 4u);
    auto text = [](const ResultCell& c) { return std::get<std::string>(c); };
    auto num = [](const ResultCell& c) { return std::get<double>(c); };
    EXPECT_EQ(text(rows[0][0]), "節点");
    EXPECT_EQ(text(rows[0][2]), "B");
    EXPECT_EQ(text(rows[0][3]), "最小動水圧 (有効水頭)");
    EXPECT_EQ(text(rows[0][4]), "1");
    EXPECT_EQ(num(rows[0][7]), 15.295);
    EXPECT_EQ(num(rows[0][8]), -0.001);
    EXPECT_EQ(text(rows[0][11]), "不可");
    EXPECT_EQ(text(rows[1][3]), "最大静水圧 (静水頭)");
    EXPECT_EQ(num(rows[1][8]), -0.001);
    EXPECT_EQ(text(rows[2][3]), "最小動水圧・火災時 (有効水頭)");
    EXPECT_EQ(text(rows[2][4]), "2");
    EXPECT_EQ(num(rows[2][8]), 0.0);
    EXPECT_EQ(text(rows[3][0]), "管路");
    EXPECT_EQ(num(rows[3][1]), 1);
    EXPECT_EQ(text(rows[3][3]), "流速 (下限)");
    EXPECT_EQ(text(rows[3][4]), "1, 2");
    EXPECT_EQ(num(rows[3][5]), 2);
    EXPECT_EQ(num(rows[3][6]), 1);  // equal margins: the first case stays the worst
    EXPECT_EQ(num(rows[3][9]), 0.25);
    EXPECT_EQ(num(rows[3][10]), -0.05);
    EXPECT_EQ(text(rows[3][11]), "注意");
}

// A fire case is a case in which a node draws hydrant water: its 日数 item
// names the case, or its present population is negative (then every case from
// 2 on); never case 1, never with given node flows or in an agricultural project.
TEST(PressureCheck, HydrantFlowMarksTheFireCases) {
    ControlData control;
    control.project_kind = 1;
    NetworkData net;
    net.node_count = 3;
    for (auto* t : {&net.node_present, &net.node_days, &net.node_hydrant}) t->dim(3);
    net.node_days(2) = 3;
    net.node_hydrant(2) = 720;
    EXPECT_FALSE(case_has_hydrant_flow(control, net, 1));
    EXPECT_FALSE(case_has_hydrant_flow(control, net, 2));
    EXPECT_TRUE(case_has_hydrant_flow(control, net, 3));
    net.node_present(3) = -1;
    net.node_hydrant(3) = 360;
    EXPECT_TRUE(case_has_hydrant_flow(control, net, 2));
    EXPECT_FALSE(case_has_hydrant_flow(control, net, 1));
    control.flow_mode = 1;
    EXPECT_FALSE(case_has_hydrant_flow(control, net, 3));
    control.flow_mode = 0;
    control.project_kind = 2;
    EXPECT_FALSE(case_has_hydrant_flow(control, net, 3));
}

}  // namespace
}  // namespace pna
