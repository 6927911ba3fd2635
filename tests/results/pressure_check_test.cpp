// The pressure check on a small set of results where two nodes and one pipe
// fail, every verdict and margin checked by hand.
#include "results/pressure_check.h"

#include <gtest/gtest.h>

#include <string>

#include "results/results_sheets.h"

namespace pna {
namespace {

Results fixture() {
    Results r;
    r.project_kind = 1;
    CaseResults& c = r.case_results(1, "平常時");
    // name, source, grade, ground, effective, static head (m)
    c.nodes = {{"S", true, 60, 50, 10.000, 10.000},  // the source: never judged
               {"A", false, 80, 10, 70.000, 70.000},
               {"B", false, 45.295, 30, 15.295, 60.000},   // effective 1 mm under the minimum
               {"C", false, 45.296, 30, 15.296, 60.000},   // exactly on the minimum
               {"D", false, 90.000, 10, 80.000, 75.460}};  // static 1 mm over the maximum
    PipeResult p;
    p.from = "A";
    p.to = "B";
    p.section = 1;
    p.velocity = 0.250;  // under 0.3
    c.pipes.push_back(p);
    p.section = 2;
    p.velocity = 3.000;  // on the maximum
    c.pipes.push_back(p);
    p.section = 3;
    p.velocity = 1.100;
    c.pipes.push_back(p);
    return r;
}

TEST(PressureCheck, DefaultLimitsAndTheirHeads) {
    // 0.15 MPa = 150000 Pa / (1000 kg/m3 x 9.80665 m/s2) = 15.2957 m -> 15.296 m
    // 0.74 MPa = 740000 / 9806.65 = 75.4590 m -> 75.459 m
    EXPECT_NEAR(pressure_to_head(0.15), 15.2957, 1e-4);
    EXPECT_NEAR(pressure_to_head(0.74), 75.4590, 1e-4);
    EXPECT_NEAR(head_to_pressure(pressure_to_head(0.3)), 0.3, 1e-12);
    const PressureLimits w = default_limits(1);
    EXPECT_EQ(w.min_pressure, 0.15);
    EXPECT_EQ(w.max_pressure, 0.74);
    EXPECT_EQ(w.min_velocity, 0.3);
    EXPECT_EQ(w.max_velocity, 3.0);
    EXPECT_EQ(default_limits(2).max_velocity, 2.0);
    LimitOverrides o;
    o.max_velocity = 2.5;
    EXPECT_EQ(resolve_limits(1, o).max_velocity, 2.5);
    EXPECT_EQ(resolve_limits(1, o).min_pressure, 0.15);
}

TEST(PressureCheck, TwoNodesAndOnePipeFail) {
    const PressureCheck k = check_pressures(fixture(), default_limits(1));
    EXPECT_EQ(k.min_head, 15.296);
    EXPECT_EQ(k.max_head, 75.459);
    ASSERT_EQ(k.nodes.size(), 5u);
    struct Want {
        bool min_ok, max_ok;
        double min_margin, max_margin;
    };
    const Want want[] = {
        {true, true, -5.296, 65.459},   // the source passes whatever its margins
        {true, true, 54.704, 5.459},    // 70 - 15.296; 75.459 - 70
        {false, true, -0.001, 15.459},  // 15.295 - 15.296; 75.459 - 60
        {true, true, 0.000, 15.459},    // on the limit passes
        {true, false, 64.704, -0.001},  // 80 - 15.296; 75.459 - 75.460
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(k.nodes[i].min_ok, want[i].min_ok) << i;
        EXPECT_EQ(k.nodes[i].max_ok, want[i].max_ok) << i;
        EXPECT_NEAR(k.nodes[i].min_margin, want[i].min_margin, 1e-9) << i;
        EXPECT_NEAR(k.nodes[i].max_margin, want[i].max_margin, 1e-9) << i;
    }
    ASSERT_EQ(k.pipes.size(), 3u);
    EXPECT_FALSE(k.pipes[0].ok);
    EXPECT_NEAR(k.pipes[0].margin, -0.05, 1e-9);  // 0.25 - 0.3
    EXPECT_TRUE(k.pipes[1].ok);
    EXPECT_NEAR(k.pipes[1].margin, 0.0, 1e-9);  // 3.0 - 3.0
    EXPECT_TRUE(k.pipes[2].ok);
    EXPECT_NEAR(k.pipes[2].margin, 0.8, 1e-9);  // min(1.1 - 0.3, 3.0 - 1.1)

    const auto lines = pressure_summary(k);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "   水圧照査  最小動水圧 0.15 MPa (15.296 m)  最大静水圧 0.74 MPa (75.459 m)  流速 "
              "0.3〜3 m/s");
    // The source (effective head 10 m) is neither counted nor the worst node.
    EXPECT_EQ(lines[1], "     不可  節点 2 / 4 (動水圧不足 1  静水圧超過 1)  管路 1 / 3");
    // Both failing nodes are 1 mm out; the first met is the worst.
    EXPECT_EQ(lines[2], "     最も不利な節点  ケース 1  B  有効水頭 15.295 m  余裕 -0.001 m");
    EXPECT_EQ(lines[3], "     最も不利な管路  ケース 1  A - B  流速 0.250 m/s  余裕 -0.050 m/s");
}

TEST(PressureCheck, SheetListsEveryCheckWithItsVerdict) {
    const Results r = fixture();
    const PressureCheck k = check_pressures(r, default_limits(1));
    const auto sheets = results_sheets(r, &k);
    ASSERT_EQ(sheets.back().name, "水圧照査");
    const auto rows = sheet_rows(sheets.back());
    ASSERT_EQ(rows.size(), 5u * 2 + 3);
    // The source's rows show its heads without a verdict or a margin.
    for (size_t i : {0u, 1u}) {
        EXPECT_EQ(std::get<std::string>(rows[i][4]), "S");
        EXPECT_EQ(std::get<std::string>(rows[i][13]), "対象外 (水源)");
        EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[i][14]));
    }
    // Node B, minimum: value 15.295 m = 0.150 MPa (15.295 x 0.00980665 = 0.14999)
    const auto& b = rows[4];
    EXPECT_EQ(std::get<std::string>(b[4]), "B");
    EXPECT_EQ(std::get<double>(b[7]), 15.295);
    EXPECT_EQ(std::get<double>(b[9]), 0.150);
    EXPECT_EQ(std::get<std::string>(b[13]), "不可");
    EXPECT_EQ(std::get<double>(b[14]), -0.001);
    const auto& pipe = rows[10];
    EXPECT_EQ(std::get<std::string>(pipe[6]), "流速");
    EXPECT_EQ(std::get<std::string>(pipe[13]), "不可");
}

}  // namespace
}  // namespace pna
