// A whole run on a small data file: a closed loop from the reservoir and a
// route with a reducing valve, two cases, every hydraulic report table.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

std::vector<std::string> lines_with(const std::vector<std::string>& lines,
                                    const std::string& text) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

TEST(HydraulicRun, ReducingValveOnARouteThroughEveryTable) {
    auto r = test::run_file(test::fixture_file("route_with_valve.dat"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    const auto& rep = r.report;
    for (const auto& l : rep) {
        EXPECT_EQ(l.find("nan"), std::string::npos) << l;
        EXPECT_EQ(l.find("inf"), std::string::npos) << l;
    }
    EXPECT_EQ(lines_with(rep, "［節 点 デ - タ］").size(), 2u);
    EXPECT_EQ(lines_with(rep, "［管 路 デ - タ］").size(), 2u);
    EXPECT_EQ(lines_with(rep, "管網 = NO2").size(), 2u);
    // The fire case (case 2) is reported first.
    auto first_fire = std::find_if(rep.begin(), rep.end(), [](const std::string& l) {
        return l.find("火1") != std::string::npos;
    });
    auto first_normal = std::find_if(rep.begin(), rep.end(), [](const std::string& l) {
        return l.find("平常時") != std::string::npos;
    });
    EXPECT_LT(first_fire, first_normal);

    // Node table rows of the valve node 6 (ground height 9) and of node 7
    // below it (ground height 5): grade 40 at the valve, static level 40
    // below it, so static heads 31 and 35 in both cases.
    const auto row6 = lines_with(rep, std::string(9, ' ') + "6" + std::string(10, ' '));
    ASSERT_EQ(row6.size(), 2u);
    for (const auto& l : row6)
        EXPECT_EQ(l,
                  std::string(9, ' ') + "6          40.000       9.000      31.000       31.000");
    const auto row7 = lines_with(rep, std::string(9, ' ') + "7" + std::string(10, ' '));
    ASSERT_EQ(row7.size(), 2u);
    for (const auto& l : row7) EXPECT_NE(l.find("       5.000"), std::string::npos) << l;
    for (const auto& l : row7) EXPECT_EQ(l.substr(l.size() - 10), "    35.000") << l;

    // The listing's device line, and the source's grade (LWL 55) closing loop 1.
    const auto valve = lines_with(rep, "減圧弁 = -");
    EXPECT_EQ(valve.size(), 2u);
    const auto closing = lines_with(rep, "   55.000     20.000    40.000    35.000");
    EXPECT_EQ(closing.size(), 4u);  // start and end of loop 1, in both cases
}

}  // namespace
}  // namespace pna
