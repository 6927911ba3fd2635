// A whole run whose figures are wider than their fields: every figure of the
// supply statement and the cost statement is printed whole, and the figures
// agree with each other (part 2 with part 3, the cost rows with the total).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

size_t lines_with(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The project: a loop of five nodes with full-width names; 25,000 present and
// 3,300 future people at 東町, 350 L a day each, peak ratio 1.5; a factory of
// 12,000 m3/day at Ｎ４; a fire case with 4 hydrants of 1,440 m3/day at 東町
// and 西町; mains of 2,000 to 4,000 m of 350 and 400 mm at 56,000 and 62,000
// yen/m.
TEST(WideFigures, StatementsPrintEveryFigureWholeAndAddUp) {
    auto r = test::run_file(test::fixture_file("wide_figures_japanese_names.dat"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    const auto& rep = r.report;
    // 25,000 + 3,300 = 28,300 people, in both cases.
    EXPECT_EQ(lines_with(rep, "      25,000  3,300   28,300"), 2u);
    // Normal case: 28,300 x 350 L = 9,905 m3/day, x 1.5 = 14,857.5; with the
    // factory 14,857.5 + 12,000 = 26,857.5. Part 3 shows the same supply.
    EXPECT_EQ(lines_with(rep, "14,857.500         0    12,000.00    26,857.500"), 1u);
    EXPECT_EQ(lines_with(rep, "配水池   東町     28,300.00     9,905.00       1.50    14,857.50"),
              1u);
    // Fire case: 2 x 4 x 1,440 = 11,520 m3/day of hydrants at ratio 1.0;
    // 9,905 + 11,520 + 12,000 = 33,425.
    EXPECT_EQ(lines_with(rep, "9,905.000    11,520    12,000.00    33,425.000"), 1u);
    EXPECT_EQ(lines_with(rep, "9,905.00   11,520.00         0.00     21,425.00"), 1u);
    // Cost: 350 mm: 2,350 + 2,000 + 3,500 = 7,850 m x 56,000 = 439,600,000;
    // 400 mm: 3,000 + 4,000 = 7,000 m x 62,000 = 434,000,000; total 873,600,000.
    EXPECT_EQ(lines_with(rep, "工事費（概算金額）　\\    873,600,000"), 1u);
    EXPECT_EQ(lines_with(rep, "350     7,850    56,000   439,600,000"), 1u);
    EXPECT_EQ(lines_with(rep, "400     7,000    62,000   434,000,000"), 1u);
}

}  // namespace
}  // namespace pna
