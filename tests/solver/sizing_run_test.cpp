// Whole runs with a sizing pass: the sizing step on a small tree with given
// node flows, the sizing data that end the run, and the example project.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

using test::run_data;
using test::run_file;

// Water supply, node flows given, no pipe types, sizes 50/100/150 mm, sizing
// with min_diam 0 (no snapping), provisional 100 mm at 5 per mille. Node 1
// feeds node 2 through a given 150 mm pipe; from node 2 two pipes to size run
// to the ends 3 (2 L/s) and 4 (1.5 L/s).
const char* kSmallTree =
    "control record 1\n*\n1,0,3,1,0,50,0,0,3,0,0,0,1\n"
    "control record 2\n*\n0.001,50,45,1,0,0\n"
    "names\n*\nTREE,NORMAL\n"
    "unit prices\n*\n50,10000\n100,20000\n150,30000\n"
    "band minima\n*\n0,76,126\n"
    "band maxima\n*\n76,126,9999\n"
    "provisional diameter\n*\n100\n"
    "provisional gradient\n*\n5\n"
    "network\n*\n"
    "1,2,,,150,0,0,100,0,0,0,1\n"
    "2,3,4,,1,1,0,80,90,0,1,2\n"
    "3,,,,0,0,0,0,0,0,1,0\n"
    "4,,,,0,0,0,0,0,0,1,0\n"
    "E,,,,0,0,0,0,0,0,0,0\n"
    "loops\n*\n1,2\n\n2,3\n\n2,4\nE\n"
    "node flows\n*\n1,20,0\n2,12,0\n3,11,2\n4,10,1.5\n";

std::string with(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SizingRun, SizesFromTheProvisionalBalancing) {
    auto r = run_data(kSmallTree);
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    // Hazen-Williams at the provisional 100 mm, C 110, Q 2 L/s:
    //   J = 10.666 * 110^-1.85 * 0.1^-4.87 * 0.002^1.85
    //     = 10.666 / 5978.3 * 74131 * 1.01603e-5 = 1.34379e-3
    //   D = 100 * (1.34379 / 5)^0.205 = 100 * e^(0.205 * -1.31394) = 76.39 mm
    // and for 1.5 L/s J = 1.34379e-3 * 0.75^1.85 = 1.34379e-3 * 0.587305
    //   = 0.789213e-3, D = 100 * (0.789213 / 5)^0.205
    //   = 100 * e^(0.205 * -1.84613) = 68.49 mm.
    // The study in the report shows them whole: 76 and 68; the given pipe 150.
    const auto row = std::find_if(r.report.begin(), r.report.end(), [](const std::string& l) {
        return l.rfind("       1      2", 0) == 0;
    });
    ASSERT_NE(row, r.report.end());
    EXPECT_EQ(row->substr(0, 25), "       1      2       150");
    EXPECT_EQ((row + 1)->substr(0, 25), "       2      3        76");
    EXPECT_EQ((row + 2)->substr(0, 25), "       2      4        68");
    // Unsnapped, the sized diameters match no row of the price table: the
    // statement leaves them out, and the progress list names them.
    const std::regex unpriced(
        "      区間    [23]  2     - [34]      口径   (76\\.4|68\\.5) mm  管種 なし");
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                            [&](const std::string& l) { return std::regex_match(l, unpriced); }),
              4);  // two sections, in the sizing pass and in the final pass
}

TEST(SizingRun, SizingDataThatCannotBeComputedEndTheRun) {
    struct Case {
        const char* what;
        std::string data;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"section to size of length 0", with(kSmallTree, "2,3,4,,1,1,0,80,", "2,3,4,,1,1,0,0,"),
         "管網 2 の区間 1 (2 - 3) は管路長が 0"},
        {"provisional gradient 0", with(kSmallTree, "gradient\n*\n5\n", "gradient\n*\n0\n"),
         "ケース 1 (NORMAL) の仮動水勾配が 0 のため"},
        {"provisional diameter 0", with(kSmallTree, "diameter\n*\n100\n", "diameter\n*\n0\n"),
         "ケース 1 (NORMAL) の仮口径が 0 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run_data(c.data);
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        EXPECT_NE(r.diagnostic.find(c.diagnostic), std::string::npos) << r.diagnostic;
        EXPECT_EQ(r.dialogs.back().message, "エラーが起こったため水理計算を終了します。");
        for (const auto& line : r.report) {
            EXPECT_EQ(line.find("nan"), std::string::npos);
            EXPECT_EQ(line.find("inf"), std::string::npos);
        }
    }
}

TEST(SizingRun, ExampleProject) {
    auto r = run_file(test::example_data("sizing"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    auto count = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::count(lines.begin(), lines.end(), text);
    };
    // The study of both cases of the sizing pass, on the list and in the report;
    // the print-start line once, after case 1.
    EXPECT_EQ(count(r.lines, "       --------------火災時1---------------"), 1);
    EXPECT_EQ(count(r.lines, "       --------------平常時---------------"), 1);
    EXPECT_EQ(count(r.lines, "            印刷開始時間  =  12:34:56"), 1);
    const std::string study_title =
        "                                      ********** 口　径　検　討　用 ********** 事業名 : "
        "若葉台配水区";
    EXPECT_EQ(count(r.report, study_title), 2);
    // No section is left unpriced, and the cost of the sizing pass on the list
    // equals the cost of the final pass in the report.
    EXPECT_EQ(count(r.lines, "   ** 単価表に無い管路 (概算工事費に含まれません) **"), 0);
    const auto total = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
        return l.rfind("            工事費（概算金額）", 0) == 0;
    });
    ASSERT_NE(total, r.lines.end());
    const std::string amount = total->substr(total->size() - 14);
    EXPECT_EQ(count(r.report, "              工事費（概算金額）　\\ " + amount), 1);
    // Section 13-15 sizes to 75 mm in the fire case and 150 mm in the normal
    // case: the final pass computes it at 150 mm from its first case on.
    const std::regex sized_13_15(" +13 +15 +([0-9]+) .*");
    std::vector<std::string> diameters;
    for (const auto& line : r.report) {
        std::smatch m;
        if (std::regex_match(line, m, sized_13_15)) diameters.push_back(m[1].str());
    }
    ASSERT_GE(diameters.size(), 4u);
    EXPECT_EQ(diameters.front(), "75");  // the study of the fire case
    for (size_t i = 1; i < diameters.size(); ++i) EXPECT_EQ(diameters[i], "150") << i;
}

}  // namespace
}  // namespace pna
