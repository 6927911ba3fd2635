// What a beginner's data file gets wrong, run whole on the command line: the
// run either refuses the file with the cause and its line, or warns (standard
// error) and goes on; `pna --check` reports the same place in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/four_node_file.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna::test {
namespace {

// The four-node file of test support; line numbers below refer to it.
std::string edited(const std::map<int, std::string>& repl) {
    return edited_four_node_file(repl);
}

struct Beginner {
    const char* what;
    std::map<int, std::string> repl;
    int status;         // exit status of the run
    const char* says;   // part of standard error, with the place
    const char* check;  // part of `pna --check`'s report
};

// A demand far beyond what a pipe carries: the run ends naming the loop
// section whose loss cannot be held and its flow, and the node whose given
// flow is the largest, never with a nameless "cannot compute" at the printing.
TEST(BeginnerMistakes, AnImpossibleDemandIsNamedWhereItsLossCannotBeHeld) {
    TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << edited({{28, "2,12,3e38"}});
    const CliOutcome run = run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("管網 1 の区間"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("の損失水頭が計算できません (流量 "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("計算できない数値"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("最も大きな節点流量は節点 2 (2 番目) の 3E+38 L/s です"),
              std::string::npos)
        << run.err;
}

TEST(BeginnerMistakes, RunAndCheckNameTheCauseAndItsLine) {
    const std::vector<Beginner> cases = {
        {"length written with its unit",
         {{17, "2,4,,,100,0,0,80m,0,0,1,1"}},
         0,
         "17 行目 (管網データ): 8 番目の項目 \"80m\" は数値ではないため 0 と読みます",
         "17: 管網データ: 8 番目の項目 \"80m\""},
        {"full-width digits",
         {{18, "3,4,,,１００,0,0,90,0,0,1,1"}},
         1,  // the pipe has no diameter then
         "全角数字は読めません",
         "18: 管網データ: 5 番目の項目 \"１００\""},
        {"a node flow line after the last section",
         {{0, "5,9,1"}},
         0,
         "31 行目 (最後のセクションの後): 値 \"5\" から後は",
         "31: 最後のセクションの後に"},
        {"no case", {{6, "0.001,50,45,0,0,0"}}, 1, "6 行目 (制御レコード2): 計算ケースの数", "6: "},
        {"closure accuracy 0",
         {{6, "0,50,45,1,0,0"}},
         1,
         "6 行目 (制御レコード2): 計算精度",
         "6: 制御レコード2: 計算精度"},
        {"project kind 3",
         {{3, "3,0,2,1,1,0,0,0,1,0,1,0,1"}},
         1,
         "業種は 1 (水道) か 2 (農水)",
         "3: "},
        {"a node named E",
         {{17, "2,E,,,100,0,0,80,0,0,1,1"}},
         1,
         "17 行目 (管網データ): 節点 2 (2 番目) の後続点が E です",
         "17: "},
        {"a negative diameter",
         {{17, "2,4,,,-100,0,0,80,0,0,1,1"}},
         1,
         "17 行目 (管網データ): 節点 2 (2 番目) の後続点 1 への管路の口径が負の値です: -100",
         "17: "},
        {"a negative length",
         {{17, "2,4,,,100,0,0,-80,0,0,1,1"}},
         1,
         "17 行目 (管網データ): 節点 2 (2 番目) の後続点 1 への管路の距離が負の値です: -80",
         "17: "},
        {"a length written NaN",
         {{17, "2,4,,,100,0,0,NaN,0,0,1,1"}},
         1,
         "17 行目 (管網データ): 8 番目の項目 \"NaN\" は有限の数値ではありません",
         "17: "},
        {"a record with a field missing",
         {{17, "2,4,,,100,0,0,80,0,0,1"}},
         1,
         "原因と思われる箇所: データファイル PNA.DAT の 17 行目: 管網データ の 1 件は 12 項目",
         "17: 管網データ の 1 件は 12 項目"},
        {"fields separated by a tab",
         {{17, "2,4,,,100,0,0,80,0,0,1\t1"}},
         1,
         "項目は半角の , で区切ります",
         "項目は半角の , で区切ります"},
        {"HWL below LWL",
         {{6, "0.001,45,50,1,0,0"}},
         0,
         "6 行目: 高水位 45 m が低水位 50 m より低くなっています",
         "6: 高水位 45 m"},
        {"a closed loop not written back to its first node",
         {{23, "1,2,4,3"}},
         0,
         "23 行目: 開路 1 の終点 3 と始点 1 は管路でつながっています",
         "23: 開路 1 の終点 3"},
        {"a leaving count that is not whole",
         {{16, "1,2,3,,150,100,0,100,120,0,0,1.5"}},
         1,  // pipe 1-3 is not used, and loop section 3-1 has no pipe
         "16 行目: 節点 1 (1 番目) の出 1.5 は整数ではありません。計算では 1 と読みます",
         "16: 節点 1 (1 番目) の出 1.5"},
        {"a price count larger than its rows",
         {{3, "1,0,3,1,1,0,0,0,1,0,1,0,1"}},
         1,
         "原因と思われる箇所: データファイル PNA.DAT の 14 行目: 単価表 の値が足りません",
         "14: 単価表 の値が足りません。14 行目の \"network\" "
         "からの次のセクションの見出しが、単価表 の値として読まれます。口径数"},
        {"the same, where the short rows take the next header's text but not its *",
         {{3, "1,0,3,1,1,0,0,0,1,0,1,0,1"}, {14, "network,records"}},
         0,  // the network is read right; the price table has a row of 0
         "14 行目: 単価表 の値が足りません。",
         "14: 単価表 の値が足りません。14 行目の \"network\" "
         "からの次のセクションの見出しが、単価表 の値として読まれます。口径数"},
        {"a 5 mm pipe",
         {{17, "2,4,,,5,0,0,80,0,0,1,1"}},
         -2,  // any end: the warning comes before the calculation
         "17 行目: 管路 2-4 の口径 5 mm は 13 mm より小さく",
         "17: 管路 2-4 の口径 5 mm"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::ofstream(dir / "PNA.DAT", std::ios::binary) << edited(c.repl);
        const CliOutcome run = run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
        if (c.status != -2) {
            EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        }
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
        const CliOutcome check = run_cli_in(dir.path(), {"--check", "PNA.DAT"});
        EXPECT_EQ(check.status, 1) << c.what;
        EXPECT_NE(check.out.find(c.check), std::string::npos) << c.what << "\n" << check.out;
    }
}

TEST(BeginnerMistakes, CleanFileRunsWithoutWarning) {
    TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << edited({});
    const CliOutcome run = run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.find("警告"), std::string::npos) << run.err;
}

// A value the run replaced is never silent in the report: the report ends with
// a warnings block naming place and cause, each warning once; --strict makes
// such a run end with status 3, a clean one with 0.
TEST(BeginnerMistakes, AReplacedValueIsInTheReportAndStrictSaysSo) {
    TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << edited({{17, "2,4,,,100,0,0,80m,0,0,1,1"}});
    const CliOutcome run = run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines =
        test::report_lines(test::read_bytes(dir / "出力結果.txt"));
    const std::string warning =
        "    データファイル PNA.DAT の 17 行目 (管網データ): 8 番目の項目 \"80m\" "
        "は数値ではないため 0 "
        "と読みます";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("＊＊＊ 警告 ＊＊＊") != std::string::npos;
    });
    ASSERT_NE(title, lines.end());
    EXPECT_LT(title - lines.begin(),
              std::find(lines.begin(), lines.end(), warning) - lines.begin());

    EXPECT_EQ(run_cli_in(dir.path(), {"--yes", "--strict", "PNA.DAT"}).status, 3);
    std::ofstream(dir / "PNA.DAT", std::ios::binary | std::ios::trunc) << edited({});
    EXPECT_EQ(run_cli_in(dir.path(), {"--yes", "--strict", "PNA.DAT"}).status, 0);
    for (const std::string& l : test::report_lines(test::read_bytes(dir / "出力結果.txt")))
        EXPECT_EQ(l.find("＊＊＊ 警告"), std::string::npos) << l;
}

// The lines of a text that begin with "警告: ", without it.
std::vector<std::string> warnings_in(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("警告: ", 0) == 0) out.push_back(line.substr(std::string("警告: ").size()));
        at = end + 1;
    }
    return out;
}

// Every warning a run gives is said once, in its words and with its place, on
// the progress list (standard output) and on standard error alike: what the
// input channel reads on past, a value after the last section, what the file
// check finds, and what the calculation does in its own way (a secondary
// source's demand, a device in a closed loop).
TEST(RunWarnings, EachIsSaidOnceWithItsPlace) {
    std::string valve_in_loop = read_bytes(fixture_file("route_with_valve.dat"));
    valve_in_loop.replace(valve_in_loop.rfind("6,-40"), 5, "4,-40");
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"a length with its unit, values after the last section, a quote left open there",
         edited({{17, "2,4,,,100,0,0,80m,0,0,1,1"}, {0, "5,9,1\r\n\"6,9"}}),
         {"データファイル PNA.DAT の 17 行目 (管網データ): 8 番目の項目 \"80m\" "
          "は数値ではないため 0 と読みます",
          "データファイル PNA.DAT の 31 行目 (最後のセクションの後): 値 \"5\" から後は、"
          "どのセクションにも読まれません。計算に入りません",
          "データファイル PNA.DAT の 17 行目: 管路 2-4 の距離が 0 です。損失水頭が 0 になります"}},
        {"diameters missing from the unit prices, a valve in a closed loop",
         valve_in_loop,
         {"データファイル PNA.DAT の 17 行目: 管路 2-4 の口径 100 mm は単価表にありません。"
          "工事費に入りません",
          "データファイル PNA.DAT の 18 行目: 管路 3-4 の口径 100 mm は単価表にありません。"
          "工事費に入りません",
          "データファイル PNA.DAT の 18 行目: 管路 3-5 の口径 100 mm は単価表にありません。"
          "工事費に入りません"}},
        {"a secondary source with a demand of its own",
         read_bytes(example_data("agricultural")),
         {"副水源の節点 J17 の需要 (面積 11000 m2) は副水源の流入に置き換わり、流量には入りません "
          "(日別給水量表には載ります)"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir / "PNA.DAT", std::ios::binary) << c.data;
        const CliOutcome run = run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
        EXPECT_EQ(warnings_in(run.out), c.says) << c.what << "\n" << run.out;
        EXPECT_EQ(warnings_in(run.err), c.says) << c.what << "\n" << run.err;
    }
}

}  // namespace
}  // namespace pna::test
