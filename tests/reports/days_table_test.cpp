#include "reports/days_table.h"

#include <gtest/gtest.h>

#include "io/text.h"
#include "support/report_recorder.h"

namespace pna {
namespace {

using test::kPageMark;
using test::ReportRun;

const std::string kRule = std::string(7, ' ') + std::string(124, '*');

// An agricultural project in the final pass with two soils and `nodes` nodes
// named N1, N2, ..., each of 1000 m2 of soil 1 with a management supply of
// 0.5 L/s, so that every node is listed in case 3 (day 2).
void fill_days(Tables& d, int nodes, const std::string& soil1 = "SL") {
    d.control.project_kind = 2;
    d.final_pass = 1;
    d.control.statement_flag = 1;
    d.control.flow_mode = 0;
    d.control.project_name = "テスト用水";
    d.control.case_name.dim(5);
    const char* cases[] = {"", "普通期", "1日", "2日", "3日", "4日"};
    for (int c = 1; c <= 5; ++c) d.control.case_name(c) = cases[c];
    d.case_no = 3;
    d.params.soil_count = 2;
    for (auto* t : {&d.params.puddling_depth, &d.params.management_depth, &d.params.ordinary_depth})
        t->dim(2);
    d.params.soil_name.dim(2);
    d.params.soil_name(1) = soil1;
    d.params.puddling_depth(1) = 150;
    d.params.management_depth(1) = 20;
    d.params.ordinary_depth(1) = 15;
    d.params.soil_name(2) = "砂";
    d.params.puddling_depth(2) = 200;
    d.params.management_depth(2) = 30;
    d.params.ordinary_depth(2) = 25;

    d.network.node_count = static_cast<float>(nodes);
    for (auto* t : {&d.network.node_present, &d.network.node_soil, &d.network.node_days})
        t->dim(nodes);
    d.loops.node_name.dim(nodes);
    for (auto* t : {&d.case_state.puddling_demand, &d.case_state.management_demand,
                    &d.case_state.ordinary_demand, &d.case_state.misc_demand})
        t->dim(nodes);
    for (int i = 1; i <= nodes; ++i) {
        d.loops.node_name(i) = "N" + std::to_string(i);
        d.network.node_present(i) = 1000;
        d.network.node_soil(i) = 1;
        d.case_state.management_demand(i) = 0.0005;
    }
}

// The heading of a page: five blank lines, the title with the project name,
// the case name at column 96, the heads between two rules.
std::vector<std::string> heading(const std::string& case_name) {
    return {"",
            "",
            "",
            "",
            "",
            "                                    ********* 日 数 別 給 水 量 一 覧 表 ********** "
            "事業名 : テスト用水",
            std::string(95, ' ') + case_name,
            kRule,
            "        節点     面積    土壌    水深   給水量   雑給水    合計            節点     "
            "面積    土壌    水深   給水量   雑給水    合計",
            "                  m2              mm    L/sec    L/sec    L/sec                      "
            "m2              mm    L/sec    L/sec    L/sec",
            kRule};
}

// The rows of a page: blank after the heading, the names of the entries in the
// left halves (columns 10-14) and right halves (columns 77-81).
struct PageRows {
    std::vector<std::string> left, right;
};

// Splits the report into pages, checking that each has the heading, 34 rows
// and ends with a page eject.
std::vector<PageRows> pages_of(const std::vector<std::string>& lines,
                               const std::string& case_name) {
    const std::vector<std::string> head = heading(case_name);
    const size_t page_len = head.size() + 34 + 1;
    EXPECT_EQ(lines.size() % page_len, 0u);
    std::vector<PageRows> pages;
    for (size_t p = 0; p + page_len <= lines.size(); p += page_len) {
        EXPECT_EQ(std::vector<std::string>(lines.begin() + p, lines.begin() + p + head.size()),
                  head);
        EXPECT_EQ(lines[p + page_len - 1], kPageMark);
        PageRows rows;
        for (size_t j = 0; j < 34; ++j) {
            const std::string& l = lines[p + head.size() + j];
            auto name = [&](size_t at) {
                if (l.size() <= at) return std::string();
                std::string s = l.substr(at, 5);
                return s.substr(0, s.find(' '));
            };
            rows.left.push_back(name(9));
            rows.right.push_back(name(76));
        }
        pages.push_back(rows);
    }
    return pages;
}

std::vector<std::string> names(int from, int to, int blanks_after) {
    std::vector<std::string> v;
    for (int e = from; e <= to; ++e) v.push_back("N" + std::to_string(e));
    v.resize(v.size() + static_cast<size_t>(blanks_after));
    return v;
}

// Page p lists entries 68p+1..68p+34 in its left halves and 68p+35..68p+68 in
// its right halves. A count that is a multiple of 68 ends with a full page: no
// page of only a heading follows.
TEST(DaysTable, PagesOf68Entries) {
    struct Case {
        int nodes;
        std::vector<PageRows> pages;
    } cases[] = {
        {0, {{names(1, 0, 34), names(1, 0, 34)}}},
        {34, {{names(1, 34, 0), names(1, 0, 34)}}},
        {35, {{names(1, 34, 0), names(35, 35, 33)}}},
        {68, {{names(1, 34, 0), names(35, 68, 0)}}},
        {100, {{names(1, 34, 0), names(35, 68, 0)}, {names(69, 100, 2), names(1, 0, 34)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodes);
        ReportRun r;
        fill_days(r.run.tables, c.nodes);
        r.run.tables.report.page_rows =
            7;  // left over by an earlier report: the table starts its own page
        write_days_table(r.run);
        std::vector<PageRows> got = pages_of(r.lines, "2日");
        ASSERT_EQ(got.size(), c.pages.size());
        for (size_t p = 0; p < got.size(); ++p) {
            EXPECT_EQ(got[p].left, c.pages[p].left) << "page " << p + 1;
            EXPECT_EQ(got[p].right, c.pages[p].right) << "page " << p + 1;
        }
        EXPECT_EQ(r.run.tables.report.days_row_count, c.nodes);
        EXPECT_EQ(r.run.tables.report.page_rows, 0);
    }
}

// The fields of one node on the days of a rotation. Nodes:
//   P: 12,345 m2 of 粘土, puddling day 3 (case 4), 0.5 L/s of misc supply;
//      supplies 0.2 (ordinary), 1.25 (puddling), 0.1 (management) L/s
//   M: 500 m2 of 砂, puddling day 5 (case 6), management supply 0.34 L/s
//   X: no area, soil 0, 0.2 L/s of misc supply only
//   Z: neither area nor misc supply: never listed
// Row of P on its puddling day: 1.25 + 0.5 = 1.75 L/s. The soil name is padded
// to 4 display columns ("粘土" fills them, "砂" takes 2 blanks), then 2 blanks
// and the depth "###0", so every row's later fields stand in the same columns.
TEST(DaysTable, RowFieldsByDay) {
    const std::string p_case4 =
        std::string(9, ' ') + "P    " + "  12,345    粘土   150    1.250    0.500    1.750";
    const std::string p_case1 =
        std::string(9, ' ') + "P    " + "  12,345    粘土    15    0.200    0.500    0.700";
    const std::string m_case4 =  // management depth; no misc supply: 9 blanks
        std::string(9, ' ') + "M    " + "     500    砂      30    0.340" + std::string(9, ' ') +
        "    0.340";
    const std::string x_row =  // no area block: its 31 columns stay blank
        std::string(9, ' ') + "X    " + std::string(31, ' ') + "    0.200    0.200";
    struct Case {
        int case_no, pipe_water_flag;
        std::vector<std::string> rows;
    } cases[] = {
        {4, 0, {p_case4, m_case4, x_row}},
        {4, 1, {p_case4, x_row}},  // M's puddling day is still to come
        {1,
         1,
         {p_case1,  // the ordinary period lists every node
          std::string(9, ' ') + "M    " + "     500    砂      25    0.300" + std::string(9, ' ') +
              "    0.300",
          x_row}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.case_no * 10 + c.pipe_water_flag);
        ReportRun r;
        Tables& d = r.run.tables;
        fill_days(d, 4, "粘土");
        d.case_no = c.case_no;
        d.params.pipe_water_flag = c.pipe_water_flag;
        const char* node[] = {"", "P", "M", "X", "Z"};
        for (int i = 1; i <= 4; ++i) d.loops.node_name(i) = node[i];
        d.network.node_present(1) = 12345;
        d.network.node_days(1) = 4;
        d.case_state.ordinary_demand(1) = 0.0002;
        d.case_state.puddling_demand(1) = 0.00125;
        d.case_state.management_demand(1) = 0.0001;
        d.case_state.misc_demand(1) = 0.0005;
        d.network.node_present(2) = 500;
        d.network.node_soil(2) = 2;
        d.network.node_days(2) = 6;
        d.case_state.ordinary_demand(2) = 0.0003;
        d.case_state.management_demand(2) = 0.00034;
        d.network.node_present(3) = 0;
        d.network.node_soil(3) = 0;
        d.case_state.misc_demand(3) = 0.0002;
        d.network.node_present(4) = 0;
        d.network.node_soil(4) = 0;
        write_days_table(r.run);
        ASSERT_EQ(r.lines.size(), 11u + 34u + 1u);
        for (size_t k = 0; k < c.rows.size(); ++k) EXPECT_EQ(r.lines[11 + k], c.rows[k]) << k;
        EXPECT_EQ(r.lines[11 + c.rows.size()], "");
        EXPECT_EQ(d.report.days_row_count, c.rows.size());
    }
}

// Right halves show the area block for a node with an area, as left halves do,
// even when its supply of the day is 0; a node without an area keeps 31 blanks
// so that the last two fields stay in their columns.
TEST(DaysTable, RightHalfWithoutSupply) {
    ReportRun r;
    Tables& d = r.run.tables;
    fill_days(d, 36);
    d.network.node_present(35) = 0;
    d.network.node_soil(35) = 0;
    d.case_state.management_demand(35) = 0;
    d.case_state.misc_demand(35) = 0.0002;   // misc supply only
    d.case_state.management_demand(36) = 0;  // an area whose depth flow rounded to 0
    write_days_table(r.run);
    // Left half of N1: 1000 m2, soil SL, management depth 20, 0.5 L/s, no misc.
    const std::string n1 = std::string(9, ' ') + "N1   " + "   1,000    SL      20    0.500" +
                           std::string(9, ' ') + "    0.500";
    EXPECT_EQ(r.lines[11],
              n1 + std::string(13, ' ') + "N35  " + std::string(31, ' ') + "    0.200    0.200");
    EXPECT_EQ(r.lines[12].substr(63), std::string(13, ' ') + "N36  " +
                                          "   1,000    SL      20    0.000" + std::string(9, ' ') +
                                          "    0.000");
}

TEST(DaysTable, WrittenOnlyInTheFinalPassOfAnAgriculturalCase) {
    struct Case {
        int final_pass, statement_flag, project_kind, flow_mode;
    } cases[] = {{0, 1, 2, 0}, {1, 0, 2, 0}, {1, 1, 1, 0}, {1, 1, 2, 1}};
    for (const auto& c : cases) {
        ReportRun r;
        fill_days(r.run.tables, 3);
        r.run.tables.final_pass = c.final_pass;
        r.run.tables.control.statement_flag = c.statement_flag;
        r.run.tables.control.project_kind = c.project_kind;
        r.run.tables.control.flow_mode = c.flow_mode;
        write_days_table(r.run);
        EXPECT_TRUE(r.lines.empty())
            << c.final_pass << c.statement_flag << c.project_kind << c.flow_mode;
    }
}

// A soil name wider than the column widens it for every row and the heads,
// so that two-character and three-character soils line up: N1 on 砂壌土 (6
// columns), N2 on 砂 (2 columns), N3 without area (its blanks widen too).
TEST(DaysTable, SoilColumnAsWideAsTheLongestSoilName) {
    ReportRun r;
    Tables& d = r.run.tables;
    fill_days(d, 3, "砂壌土");
    d.network.node_soil(2) = 2;
    d.network.node_present(3) = 0;
    d.case_state.misc_demand(3) = 0.0002;
    write_days_table(r.run);
    ASSERT_GE(r.lines.size(), 14u);
    EXPECT_EQ(
        r.lines[8],
        "        節点     面積    土壌      水深   給水量   雑給水    合計            節点     "
        "面積    土壌      水深   給水量   雑給水    合計");
    EXPECT_EQ(
        r.lines[9],
        "                  m2                mm    L/sec    L/sec    L/sec                    "
        "  m2                mm    L/sec    L/sec    L/sec");
    // The total of every row ends in the same column, under 合計.
    const size_t end = display_width(r.lines[11]);
    for (size_t k = 11; k <= 13; ++k) EXPECT_EQ(display_width(r.lines[k]), end) << r.lines[k];
    EXPECT_NE(r.lines[11].find("砂壌土  "), std::string::npos) << r.lines[11];
    EXPECT_NE(r.lines[12].find("砂      "), std::string::npos) << r.lines[12];
}

}  // namespace
}  // namespace pna
