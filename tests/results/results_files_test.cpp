// The workbook and the CSV tables of a run: read back (the workbook's XML out
// of its zip, the CSV files as text), they hold a sheet per table with its
// headers and a row per node, pipe or position per case, equal to the results.
#include "results/results_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "model/run.h"
#include "results/results_outputs.h"
#include "support/cli_runner.h"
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

// The cells of a worksheet as text, row by row: shared and inline strings
// resolved, numbers as stored.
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
    const std::regex row_re("<row [^>]*>(.*?)</row>");
    const std::regex cell_re(
        "<c "
        "r=\"([A-Z]+)[0-9]+\"([^>]*?)(?:/>|>(?:<v>([^<]*)</v>|<is><t[^>]*>([^<]*)</t></is>)?</c>)");
    for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row_re); r != std::sregex_iterator();
         ++r) {
        const std::string body = (*r)[1];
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
        rows.push_back(cells);
    }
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
        run.tables.data_path = (fs::path(PNA_EXAMPLES) / "water-supply" / "PNA.DAT").string();
        run.out.set_workdir(out->dir.path());
        run.clock = [] { return std::string("12:34:56"); };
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

const std::vector<std::string> kSheets = {"節点",       "管路",       "路線",
                                          "設計給水量", "給水量調書", "日数別給水量一覧表",
                                          "口径検討",   "概算工事費", "水圧照査"};

TEST(ResultsFiles, WorkbookHoldsASheetPerTableWithTheKeptValues) {
    const Written& w = water_supply_outputs();
    const fs::path book = w.dir / "結果.xlsx";
    ASSERT_TRUE(fs::exists(book));
    const std::string wb = unzip_member(book, "xl/workbook.xml");
    for (size_t i = 0; i < kSheets.size(); ++i)
        EXPECT_NE(wb.find("name=\"" + kSheets[i] + "\""), std::string::npos) << kSheets[i];

    const auto nodes = sheet_cells(book, 1);
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0], (std::vector<std::string>{"ケース", "ケース名", "節点名", "動水頭(m)",
                                                  "地盤高(m)", "有効水頭(m)", "静水圧(m)"}));
    size_t row = 1;
    for (const CaseResults& c : w.results.cases)
        for (const NodeResult& n : c.nodes) {
            ASSERT_LT(row, nodes.size());
            const auto& cells = nodes[row++];
            ASSERT_EQ(cells.size(), 7u);
            EXPECT_EQ(std::stod(cells[0]), c.case_no);
            EXPECT_EQ(cells[1], c.case_name);
            EXPECT_EQ(cells[2], n.name);
            EXPECT_EQ(std::stod(cells[3]), n.grade);
            EXPECT_EQ(std::stod(cells[5]), n.effective);
        }
    EXPECT_EQ(row, nodes.size());

    // Pipes: a row per pipe per case, numbers stored as numbers.
    const auto pipes = sheet_cells(book, 2);
    size_t count = 0;
    for (const CaseResults& c : w.results.cases) count += c.pipes.size();
    ASSERT_EQ(pipes.size(), count + 1);
    const PipeResult& first = w.results.cases.front().pipes.front();
    ASSERT_EQ(pipes[1].size(), 12u);
    EXPECT_EQ(std::stod(pipes[1][8]), first.flow);
    EXPECT_EQ(std::stod(pipes[1][10]), first.gradient);
    // Number formats keep the report's decimals.
    const std::string styles = unzip_member(book, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"0.000\""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos);
}

TEST(ResultsFiles, CsvTablesHoldTheSameRows) {
    const Written& w = water_supply_outputs();
    for (const std::string& s : kSheets) EXPECT_TRUE(fs::exists(w.dir / "csv" / (s + ".csv"))) << s;

    const auto pipes = csv_rows(w.dir / "csv" / "管路.csv");
    ASSERT_FALSE(pipes.empty());
    ASSERT_EQ(pipes[0].size(), 12u);
    EXPECT_EQ(pipes[0][3], "始点");
    EXPECT_EQ(pipes[0][5], "呼び径(mm)");
    size_t row = 1;
    for (const CaseResults& c : w.results.cases)
        for (const PipeResult& p : c.pipes) {
            ASSERT_LT(row, pipes.size());
            const auto& cells = pipes[row++];
            ASSERT_EQ(cells.size(), 12u);
            EXPECT_EQ(cells[1], c.case_name);
            EXPECT_EQ(cells[3], p.from);
            EXPECT_EQ(cells[4], p.to);
            EXPECT_EQ(std::stod(cells[5]), p.diameter);
            EXPECT_EQ(cells[6].empty(), !p.c.has_value());
            EXPECT_EQ(std::stod(cells[9]), p.velocity);
            // Written with the report's decimals: 3 for a velocity.
            EXPECT_EQ(cells[9].size() - cells[9].find('.'), 4u) << cells[9];
        }
    EXPECT_EQ(row, pipes.size());

    // Routes: the start node of a route and then a row per position.
    const auto routes = csv_rows(w.dir / "csv" / "路線.csv");
    size_t positions = 0;
    for (const CaseResults& c : w.results.cases)
        for (const RouteResult& r : c.routes) positions += 1 + r.positions.size();
    EXPECT_EQ(routes.size(), positions + 1);

    const auto check = csv_rows(w.dir / "csv" / "水圧照査.csv");
    size_t checks = 0;
    for (const CaseResults& c : w.results.cases) checks += 2 * c.nodes.size() + c.pipes.size();
    EXPECT_EQ(check.size(), checks + 1);
}

TEST(ResultsFiles, SummaryGoesToTheProgressList) {
    const Written& w = water_supply_outputs();
    bool summary = false, book = false;
    for (const std::string& l : w.progress) {
        summary =
            summary || l.find("水圧照査  最小動水圧 0.15 MPa (15.296 m)") != std::string::npos;
        book = book || l.find("結果のブック") != std::string::npos;
    }
    EXPECT_TRUE(summary);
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
    fs::copy_file(fs::path(PNA_EXAMPLES) / "minimal" / "PNA.DAT", dir / "PNA.DAT");
    const test::CliOutcome r = test::run_cli_in(
        dir.path(), {"--yes", "--results-xlsx", "no/such/folder/結果.xlsx", "PNA.DAT"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE((r.out + r.err).find("no/such/folder/結果.xlsx"), std::string::npos)
        << r.out << r.err;
}

TEST(ResultsFiles, CommandLineWritesBothAndLeavesTheReportAlone) {
    test::TempDir plain, with;
    for (const auto* d : {&plain, &with})
        fs::copy_file(fs::path(PNA_EXAMPLES) / "sizing" / "PNA.DAT", *d / "PNA.DAT");
    ASSERT_EQ(test::run_cli_in(plain.path(), {"--yes", "PNA.DAT"}).status, 0);
    const test::CliOutcome r =
        test::run_cli_in(with.path(), {"--yes", "--results-xlsx=r.xlsx", "--results-csv", "out",
                                       "--min-pressure", "0.2", "PNA.DAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(with / "r.xlsx"));
    EXPECT_TRUE(fs::exists(with / "out" / "口径検討.csv"));
    EXPECT_NE(r.out.find("最小動水圧 0.2 MPa (20.394 m)"), std::string::npos);
    EXPECT_EQ(test::read_bytes(plain / "出力結果.txt"), test::read_bytes(with / "出力結果.txt"));
    // Study rows from the sizing pass.
    EXPECT_GT(csv_rows(with / "out" / "口径検討.csv").size(), 1u);

    EXPECT_EQ(test::run_cli_in(with.path(), {"--min-velocity", "x", "PNA.DAT"}).status, 64);
    EXPECT_EQ(test::run_cli_in(with.path(), {"--results-csv"}).status, 64);
}

}  // namespace
}  // namespace pna
