// The loop list: loops and routes cut into sections, and the check of every
// section against the pipes of the network records.
#include "input/loop_list.h"

#include <gtest/gtest.h>

#include "input/reading_order.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

// Records: 1 -> 2, 3; 2 -> 4; 3 -> 4, (empty), 5 with a leaving count of 2, so
// its third slot is not a pipe; 4 and 5 end the network.
struct EntryCheck {
    test::ScriptedConsole console;
    Run run{console};

    explicit EntryCheck(int check_flag) {
        Tables& d = run.tables;
        d.control.check_flag = check_flag;
        d.control.case_count = 1;
        dimension_tables(run);
        const char* rec[][4] = {{"1", "2", "3", ""},
                                {"2", "4", "", ""},
                                {"3", "4", "", "5"},
                                {"4", "", "", ""},
                                {"5", "", "", ""}};
        const float outs[] = {2, 1, 2, 0, 0};
        for (int i = 1; i <= 5; ++i) {
            d.network.link_node(i) = rec[i - 1][0];
            for (int j = 1; j <= 3; ++j) d.network.link_succ(i, j) = rec[i - 1][j];
            d.network.link_out_count(i) = outs[i - 1];
        }
        d.network.node_count = 5;
    }
    void read(const std::string& loops) {
        run.in.open_text("loop list\n*\n" + loops);
        read_loop_list(run);
    }
};

TEST(LoopList, ClosedLoopWrittenAgainstTheRecordsIsSupported) {
    EntryCheck t(1);
    t.read("1,2,4,3,1\nE\n");
    const Tables& d = t.run.tables;
    EXPECT_EQ(d.loops.loop_count, 1);
    EXPECT_EQ(d.loops.max_loop_secs, 4.0f);
    EXPECT_EQ(d.loops.loop_list_len, 6.0f);
    EXPECT_EQ(d.loops.loop_from(1, 3), "4");  // 4-3: record 3 names 4, the loop runs it backwards
    EXPECT_EQ(d.loops.loop_to(1, 3), "3");
    EXPECT_EQ(d.loops.open_route(1), 0.0f);
    EXPECT_EQ(d.loops.node_name(5), "5");
    EXPECT_EQ(t.console.lines,
              (std::vector<std::string>{"   節点の記入は正常でした ", "", "", "<?>"}));
}

TEST(LoopList, LoopsSeparatedByAnEmptyLineEachStartAtTheirOwnNode) {
    EntryCheck t(0);
    t.read("1,2,4\n\n1,3,4,2\nE\n");
    const Tables& d = t.run.tables;
    ASSERT_EQ(d.loops.loop_count, 2);
    EXPECT_EQ(d.loops.loop_sec_count(1), 2.0f);
    EXPECT_EQ(d.loops.loop_sec_count(2), 3.0f);
    EXPECT_EQ(d.loops.loop_id(2), 2.0f);
    EXPECT_EQ(d.loops.max_loop_secs, 3.0f);
    EXPECT_EQ(d.loops.loop_from(2, 1), "1");
    EXPECT_EQ(d.loops.loop_to(2, 3), "2");
    EXPECT_EQ(d.loops.loop_to(1, 3), "");  // loop 1 has two sections only
    EXPECT_EQ(d.loops.open_route(1), 1.0f);
    EXPECT_EQ(d.loops.open_route(2), 1.0f);
    EXPECT_TRUE(t.console.lines.empty());
}

TEST(LoopList, PipeBeyondTheLeavingCountIsMissing) {
    EntryCheck t(1);
    t.read("1,3,5\nE\n");
    EXPECT_EQ(t.console.lines,
              (std::vector<std::string>{"      3       -     5       の接続管路は有りません",
                                        "   接続管路の無い区間が 1 件あります ", "", "", "<?>"}));
}

// 25 unsupported sections: a question after the 20th whatever the input
// check; with the check at 1 also a line for each and the closing line.
TEST(LoopList, EveryTwentiethMissingSectionAsksToContinue) {
    std::string route;
    for (int i = 1; i <= 26; ++i) route += (i > 1 ? ",Z" : "Z") + std::to_string(i);
    for (int check : {0, 1, 2}) {
        EntryCheck t(check);
        t.read(route + "\nE\n");
        const auto& lines = t.console.lines;
        SCOPED_TRACE(check);
        if (check != 1) {
            EXPECT_EQ(lines, std::vector<std::string>{"<?>"});
            continue;
        }
        ASSERT_EQ(lines.size(), 25u + 1 + 4);
        EXPECT_EQ(lines[0], "      Z1      -     Z2      の接続管路は有りません");
        EXPECT_EQ(lines[20], "<?>");
        EXPECT_EQ(lines[25], "      Z25     -     Z26     の接続管路は有りません");
        // The closing line counts them instead of saying all was well.
        EXPECT_EQ(lines[26], "   接続管路の無い区間が 25 件あります ");
        EXPECT_EQ(lines[29], "<?>");
        EXPECT_EQ(t.run.tables.report.missing_rows, 5.0f);
    }
}

TEST(LoopList, MalformedListsEndWithADiagnostic) {
    struct Case {
        std::string list;
        const char* message;
    } cases[] = {
        {"1,2,4\n\n\n2,4\nE\n", "管網 2 に節点がありません"},
        {"1,2,4\n\nE\n", "管網 2 に節点がありません"},
        {std::string(1000 * 2, ',') + "E\n", "E がありません"},
    };
    for (const auto& c : cases) {
        EntryCheck t(0);
        try {
            t.read(c.list);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pna
