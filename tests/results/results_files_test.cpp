// The workbook and the CSV tables of a run: read back (the workbook's XML out
// of its zip, the CSV files as text), they hold a sheet per table with its
// headers and a row per node, pipe or position per case, equal to the results.
#include "results/results_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "model/run.h"
#include "results/pressure_check.h"
#include "results/results_outputs.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

// A member of the zip, through the unzip tool.
std::string unzip_member(const fs::path& zip, const std::string& member) {
    return test::command_output("unzip -p '" + zip.string() + "' '" + member + "'");
}

std::string unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, strlen(from), to);
    return s;
}

// The cells of a worksheet as text, by row number (a row without cells is
// empty): shared and inline strings resolved, numbers as stored.
std::vector<std::vector<std::string>> sheet_cells(const fs::path& book, int sheet) {
    std::vector<std::string> shared;
    const std::string ss = unzip_member(book, "xl/sharedStrings.xml");
    const std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(ss.begin(), ss.end(), si); it != std::sregex_iterator();
         ++it)
        shared.push_back(unescape((*it)[1]));
    const std::string xml =
        unzip_member(book, "xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    std::vector<std::vector<std::string>> rows;
    const std::regex row_re("<row r=\"([0-9]+)\"[^>]*>(.*?)</row>");
    const std::regex cell_re(
        "<c "
        "r=\"([A-Z]+)[0-9]+\"([^>]*?)(?:/>|>(?:<v>([^<]*)</v>|<is><t[^>]*>([^<]*)</t></is>)?</c>)");
    for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row_re); r != std::sregex_iterator();
         ++r) {
        const size_t number = std::stoul((*r)[1]);
        const std::string body = (*r)[2];
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(body.begin(), body.end(), cell_re);
             c != std::sregex_iterator(); ++c) {
            std::string col = (*c)[1];
            size_t index = 0;
            for (char ch : col) index = index * 26 + static_cast<size_t>(ch - 'A' + 1);
            cells.resize(index - 1);
            const std::string attrs = (*c)[2], v = (*c)[3];
            if (attrs.find("t=\"inlineStr\"") != std::string::npos)
                cells.push_back(unescape((*c)[4]));
            else if (attrs.find("t=\"s\"") != std::string::npos)
                cells.push_back(shared.at(static_cast<size_t>(std::stoul(v))));
            else
                cells.push_back(v);
        }
        rows.resize(std::max(rows.size(), number));
        rows[number - 1] = cells;
    }
    return rows;
}

// The table of a sheet: the rows from its heading row (the first whose first
// cell is `first_heading`) on.
std::vector<std::vector<std::string>> table_of(const fs::path& book, int sheet,
                                               const std::string& first_heading) {
    auto rows = sheet_cells(book, sheet);
    size_t head = 0;
    while (head < rows.size() && (rows[head].empty() || rows[head][0] != first_heading)) ++head;
    EXPECT_LT(head, rows.size()) << "sheet " << sheet;
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(head));
    return rows;
}

std::vector<std::vector<std::string>> csv_rows(const fs::path& file) {
    std::string text = test::read_bytes(file);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << file;
    text.erase(0, 3);
    std::vector<std::vector<std::string>> rows;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char ch = line[i];
            if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = !quoted;
            } else if (ch == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += ch;
            }
        }
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

struct Written {
    test::TempDir dir;
    Results results;
    std::vector<std::string> progress;
};

// The water-supply example run with the workbook, the CSV tables and the check.
const Written& water_supply_outputs() {
    static Written* w = [] {
        auto* out = new Written;
        test::ScriptedConsole console;
        Run run(console);
        test::prepare_run(run, out->dir.path(), test::example_data("water-supply"));
        ResultsRequest req;
        req.xlsx = out->dir / "結果.xlsx";
        req.csv_dir = out->dir / "csv";
        attach_results_outputs(run, req);
        EXPECT_EQ(execute_run(run).reason, RunEnd::Reason::Normal);
        out->results = run.results;
        out->progress = console.lines;
        return out;
    }();
    return *w;
}

// The workbook's sheets; the CSV tables add the per-case 節点 and 管路.
const std::vector<std::string> kSheets = {
    "ケース",   "節点比較",   "管路比較",           "水圧照査", "路線",      "設計給水量",
    "単位水量", "給水量調書", "日数別給水量一覧表", "口径検討", "概算工事費"};

int sheet_number(const std::string& name) {
    for (size_t i = 0; i < kSheets.size(); ++i)
        if (kSheets[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << name;
    return 0;
}

TEST(ResultsFiles, WorkbookHoldsASheetPerTableInCaseOrder) {
    const Written& w = water_supply_outputs();
    const fs::path book = w.dir / "結果.xlsx";
    ASSERT_TRUE(fs::exists(book));
    const std::string wb = unzip_member(book, "xl/workbook.xml");
    size_t at = 0;
    for (const std::string& name : kSheets) {
        const size_t p = wb.find("name=\"" + name + "\"");
        ASSERT_NE(p, std::string::npos) << name;
        EXPECT_GT(p, at) << name;  // in this order
        at = p;
    }

    // The run adds cases from the highest; the tables hold them from case 1.
    ASSERT_EQ(w.results.cases.front().case_no, 3);
    EXPECT_EQ(wb.find("name=\"節点\""), std::string::npos);  // per case: CSV only
    const auto nodes = csv_rows(w.dir / "csv" / "節点.csv");
    EXPECT_EQ(nodes[0], (std::vector<std::string>{"ケース", "節点名", "動水頭(m)", "有効水頭(m)",
                                                  "静水圧(m)"}));
    size_t row = 1;
    for (const CaseResults* c : w.results.in_case_order())
        for (const NodeResult& n : c->nodes) {
            ASSERT_LT(row, nodes.size());
            const auto& cells = nodes[row++];
            ASSERT_EQ(cells.size(), 5u);
            EXPECT_EQ(std::stod(cells[0]), c->case_no);
            EXPECT_EQ(cells[1], n.name);
            EXPECT_EQ(std::stod(cells[2]), n.grade);
            EXPECT_EQ(std::stod(cells[3]), n.effective);
            EXPECT_EQ(std::stod(cells[4]), n.static_head);
        }
    EXPECT_EQ(row, nodes.size());

    // The pipes: once each with what does not change between cases, then
    // their values case by case.
    const PipeResult& first = w.results.find_case(1)->pipes.front();
    const auto compare = table_of(book, sheet_number("管路比較"), "区間");
    ASSERT_EQ(compare.size(), w.results.find_case(1)->pipes.size() + 1);
    EXPECT_EQ(compare[0][4], "呼び径(mm)");
    EXPECT_EQ(compare[0][7], "流量 ケース1(L/s)");
    EXPECT_EQ(std::stod(compare[1][4]), first.diameter);
    EXPECT_EQ(std::stod(compare[1][7]), first.flow);
    // The design supply keeps the report's decimals on every value: the
    // hydrants as 1,440, the supply with three decimals.
    const std::string styles = unzip_member(book, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"#,##0_ \""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"#,##0.000_ \""), std::string::npos);
    const auto design = table_of(book, sheet_number("設計給水量"), "ケース");
    EXPECT_EQ(design[0],
              (std::vector<std::string>{"ケース", "給水量(m3/D)", "消火栓(m3/D)", "合計(m3/D)"}));
    ASSERT_EQ(design.size(), 4u);
    EXPECT_EQ(std::stod(design[3][2]), 1440);
}

// Per node, the comparison sheet's lowest effective head is the lowest of the
// per-case table (節点.csv), and its smallest margin the smallest of each case's margins
// to its own criterion: 15.296 m of effective head in 平常時 (0.15 MPa x
// 101.972 m/MPa = 15.2958 m), more than 0 m in the fire cases (hydrants flow
// in 火災時1 and 火災時2), and 75.459 m of static head at most (0.74 x 101.972 =
// 75.4590 m).
TEST(ResultsFiles, ComparisonSheetAgreesWithTheCaseSheet) {
    const Written& w = water_supply_outputs();
    const fs::path book = w.dir / "結果.xlsx";
    const auto per_case = csv_rows(w.dir / "csv" / "節点.csv");
    const std::map<int, double> min_head = {{1, 15.296}, {2, 0.0}, {3, 0.0}};
    struct Low {
        double effective = 1e300, margin = 1e300;
    };
    std::map<std::string, Low> low;
    for (size_t i = 1; i < per_case.size(); ++i) {
        const auto& r = per_case[i];
        Low& l = low[r[1]];
        const double effective = std::stod(r[3]), static_head = std::stod(r[4]);
        l.effective = std::min(l.effective, effective);
        const double margin =
            std::min(effective - min_head.at(std::stoi(r[0])), 75.459 - static_head);
        l.margin = std::min(l.margin, std::round(margin * 1000) / 1000);
    }
    const auto compare = table_of(book, sheet_number("節点比較"), "節点名");
    const size_t cases = w.results.cases.size();
    const std::vector<std::string>& head = compare[0];
    ASSERT_EQ(head.size(), 2 + 3 * cases + 5);
    EXPECT_EQ(head[2], "有効水頭 ケース1(m)");
    const size_t lowest = 2 + 3 * cases, margin = lowest + 2;
    EXPECT_EQ(head[lowest], "最低有効水頭(m)");
    EXPECT_EQ(head[margin], "最小余裕(m)");
    ASSERT_EQ(compare.size(), low.size() + 1);
    bool node_16 = false;
    for (size_t i = 1; i < compare.size(); ++i) {
        const auto& r = compare[i];
        const Low& l = low.at(r[0]);
        EXPECT_EQ(std::stod(r[lowest]), l.effective) << r[0];
        if (r.back() == "対象外 (水源)") continue;
        ASSERT_GT(r.size(), margin) << r[0];
        EXPECT_NEAR(std::stod(r[margin]), l.margin, 1e-9) << r[0];
        if (r[0] == "16") {
            node_16 = true;
            // 14.141 m in 火災時2 is its lowest, and above zero: it passes.
            EXPECT_EQ(std::stod(r[lowest]), 14.141);
            EXPECT_EQ(std::stod(r[lowest + 1]), 3);
            EXPECT_EQ(r.back(), "可");
        }
    }
    EXPECT_TRUE(node_16);
}

// Node 16 of the water-supply example has 14.141 m of effective head while the
// hydrants of 火災時2 flow: above zero, it passes the fire-case rule; with the
// fire-case minimum set to 0.15 MPa (15.296 m) it fails by 1.155 m.
TEST(ResultsFiles, FireCaseRuleOfTheWaterSupplyExample) {
    const Written& w = water_supply_outputs();
    ASSERT_FALSE(w.results.find_case(1)->hydrant_flow);
    ASSERT_TRUE(w.results.find_case(2)->hydrant_flow);
    ASSERT_TRUE(w.results.find_case(3)->hydrant_flow);
    auto node_16 = [&](const PressureCheck& k) {
        for (const NodeCheck& n : k.nodes)
            if (n.case_no == 3 && n.node == "16") return n;
        ADD_FAILURE();
        return NodeCheck{};
    };
    const PressureCheck standard =
        check_pressures(w.results, default_limits(ProjectKind::WaterSupply));
    EXPECT_EQ(node_16(standard).min_verdict, Verdict::Pass);
    EXPECT_EQ(node_16(standard).min_margin, 14.141);  // 14.141 - 0
    EXPECT_EQ(standard.verdict, Verdict::Pass);
    LimitOverrides o;
    o.fire_min_pressure = 0.15;
    const PressureCheck strict =
        check_pressures(w.results, resolve_limits(ProjectKind::WaterSupply, o));
    EXPECT_EQ(node_16(strict).min_verdict, Verdict::Fail);
    EXPECT_NEAR(node_16(strict).min_margin, -1.155, 1e-9);  // 14.141 - 15.296
    EXPECT_EQ(strict.verdict, Verdict::Fail);
}

// What a spreadsheet shows, read by a second reader (openpyxl): columns as
// wide as their texts, frozen headings, a filter on the table, A4 landscape
// fitted to the width with the headings repeated, a footer with the project
// and the page, the Japanese font, numbers with the report's decimals.
TEST(ResultsFiles, WorkbookReadsAndPrintsWellInASpreadsheet) {
    const Written& w = water_supply_outputs();
    const fs::path book = w.dir / "結果.xlsx";
    const fs::path script = w.dir.write(
        "read_workbook.py",
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in wb.worksheets:\n"
        "    head = int(ws.print_title_rows.replace('$', '').split(':')[0])\n"
        "    print(ws.title, ws.freeze_panes, ws.auto_filter.ref,\n"
        "          ws.page_setup.orientation, ws.page_setup.paperSize,\n"
        "          ws.page_setup.fitToWidth or 1, ws.page_setup.fitToHeight,\n"
        "          ws.sheet_properties.pageSetUpPr.fitToPage, head,\n"
        "          ws.cell(head, 1).font.name, sep='|')\n"
        "    print('footer', ws.oddFooter.left.text, ws.oddFooter.right.text, sep='|')\n"
        "print('width', wb['節点比較'].column_dimensions['I'].width)\n"
        "ws = wb['節点比較']\n"
        "print('cell ' + '|'.join([ws['C9'].number_format, ws['C9'].font.name, "
        "str(int(ws['A9'].alignment.indent))]))\n");
    int status = 0;
    const std::string out = test::command_output(
        "/usr/bin/python3 '" + script.string() + "' '" + book.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::map<std::string, std::string> sheet;
    std::vector<std::string> footers;
    std::string width, cell;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("footer|", 0) == 0)
            footers.push_back(line);
        else if (line.rfind("width ", 0) == 0)
            width = line.substr(6);
        else if (line.rfind("cell ", 0) == 0)
            cell = line.substr(5);
        else
            sheet[line.substr(0, line.find('|'))] = line;
    }
    // The tables, and the run's particulars (情報) last.
    ASSERT_EQ(sheet.size(), kSheets.size() + 1) << out;
    EXPECT_EQ(sheet.count("情報"), 1u) << out;
    // 管路比較: no notes, the heading in row 1, frozen under it with the
    // section beside it, filtered over the table.
    const size_t pipes = w.results.find_case(1)->pipes.size();
    EXPECT_EQ(sheet["管路比較"],
              "管路比較|B2|A1:S" + std::to_string(pipes + 1) + "|landscape|9|1|0|True|1|游ゴシック")
        << out;
    // 節点比較: six lines of criteria and a blank line above the heading in row 8.
    const size_t nodes = w.results.find_case(1)->nodes.size();
    EXPECT_EQ(sheet["節点比較"],
              "節点比較|B9|A8:P" + std::to_string(nodes + 8) + "|landscape|9|1|0|True|8|游ゴシック")
        << out;
    for (const std::string& f : footers) EXPECT_EQ(f, "footer|緑ヶ丘配水区|ページ &P / &N") << out;
    // 判定 ケース1 of 節点比較 holds 「対象外 (水源)」 (5 full-width characters and 3
    // half-width, 13 display columns), wider than its heading (12): its column
    // holds the whole text.
    ASSERT_FALSE(width.empty()) << out;
    EXPECT_GE(std::stod(width), 13 * 1.1) << out;
    EXPECT_EQ(cell, "0.000_ |游ゴシック|1") << out;
}

TEST(ResultsFiles, CsvTablesHoldTheSameRows) {
    const Written& w = water_supply_outputs();
    for (const std::string& s : kSheets) EXPECT_TRUE(fs::exists(w.dir / "csv" / (s + ".csv"))) << s;

    const auto pipes = csv_rows(w.dir / "csv" / "管路.csv");
    ASSERT_FALSE(pipes.empty());
    ASSERT_EQ(pipes[0].size(), 6u);
    EXPECT_EQ(pipes[0][2], "流量(L/s)");
    size_t row = 1;
    for (const CaseResults* c : w.results.in_case_order())
        for (const PipeResult& p : c->pipes) {
            ASSERT_LT(row, pipes.size());
            const auto& cells = pipes[row++];
            ASSERT_EQ(cells.size(), 6u);
            EXPECT_EQ(std::stod(cells[0]), c->case_no);
            EXPECT_EQ(std::stod(cells[1]), p.section);
            EXPECT_EQ(std::stod(cells[3]), p.velocity);
            // Written with the report's decimals: 3 for a velocity.
            EXPECT_EQ(cells[3].size() - cells[3].find('.'), 4u) << cells[3];
        }
    EXPECT_EQ(row, pipes.size());

    // Routes: the start node of a route and then a row per position, the
    // cases side by side.
    const auto routes = csv_rows(w.dir / "csv" / "路線.csv");
    size_t positions = 0;
    for (const RouteResult& r : w.results.find_case(1)->routes) positions += 1 + r.positions.size();
    ASSERT_EQ(routes.size(), positions + 1);
    EXPECT_EQ(routes[0][8], "逓加損失 ケース1(m)");
    EXPECT_EQ(routes[0][11], "動水位 ケース1(m)");
    const RouteResult& route = w.results.find_case(3)->routes.front();
    EXPECT_EQ(std::stod(routes[2][13]), route.positions.front().end.grade);

    // The check lists only what fails or cautions: here the slow pipes.
    for (const char* s : {"節点", "管路"})
        EXPECT_TRUE(fs::exists(w.dir / "csv" / (std::string(s) + ".csv"))) << s;
    const auto check = csv_rows(w.dir / "csv" / "水圧照査.csv");
    ASSERT_GT(check.size(), 1u);
    for (size_t i = 1; i < check.size(); ++i) EXPECT_EQ(check[i].back(), "注意") << i;
}

TEST(ResultsFiles, SummaryGoesToTheProgressList) {
    const Written& w = water_supply_outputs();
    bool summary = false, verdict = false, book = false;
    for (const std::string& l : w.progress) {
        summary =
            summary || l.find("水圧照査  最小動水圧 0.15 MPa (15.296 m) 以上") != std::string::npos;
        verdict = verdict || l.find("判定 可  不可の節点 0 / 96") != std::string::npos;
        book = book || l.find("結果のブック") != std::string::npos;
    }
    EXPECT_TRUE(summary);
    EXPECT_TRUE(verdict);
    EXPECT_TRUE(book);
}

TEST(ResultsFiles, CsvCellsQuoteTextsAndKeepDecimals) {
    const ResultColumn text{"名", "", ResultColumn::kText, false};
    const ResultColumn three{"流量", "L/s", 3, false};
    EXPECT_EQ(csv_cell(text, std::string("a,\"b\"")), "\"a,\"\"b\"\"\"");
    EXPECT_EQ(csv_cell(three, 2.5), "2.500");
    EXPECT_EQ(csv_cell(three, -0.0), "0.000");
    EXPECT_EQ(csv_cell(three, ResultCell{}), "");
}

// An unwritable workbook ends the run through the error exit, naming the file;
// the report is written as without the option.
TEST(ResultsFiles, UnwritableWorkbookEndsThroughTheErrorExit) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    const test::CliOutcome r = test::run_cli_in(
        dir.path(), {"--yes", "--results-xlsx", "no/such/folder/結果.xlsx", "PNA.DAT"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE((r.out + r.err).find("no/such/folder/結果.xlsx"), std::string::npos)
        << r.out << r.err;
}

TEST(ResultsFiles, CommandLineWritesBothAndLeavesTheReportAlone) {
    test::TempDir plain, with;
    for (const auto* d : {&plain, &with})
        fs::copy_file(test::example_data("sizing"), *d / "PNA.DAT");
    ASSERT_EQ(test::run_cli_in(plain.path(), {"--yes", "PNA.DAT"}).status, 0);
    const test::CliOutcome r =
        test::run_cli_in(with.path(), {"--yes", "--results-xlsx=r.xlsx", "--results-csv", "out",
                                       "--min-pressure", "0.2", "PNA.DAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(with / "r.xlsx"));
    EXPECT_TRUE(fs::exists(with / "out" / "口径検討.csv"));
    EXPECT_NE(r.out.find("最小動水圧 0.2 MPa (20.394 m) 以上"), std::string::npos);
    EXPECT_EQ(test::read_bytes(plain / "出力結果.txt"), test::read_bytes(with / "出力結果.txt"));
    // Study rows from the sizing pass.
    EXPECT_GT(csv_rows(with / "out" / "口径検討.csv").size(), 1u);

    EXPECT_EQ(test::run_cli_in(with.path(), {"--min-velocity", "x", "PNA.DAT"}).status, 64);
    EXPECT_EQ(test::run_cli_in(with.path(), {"--fire-min-pressure", "-1", "PNA.DAT"}).status, 64);
    EXPECT_EQ(test::run_cli_in(with.path(), {"--results-csv"}).status, 64);
}

}  // namespace
}  // namespace pna
