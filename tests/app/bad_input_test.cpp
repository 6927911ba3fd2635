// Malformed data files, run whole on the command line: every one ends through
// the error exit with a diagnostic naming the cause and the place, exit status
// 1, and the report file holding exactly what was written before the fault.
// Inputs that the program accepts although they are odd run to their usual end
// without a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"
#include "support/shaped_file.h"

namespace pna::test {
namespace {

struct CliOutcome {
    int status = -1;
    std::string stderr_text;
    bool report_exists = false;
    std::string report;  // bytes as written
};

// Runs `pna --yes PNA.DAT` in a fresh folder holding the data file text.
CliOutcome run_cli(const std::string& text) {
    TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << text;
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" PNA_CLI "' --yes PNA.DAT >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    CliOutcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.stderr_text = read_bytes(dir / "err.txt");
    o.report_exists = std::filesystem::exists(dir / "出力結果.txt");
    if (o.report_exists) o.report = read_bytes(dir / "出力結果.txt");
    return o;
}

std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("fixture text not found: " + from);
    return text.replace(at, from.size(), to);
}

// A 3 x 3 grid of given flows with its node and pipe tables, 4 closed loops.
Project small_grid() {
    Project p = grid_project(3, 3);
    p.print_selection = 1;
    return p;
}

// The same network as an agricultural project of one pipe type.
Project agricultural_grid(float c_value) {
    Project p = small_grid();
    p.project_kind = 2;
    p.case_count = 0;  // the ordinary period only
    p.type_names = {"T"};
    p.type_c = {c_value};
    p.type_dmin = {0};
    p.type_dmax = {1000};
    p.prices = {{150, 10000, 9000}, {200, 14000, 13000}};
    return p;
}

// The small grid with its pipe 2-3 to be sized.
Project grid_sizing() {
    Project p = small_grid();
    p.diameter_mode = 0;
    p.records[1].diam[0] = 1;
    p.band_min = {0};
    p.band_max = {1000};
    p.prov_diam = {100};
    p.prov_gradient = {5};
    return p;
}

// A route 1-2-1-2-... of `fields` node names, so the loop list holds that many
// fields before its "E".
Project zigzag_route(int fields) {
    Project p = grid_project(1, 2);
    std::vector<std::string> route;
    for (int i = 0; i < fields; ++i) route.push_back(i % 2 ? "2" : "1");
    p.loops = {route};
    return p;
}

struct BadInput {
    const char* what;
    std::string text;
    std::vector<std::string> diagnostic;  // parts the diagnostic must hold
};

std::vector<BadInput> catalogue() {
    std::vector<BadInput> v;
    // Capacities that end a run.
    v.push_back({"1001 loop-list fields",
                 data_file_text(zigzag_route(1000)),
                 {"1000 項目以内に終わりの E がありません", "(管網リスト)"}});
    v.push_back({"11 agricultural pipe types",
                 join_sections(shaped_file_sections({.kind = 2, .types = 11})),
                 {"type_c", " 行目 (Ｃ値)"}});
    {
        // The largest network (498 pipes) with three more pipes across the
        // chains: 501 sections, one beyond the tables of the diameter study.
        Project p = largest_project();
        for (int c = 0; c < 3; ++c) {
            NetRecord& r = p.records[static_cast<size_t>(20 * 10 + c)];  // row 20, column c
            r.succ[1] = std::to_string(20 * 10 + c + 2);
            r.diam[1] = 150;
            r.length[1] = 90;
            r.out_count = 2;
            p.records[static_cast<size_t>(20 * 10 + c + 1)].in_count += 1;
        }
        v.push_back(
            {"501 sections in the diameter study", data_file_text(p), {"study_from", "501"}});
    }
    {
        Project p = grid_sizing();
        p.records[1].length[0] = 0;
        v.push_back({"a section to size of length 0",
                     data_file_text(p),
                     {"管網 2 の区間 4 (3 - 2) は管路長が 0"}});
        p = grid_sizing();
        p.prov_gradient = {0};
        v.push_back({"a provisional gradient of 0",
                     data_file_text(p),
                     {"の仮動水勾配が 0 のため口径を決定できません"}});
    }
    v.push_back({"21 cases with sizing data",
                 join_sections(shaped_file_sections({.kind = 1, .dmode = 0, .cases = 21})),
                 {"prov_diam", " 行目 (仮口径)"}});
    {
        // Four pipes arrive at X, three slots exist.
        Project p = four_arrivals_project(4, 1);
        p.loops = {{"S", "A", "X", "B", "S"}};
        v.push_back({"four pipes arriving at a node",
                     data_file_text(p),
                     {"節点 X (6 番目) に到着する管路が 4 本あります"}});
    }
    {
        // The pipe 5-6 of the records is given with diameter 0, which means no
        // pipe: loop 2 runs over a section without one.
        Project p = small_grid();
        p.records[4].diam[0] = 0;
        v.push_back({"zero diameter on a loop section",
                     data_file_text(p),
                     {"管網 2 の区間 2 (5 - 6)", "損失水頭を計算できません"}});
    }
    v.push_back({"zero C on a loop section",
                 data_file_text(agricultural_grid(0)),
                 {"管網 1 の区間 1", "C 値 0"}});
    {
        Project p = small_grid();
        p.closure_tol = 0;
        // A closure accuracy of 0 could never be met: refused before any pass.
        v.push_back({"a closure accuracy of 0",
                     data_file_text(p),
                     {"計算精度 (制御レコード2 の 1 項目) は 0 より大きくしてください", "6 行目"}});
    }
    {
        // The loop list runs to the end of the file without its "E".
        std::string text = data_file_text(grid_project(2, 2));
        text = text.substr(0, text.find("E\r\n節点流量"));
        v.push_back({"a loop list without E", text, {"データファイルの終わり", "(管網リスト)"}});
    }
    {
        // The "E" record as the single field "E": its other 11 fields swallow
        // the loop list's header, so no later "*" ends a section header.
        std::string text = data_file_text(grid_project(2, 2));
        text = replace_once(text, "E,,,,0,0,0,0,0,0,0,0\r\n", "E\r\n");
        v.push_back({"an E record of one field", text, {"データファイルの終わり", "(管網リスト)"}});
    }
    return v;
}

TEST(BadInput, EveryFaultEndsThroughTheErrorExitWithItsCauseAndPlace) {
    for (const BadInput& c : catalogue()) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_data(c.text);
        ASSERT_EQ(r.reason, RunEnd::Reason::Error) << r.diagnostic;
        for (const auto& part : c.diagnostic)
            EXPECT_NE(r.diagnostic.find(part), std::string::npos) << r.diagnostic;
        EXPECT_EQ(r.dialogs.back().message, "エラーが起こったため水理計算を終了します。");
        // Every fault here lies in the reading or in the first case computed,
        // before any report line: the report file exists and is empty.
        EXPECT_TRUE(r.report_exists);
        EXPECT_EQ(r.report_bytes, "");

        const CliOutcome cli = run_cli(c.text);
        EXPECT_EQ(cli.status, 1);
        EXPECT_NE(cli.stderr_text.find(c.diagnostic.front()), std::string::npos) << cli.stderr_text;
        EXPECT_TRUE(cli.report_exists);
        EXPECT_EQ(cli.report, "");
    }
}

// A file cut in any section: exit status 1 and an empty report (the report is
// opened after control record 1; a cut there leaves none).
TEST(BadInput, TruncatedSectionsEndWithStatus1AndNoReportLines) {
    for (const FileShape& shape :
         {FileShape{.kind = 1, .types = 2, .flow = 2, .dmode = 0, .misc = 1, .adjust = 1},
          FileShape{.kind = 2,
          .types = 2,
          .flow = 2,
          .dmode = 0,
          .misc = 1,
          .adjust = 1,
          .secondary = 1}}) {
        const auto sections = shaped_file_sections(shape);
        for (size_t i = 0; i < sections.size(); ++i) {
            SCOPED_TRACE(sections[i].name);
            const CliOutcome o = run_cli(join_sections(sections, i, sections[i].body.size() / 2));
            EXPECT_EQ(o.status, 1);
            EXPECT_NE(o.stderr_text.find("(" + sections[i].name + ")"), std::string::npos)
                << o.stderr_text;
            EXPECT_EQ(o.report_exists, i > 0);
            EXPECT_EQ(o.report, "");
        }
    }
}

// A fault in the last case computed (case 1) leaves the tables of the cases
// before it exactly as a sound run writes them, and nothing of case 1.
TEST(BadInput, ReportKeepsWhatTheEarlierCasesWrote) {
    Project good = small_grid();
    good.case_count = 2;
    for (auto& n : good.nodes) n.case_flow = {n.case_flow[0], n.case_flow[0] * 2};
    Project bad = good;
    bad.nodes[0].case_flow[0] = 5;  // a demand at the source in case 1 only

    const CliOutcome ok = run_cli(data_file_text(good));
    ASSERT_EQ(ok.status, 0) << ok.stderr_text;
    const CliOutcome o = run_cli(data_file_text(bad));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.stderr_text.find("水源の 節点 1"), std::string::npos) << o.stderr_text;
    const std::vector<std::string> written = report_lines(o.report);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(ok.report.substr(0, o.report.size()), o.report);
    bool case2 = false, case1 = false;
    for (const auto& l : written) {
        case2 = case2 || l.find("火1") != std::string::npos;
        case1 = case1 || l.find("平常時") != std::string::npos;
    }
    EXPECT_TRUE(case2);
    EXPECT_FALSE(case1);
}

// Odd inputs that the reading accepts: the run goes on and ends in its usual way.
TEST(BadInput, AcceptedOddInputsRunWithoutACrash) {
    {
        // 401 records: the tables hold 400 nodes, and the run says so
        // rather than losing the 401st node.
        GridOptions o;
        o.mesh_rows = 2;  // 19 loops; the rows below hang as chains
        Project p = grid_project(20, 20, o);
        NetRecord extra;
        extra.node = "401";
        p.records.push_back(extra);
        const RunResult r = run_data(data_file_text(p));
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        EXPECT_NE(r.diagnostic.find("管網データの節点は 400 までです"), std::string::npos)
            << r.diagnostic;
    }
    {
        // A second record named 5, without pipes: every pipe at 5 advances
        // the section counter twice, so the numbers skip; the run goes on.
        Project p = small_grid();
        NetRecord twin;
        twin.node = "5";
        p.records.push_back(twin);
        NodeData data;
        data.name = "5";
        data.case_flow = {0};
        p.nodes.push_back(data);
        const RunResult r = run_data(data_file_text(p));
        EXPECT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    }
    {
        // A route over a pair of nodes no pipe joins: reported while reading,
        // then the section has no pipe and the balancing says which one.
        Project p = small_grid();
        p.check_flag = 1;
        p.loops.push_back({"1", "5"});
        const RunResult r = run_data(data_file_text(p));
        bool reported = false;
        for (const auto& l : r.lines)
            reported = reported || l.find("の接続管路は有りません") != std::string::npos;
        EXPECT_TRUE(reported);
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        EXPECT_NE(r.diagnostic.find("管網 5 の区間 1 (1 - 5)"), std::string::npos) << r.diagnostic;
    }
}

}  // namespace
}  // namespace pna::test
