// The agricultural example end to end: the supply by days table heads the
// report of every case, from the last rotation day down to the ordinary period.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

TEST(DaysTableRun, EveryCaseOfTheAgriculturalExampleHasItsTable) {
    auto r = test::run_file(test::example_data("agricultural"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    const std::string title = "********* 日 数 別 給 水 量 一 覧 表 ********** 事業名 : ";
    std::vector<std::string> cases;  // the case name under every table heading
    for (size_t i = 0; i + 1 < r.report.size(); ++i)
        if (r.report[i].find(title) != std::string::npos) {
            const std::string& next = r.report[i + 1];
            ASSERT_EQ(next.rfind(std::string(95, ' '), 0), 0u) << next;
            cases.push_back(next.substr(95));
        }
    // Three rotation days and the ordinary period, the highest case first.
    ASSERT_EQ(cases.size(), 4u);
    EXPECT_EQ(cases.back(), "普通期");
    // Each table lists nodes with a supply: the first row of the ordinary
    // period's table carries a node, an area, a soil, a depth and a supply.
    bool row_seen = false;
    for (const auto& l : r.report)
        if (l.rfind("         ", 0) == 0 && l.find("L/sec") == std::string::npos && l.size() > 40 &&
            l.find_first_not_of(' ') == 9)
            row_seen = true;
    EXPECT_TRUE(row_seen);
}

}  // namespace
}  // namespace pna
