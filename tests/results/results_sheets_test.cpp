// The results sheets' shapes where a table spans the cases.
#include "results/results_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "results/pressure_check.h"

namespace pna {
namespace {

const ResultSheet& sheet_named(const std::vector<ResultSheet>& sheets, const std::string& name) {
    for (const ResultSheet& s : sheets)
        if (s.name == name) return s;
    throw std::runtime_error("no sheet " + name);
}

// The supply statement's sections: population, daily maximum, peak ratio and
// supply once per section, each case's hydrant, miscellaneous and total
// supply beside them in case order; a section that only a later case has
// leaves the earlier cases' cells empty.
TEST(ResultsSheets, SupplyStatementSharesWhatEveryCaseHas) {
    Results r;
    r.project_kind = 1;
    // from, to, population, daily max, ratio, supply, hydrant, misc, total, L/s
    CaseResults& fire = r.case_results(2, "火災時");  // computed first, as a run does
    fire.supply = {{"1", "2", 500, 125, 2.5, 312.5, 144, 0, 456.5, 5.284},
                   {"2", "3", 200, 50, 3, 150, 144, 10, 304, 3.519}};
    CaseResults& normal = r.case_results(1, "平常時");
    normal.supply = {{"1", "2", 500, 125, 2.5, 312.5, 0, 0, 312.5, 3.617}};
    const PressureCheck k = check_pressures(r, default_limits(ProjectKind::WaterSupply));
    const auto sheets = results_sheets(r, k);
    const ResultSheet& s = sheet_named(sheets, "給水量調書");

    std::vector<std::string> heads;
    for (const ResultColumn& c : s.columns) heads.push_back(c.title);
    ASSERT_EQ(heads.size(), 2u + 4u + 2u * 4u);
    EXPECT_EQ(heads[2], "給水人口");
    EXPECT_EQ(heads[6], "消火栓 ケース1");
    EXPECT_EQ(heads[10], "消火栓 ケース2");

    const auto rows = sheet_rows(s);
    ASSERT_EQ(rows.size(), 2u);
    const ResultRow expected12 = {std::string("1"),
                                  std::string("2"),
                                  500.0,
                                  125.0,
                                  2.5,
                                  312.5,
                                  0.0,
                                  0.0,
                                  312.5,
                                  3.617,
                                  144.0,
                                  0.0,
                                  456.5,
                                  5.284};
    EXPECT_EQ(rows[0], expected12);
    // Section 2-3 runs in case 2 only.
    EXPECT_EQ(rows[1][2], ResultCell(200.0));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[1][6]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[1][9]));
    EXPECT_EQ(rows[1][12], ResultCell(304.0));
}

}  // namespace
}  // namespace pna
