#include "reports/supply_statement.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/report_recorder.h"

namespace pna {
namespace {

using test::kPageMark;
using test::ReportRun;

const char* const kKindNames[] = {"",       "学校", "病院", "工場", "ホテル", "店舗",
                                  "事務所", "公園", "駅",   "寮",   "体育館", "浴場"};

// Case 2 (火1) of a four-node network: S (record 1) feeds A (record 4, the
// last record), which branches to the end nodes B and C.
//
// Hand-checked rows of table 3) 区間別給水量 (unit supply 250 L/person/day):
//   S-A: D = 1200 x 250 / 1000 = 300.00; S = 300 x 1.5 = 450.00;
//        T = 450 + 60 + 4.5 = 514.50 m3/day; 514.5 / 86.4 = 5.95486 -> 5.955 l/sec
//   A-B: D = 523 x 250 / 1000 = 130.75; S = Int(130.75 x 1.25 x 100 + 0.5) / 100
//        = Int(16344.25) / 100 = 163.44; no fire, no misc (11 and 14 blanks);
//        T = 163.44; 163.44 / 86.4 = 1.89167 -> 1.892
//   A-C: D = 1600 x 250 / 1000 = 400.00; S = 400 x 2 = 800.00; M = 64;
//        T = 864 m3/day; 864 / 86.4 = 10.000 l/sec
// statement_hydrant: only node B has this case (2) as its fire day with a
// positive hydrant: 60 (C's 45 flows in case 3, A's -5 is not positive).
// Kind m has unit 100 m L/day, a network count of 10 m units and a supply of
// 1.5 m m3/day, all of it at node B; statement_misc = 1.5 x (1 + ... + kinds).
// Grand total = total_supply 813.44 + 60 + statement_misc:
//   0 kinds 873.44; 8 kinds 873.44 + 54 = 927.44; 9 kinds 873.44 + 67.5 = 940.94;
//   10 kinds 873.44 + 82.5 = 955.94; 11 kinds 873.44 + 99 = 972.44.
void fill_statement(Tables& d, int kinds) {
    d.control.project_kind = 1;
    d.final_pass = 1;
    d.control.statement_flag = 1;
    d.control.flow_mode = 0;
    d.control.project_name = "テスト上水道";
    d.control.case_name.dim(2);
    d.control.case_name(1) = "平常時";
    d.control.case_name(2) = "火1";
    d.case_no = 2;
    d.params.unit_supply = 250;
    d.control.misc_kind_count = kinds;

    d.network.node_count = 4;
    d.network.link_node.dim(4);
    d.network.link_succ.dim(4, 3);
    d.network.link_out_count.dim(4);
    const char* names[] = {"", "S", "B", "C", "A"};
    for (int n = 1; n <= 4; ++n) d.network.link_node(n) = names[n];
    d.network.link_out_count(1) = 1;
    d.network.link_succ(1, 1) = "A";
    d.network.link_out_count(4) = 2;
    d.network.link_succ(4, 1) = "B";
    d.network.link_succ(4, 2) = "C";

    d.network.node_days.dim(4);
    d.network.node_hydrant.dim(4);
    d.network.node_days(2) = 2;
    d.network.node_hydrant(2) = 60;
    d.network.node_days(3) = 3;
    d.network.node_hydrant(3) = 45;
    d.network.node_days(4) = 2;
    d.network.node_hydrant(4) = -5;

    d.network.misc_name.dim(kinds);
    d.network.misc_unit.dim(kinds);
    d.network.misc_supply.dim(4, kinds);
    d.case_state.misc_count_cum.dim(4, kinds);
    d.case_state.misc_supply_cum.dim(4, kinds);
    for (int m = 1; m <= kinds; ++m) {
        d.network.misc_name(m) = kKindNames[m];
        d.network.misc_unit(m) = 100.0f * m;
        d.network.misc_supply(2, m) = 1.5f * m;
        for (int n = 2; n <= 4; ++n) {
            d.case_state.misc_count_cum(n, m) = 10.0f * m;
            d.case_state.misc_supply_cum(n, m) = 1.5f * m;
        }
    }

    for (auto* t : {&d.case_state.out_population, &d.case_state.out_peak_ratio,
                    &d.case_state.out_fire_supply, &d.case_state.out_misc_supply})
        t->dim(4, 3);
    d.case_state.out_population(1, 1) = 1200;
    d.case_state.out_peak_ratio(1, 1) = 1.5f;
    d.case_state.out_fire_supply(1, 1) = 60;
    d.case_state.out_misc_supply(1, 1) = 4.5f;
    d.case_state.out_population(4, 1) = 523;
    d.case_state.out_peak_ratio(4, 1) = 1.25f;
    d.case_state.out_population(4, 2) = 1600;
    d.case_state.out_peak_ratio(4, 2) = 2;
    d.case_state.out_misc_supply(4, 2) = 64;

    d.case_state.total_present = 1500;
    d.case_state.total_future = 1103;
    d.case_state.total_population = 2603;
    d.case_state.total_supply = 813.44f;
}

// Every layout variant by the number of miscellaneous kinds: none, a first
// block of table 2) with 合計 (8), continuation blocks of table 2) (9, 10)
// and of table 1) (11). The expected files were checked column by column
// against the heads of each table.
TEST(SupplyStatement, LayoutsByNumberOfMiscKinds) {
    for (int kinds : {0, 8, 9, 10, 11}) {
        SCOPED_TRACE(kinds);
        ReportRun r;
        fill_statement(r.run.tables, kinds);
        write_supply_statement(r.run);
        EXPECT_EQ(
            test::compare_golden_lines(
                test::fixture_file("supply_statement_" + std::to_string(kinds) + "_kinds.txt"),
                r.lines),
            "");
        EXPECT_EQ(r.run.tables.report.statement_rows, 0);
    }
}

TEST(SupplyStatement, CaseThatIsNoFireDayShowsZeroHydrant) {
    ReportRun r;
    fill_statement(r.run.tables, 0);
    r.run.tables.case_no = 1;  // no node has case 1 as its fire day
    write_supply_statement(r.run);
    EXPECT_EQ(r.run.tables.case_state.statement_hydrant, 0);
    // Table 1) values at column 3: "   " + unit supply "###,##0" + "  " + hydrant
    // "########0".
    EXPECT_EQ(r.lines[11], std::string(9, ' ') + "250" + std::string(10, ' ') + "0");
    // Table 2) supply line at column 30: total "#,##0.##0", "  ", hydrant
    // "####,##0", "  ", grand total 813.44 + 0 "####,##0.##0".
    EXPECT_EQ(r.lines[23],
              std::string(29, ' ') + "  813.440" + "  " + "       0" + "  " + "     813.440");
}

TEST(SupplyStatement, WrittenOnlyInTheFinalPassOfAWaterSupplyCase) {
    struct Case {
        int final_pass, statement_flag, project_kind, flow_mode;
    } cases[] = {{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 2, 0}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        ReportRun r;
        fill_statement(r.run.tables, 0);
        r.run.tables.final_pass = c.final_pass;
        r.run.tables.control.statement_flag = c.statement_flag;
        r.run.tables.control.project_kind = c.project_kind;
        r.run.tables.control.flow_mode = c.flow_mode;
        write_supply_statement(r.run);
        EXPECT_TRUE(r.lines.empty())
            << c.final_pass << c.statement_flag << c.project_kind << c.flow_mode;
    }
}

// 33 records of one section and a last record with three: 36 rows. Row 34 is
// the first section of the last record and fills page 1; its two further
// sections open page 2 with the top margin and the heads, and the blank line
// that ends table 3) follows the last of them.
TEST(SupplyStatement, SectionTableHolds34RowsAPageAndListsEverySectionOfTheLastRecord) {
    ReportRun r;
    Tables& d = r.run.tables;
    fill_statement(d, 0);
    const int nodes = 34;
    d.network.node_count = nodes;
    d.network.link_node.dim(nodes);
    d.network.link_succ.dim(nodes, 3);
    d.network.link_out_count.dim(nodes);
    d.network.node_days.dim(nodes);
    d.network.node_hydrant.dim(nodes);
    for (auto* t : {&d.case_state.out_population, &d.case_state.out_peak_ratio,
                    &d.case_state.out_fire_supply, &d.case_state.out_misc_supply})
        t->dim(nodes, 3);
    for (int n = 1; n <= nodes; ++n) {
        d.network.link_node(n) = "N" + std::to_string(n);
        d.network.link_out_count(n) = n < nodes ? 1 : 3;
        for (int j = 1; j <= ix(d.network.link_out_count(n)); ++j) {
            d.network.link_succ(n, j) = "T" + std::to_string(n) + std::to_string(j);
            d.case_state.out_population(n, j) =
                100;  // D = 25.00, S = 25.00, T = 25.00, 0.289 l/sec
            d.case_state.out_peak_ratio(n, j) = 1;
        }
    }
    write_supply_statement(r.run);

    auto row = [](int n, int j) {
        std::string from = "N" + std::to_string(n),
                    to = "T" + std::to_string(n) + std::to_string(j);
        return std::string(5, ' ') + pad_right(5, from) + "   " + pad_right(5, to) +
               "       100.00        25.00       1.00        25.00" + std::string(25, ' ') +
               "        25.00        0.289";
    };
    size_t i = 0;
    while (i < r.lines.size() && r.lines[i] != "     3) 区　間　別　給　水　量　") ++i;
    ASSERT_LT(i, r.lines.size());
    EXPECT_EQ(r.lines[i - 6], kPageMark);  // table 3) starts on a new page
    const std::string heads = r.lines[i + 2];
    const std::string units = r.lines[i + 3];
    EXPECT_EQ(heads,
              "     始点    終点      給水人口       日最大     時間比       給水量      消火栓    "
              "  雑水量           合       計 ");
    i += 4;
    for (int n = 1; n <= 34; ++n) EXPECT_EQ(r.lines[i++], row(n, 1)) << n;
    EXPECT_EQ(r.lines[i++], kPageMark);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(r.lines[i++], "");
    EXPECT_EQ(r.lines[i++], heads);
    EXPECT_EQ(r.lines[i++], units);
    EXPECT_EQ(r.lines[i++], row(34, 2));
    EXPECT_EQ(r.lines[i++], row(34, 3));
    EXPECT_EQ(r.lines[i++], "");
    EXPECT_EQ(r.lines[i++], kPageMark);
    EXPECT_EQ(i, r.lines.size());
    EXPECT_EQ(d.report.statement_rows, 0);
}

}  // namespace
}  // namespace pna
