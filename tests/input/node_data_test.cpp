// Node sections out of the order of the network records.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/project.h"
#include "support/runner.h"
#include "support/shaped_file.h"

namespace pna {
namespace {

// Node data are placed by position: a node list in another order renames the
// nodes. The file still reads, and each differing name is reported with the
// name of the network record, even with the input check off.
TEST(NodeData, NamesDifferingFromTheNetworkRecordsAreReported) {
    for (int kind : {1, 2}) {
        auto sections = test::shaped_file_sections({.kind = kind, .flow = 2, .misc = 1});
        for (auto& s : sections)
            if (s.name == "節点流量") std::swap(s.body[1], s.body[2]);
        auto k = test::run_keeping(test::join_sections(sections));
        ASSERT_EQ(k.end.reason, RunEnd::Reason::Normal) << k.end.diagnostic;
        const auto& lines = k.console->lines;
        const std::string w2 = "   警告   2 番目の節点名 3 が管網データの節点名 2 と異なります";
        const std::string w3 = "   警告   3 番目の節点名 2 が管網データの節点名 3 と異なります";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), w2), 1) << kind;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), w3), 1) << kind;
        // The miscellaneous supply section names the nodes in record order
        // again, which restores the names without a further warning.
        EXPECT_EQ(k.run->tables.loops.node_name(2), "2");
        EXPECT_FLOAT_EQ(k.run->tables.network.node_gh(2),
                        21.5f);  // the data of the line read second
    }
}

}  // namespace
}  // namespace pna

namespace pna {
namespace {

// The node flow echo: one column per case, headed by the case names of the kind.
TEST(NodeData, NodeFlowEchoHeadsEveryCase) {
    struct Case {
        int kind;
        const char* heading;
    } cases[] = {
        {1, "    節点      ＧＨ  平常時    火1    火2"},
        {2, "    節点     ＧＨ  普通期    1日    2日"},
    };
    for (const auto& c : cases) {
        int cases_written =
            c.kind == 1 ? 3 : 2;  // the agricultural reader adds the ordinary period
        auto r = test::read_data(test::join_sections(test::shaped_file_sections(
            {.kind = c.kind, .flow = 1, .check = 1, .cases = cases_written})));
        ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
        auto h = std::find(r.lines.begin(), r.lines.end(), c.heading);
        ASSERT_NE(h, r.lines.end()) << c.kind;
        ASSERT_GE(r.lines.end() - h, 7);
        EXPECT_EQ(h[1], "     1       30.00   0.00   0.00   0.00");
        EXPECT_EQ(h[3], "     3       21.50   1.00   1.00   0.90");
        EXPECT_EQ(h[4], "");
        EXPECT_EQ(h[5], "");
        EXPECT_EQ(h[6], "<?>");
    }
}

}  // namespace
}  // namespace pna
