// The approximate construction cost: quantities, total and the two layouts of
// the statement, with and without pipe types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/construction_cost.h"
#include "io/report_file.h"
#include "model/run.h"
#include "reports/cost_statement.h"
#include "support/files.h"
#include "support/report_recorder.h"
#include "support/scripted_console.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::ScriptedConsole;

std::string sp(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

// Sizes 75, 100 and 150 mm. With types: type 0 (none), DCIP and VP; VP of
// 75 mm costs 0. Sections:
//   1, 2  DCIP 150 mm, 12.9 m each     -> 12 + 12 = 24 m (cut section by section)
//   3     no type, 100 mm, 30.5 m      -> 30 m under type 0
//   4     VP 75 mm, 40 m, price 0      -> a row of amount 0
//   5     VP 100 mm, 50 m, in loops 1 and 2 -> counted once
//   6     VP 123.4 mm (not a nominal size)  -> not priced
//   7     type XX (not in the list), 100 mm, 20 m -> not priced with types
struct CostRun : test::ReportFileRun {
    CostRun(bool typed, int final_pass) {
        Tables& d = run.tables;
        d.final_pass = final_pass;
        d.case_no = 1;
        d.control.project_name = "東地区";
        d.control.pipe_type_count = typed ? 2 : 0;
        d.catalogue.pipe_type_name.dim(d.control.pipe_type_count);
        test::fill_size_table(
            d, {{75, 4000, 8000, 0}, {100, 5000, 10000, 6000}, {150, 7000, 15000, 9000}});
        if (typed) {
            d.catalogue.pipe_type_name(1) = "DCIP";
            d.catalogue.pipe_type_name(2) = "VP";
        }
        test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 150, 12.9f, "DCIP"},
                                     {1, 2, 2, "B", "C", 150, 12.9f, "DCIP"},
                                     {1, 3, 3, "C", "D", 100, 30.5f, ""},
                                     {1, 4, 5, "D", "A", 100, 50, "VP"},
                                     {2, 1, 5, "A", "D", 100, 50, "VP"},
                                     {2, 2, 4, "D", "E", 75, 40, "VP"},
                                     {2, 3, 6, "F", "G", 123.4f, 10, "VP"},
                                     {2, 4, 7, "H", "I", 100, 20, "XX"}});
        compute_construction_cost(run);
        write_cost_statement(run);
        run.out.report_close();
    }
};

TEST(ConstructionCost, QuantitiesAndTotal) {
    {
        SCOPED_TRACE("with pipe types");
        CostRun c(true, 1);
        const Tables& d = c.run.tables;
        EXPECT_FLOAT_EQ(d.cost.cost_length(1, 3), 24);  // 12.9 m twice: 12 + 12, not 25
        EXPECT_FLOAT_EQ(d.cost.cost_length(0, 2), 30);  // no type: type 0
        EXPECT_FLOAT_EQ(d.cost.cost_length(2, 1), 40);
        EXPECT_FLOAT_EQ(d.cost.cost_length(2, 2), 50);  // shared section once
        EXPECT_FLOAT_EQ(d.cost.cost_price(1, 3), 15000);
        // 24 * 15000 + 30 * 5000 + 40 * 0 + 50 * 6000 = 360000 + 150000 + 300000
        EXPECT_DOUBLE_EQ(d.cost.cost_total, 810000);
    }
    {
        SCOPED_TRACE("a diameter that does not return exactly from metres is still priced");
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        // 0.127f * 1000 = 127.00001 as a 32-bit float
        test::fill_size_table(d, {{127, 1000}});
        test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 127, 10}});
        compute_construction_cost(run);
        EXPECT_FLOAT_EQ(d.cost.cost_length_untyped(1, 0), 10);
        EXPECT_DOUBLE_EQ(d.cost.cost_total, 10000);
    }
    {
        SCOPED_TRACE("without pipe types: names are not compared");
        CostRun c(false, 1);
        const Tables& d = c.run.tables;
        EXPECT_FLOAT_EQ(d.cost.cost_length_untyped(1, 0), 40);
        EXPECT_FLOAT_EQ(d.cost.cost_length_untyped(2, 0), 100);  // 30 + 50 + 20 (type XX)
        EXPECT_FLOAT_EQ(d.cost.cost_length_untyped(3, 0), 24);
        // 40 * 4000 + 100 * 5000 + 24 * 7000 = 160000 + 500000 + 168000
        EXPECT_DOUBLE_EQ(d.cost.cost_total, 828000);
    }
}

TEST(ConstructionCost, UnpricedSectionsAreListed) {
    CostRun c(true, 1);
    const auto& lines = c.console.lines;
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "   ** 単価表に無い管路 (概算工事費に含まれません) **");
    EXPECT_EQ(lines[2], "      区間    6  F     - G      口径  123.4 mm  管種 VP");
    EXPECT_EQ(lines[3], "      区間    7  H     - I      口径  100.0 mm  管種 XX");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "<?>");  // the statement went to the report
}

TEST(ConstructionCost, ReportStatementWithTypes) {
    CostRun c(true, 1);
    const auto r = c.report();
    const std::string rule = sp(28) + std::string(52, '*');
    const std::vector<std::string> expected = {
        "",
        "",
        "",
        "",
        "",
        "                                      ********* 概　算　工　事　費 **********    事業名  "
        ":  東地区",
        "",
        "",
        "              工事費（概算金額）　\\ " + sp(7) + "810,000",
        "",
        "              ( 工 事 明 細 )  ",
        "",
        "                       　 　 　管種    　呼び径   管路長      単価        金額 ",
        rule,
        "                                          (mm) 　   (m)      (円/m)        (円)    ",
        rule,
        "",
        sp(43) + "100        30     5,000      150,000",  // type 0: six blanks for the name
        sp(32) + "DCIP       150        24    15,000      360,000",
        sp(32) + "VP          75        40         0            0",
        sp(32) + "VP         100        50     6,000      300,000",
    };
    EXPECT_EQ(r, expected);
    EXPECT_EQ(c.console.lines.back(), "<?>");
}

TEST(ConstructionCost, ProgressStatementWithTypes) {
    CostRun c(true, 0);
    EXPECT_TRUE(c.report().empty());
    const auto& lines = c.console.lines;
    ASSERT_EQ(lines.size(), 5u + 19u);  // the unpriced list, then the statement
    const std::string rule = sp(17) + std::string(53, '*');
    const std::vector<std::string> expected = {
        "                         ********* 概　算　工　事　費 **********    事業名  :  東地区",
        "",
        "",
        "            工事費（概算金額）　\\ " + sp(7) + "810,000",
        "",
        "             ( 工 事 明 細　)",
        "",
        "　              　　管種     呼び径   　管路長  　  単価     　  金額 ",
        rule,
        "                            　(mm) 　     (m)    (円/m)         (円)    ",
        rule,
        "",
        sp(31) + "100        30     5,000       150,000",
        sp(20) + "DCIP       150        24    15,000       360,000",
        sp(20) + "VP          75        40         0             0",
        sp(20) + "VP         100        50     6,000       300,000",
        "",
        "",
        "<?>",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), expected);
}

TEST(ConstructionCost, StatementsWithoutTypes) {
    {
        SCOPED_TRACE("report: rows begin with 41 blanks");
        CostRun c(false, 1);
        const auto r = c.report();
        ASSERT_EQ(r.size(), 20u);
        EXPECT_EQ(r[8], "              工事費（概算金額）　\\ " + sp(7) + "828,000");
        EXPECT_EQ(r[17], sp(44) + "75        40     4,000      160,000");
        EXPECT_EQ(r[18], sp(43) + "100       100     5,000      500,000");
        EXPECT_EQ(r[19], sp(43) + "150        24     7,000      168,000");
    }
    {
        SCOPED_TRACE("progress list: rows begin with 29 blanks");
        CostRun c(false, 0);
        const auto& lines = c.console.lines;
        // Only section 6 is unpriced: blank, heading, one section, blank.
        ASSERT_EQ(lines.size(), 4u + 18u);
        EXPECT_EQ(lines[2], "      区間    6  F     - G      口径  123.4 mm  管種 VP");
        EXPECT_EQ(lines[4 + 12], sp(32) + "75        40     4,000      160,000");
        EXPECT_EQ(lines[4 + 14], sp(31) + "150        24     7,000      168,000");
        EXPECT_EQ(lines.back(), "<?>");
    }
}

// Mains of kilometres at tens of thousands of yen a metre: amounts of billions
// of yen are printed whole, wider than their masks, and the total is their exact
// sum (a 32-bit total of 1,313,662,371 would hold 1,313,662,336: floats are 128
// apart there).
TEST(ConstructionCost, BillionsOfYenAddUpToTheTotal) {
    test::ReportFileRun f;
    pna::Run& run = f.run;
    Tables& d = run.tables;
    d.final_pass = 1;
    d.case_no = 1;
    d.control.project_name = "東地区";
    test::fill_size_table(d, {{350, 56003}, {400, 62001}});
    test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 350, 23457}, {1, 2, 2, "B", "A", 400, 19999}});
    compute_construction_cost(run);
    write_cost_statement(run);
    run.out.report_close();
    // 23,457 x 56,003 = 1,313,592,000 + 70,371 = 1,313,662,371
    // 19,999 x 62,001 = 1,239,938,000 + 19,999 = 1,239,957,999
    // total                                     = 2,553,620,370
    EXPECT_EQ(d.cost.cost_total, 2553620370.0);
    const auto r = f.report();
    ASSERT_EQ(r.size(), 19u);
    EXPECT_EQ(r[8], "              工事費（概算金額）　\\  2,553,620,370");
    // "##,###,##0" is ten columns: the amounts of thirteen push nothing but the
    // end of their own line.
    EXPECT_EQ(r[17], sp(43) + "350    23,457    56,003   1,313,662,371");
    EXPECT_EQ(r[18], sp(43) + "400    19,999    62,001   1,239,957,999");
}

}  // namespace
}  // namespace pna
