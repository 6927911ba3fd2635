// The results a run keeps are the values its report prints: every example is
// run keeping its results, its report is read back, and every row of every
// table is compared field by field at the printed precision.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "io/report_file.h"
#include "io/text.h"
#include "model/run.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/report_parser.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;
using test::PrintedTable;

struct Kept {
    RunEnd::Reason reason;
    Results results;
    std::vector<PrintedTable> tables;
    std::vector<std::string> lines;  // the report, decoded
};

Kept run_keeping(const fs::path& data) {
    test::TempDir dir;
    test::ScriptedConsole console;
    pna::Run run(console);
    test::prepare_run(run, dir.path(), data);
    run.keep_results = true;
    const RunEnd end = execute_run(run);
    Kept k{end.reason, std::move(run.results), {}, {}};
    k.lines = test::report_lines(test::read_bytes(dir / kReportFileName));
    k.tables = test::parse_report(k.lines);
    return k;
}

// A field as the report prints it: a name, a number (or nothing for a blank
// field).
struct Want {
    std::string text;
    double value = 0;
    bool number = false;
};
Want name(const std::string& s) {
    return {s, 0, false};
}
Want num(double v) {
    return {{}, v, true};
}

// The printed fields must be the wanted ones, in order; names and numbers exact
// at the printed precision.
void expect_fields(const std::vector<std::string>& got, const std::vector<Want>& want,
                   const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i].number) {
            ASSERT_TRUE(test::is_printed_number(got[i])) << where << " field " << i;
            EXPECT_NEAR(test::printed_number(got[i]), want[i].value, 1e-9)
                << where << " field " << i;
        } else {
            EXPECT_EQ(got[i], want[i].text) << where << " field " << i;
        }
    }
}

// The characters of a UTF-8 line from position `from`, `count` of them, trimmed.
// The characters from position `from` on; with `columns`, positions count
// display columns (a full-width character takes two), as padded names do.
std::string chars(const std::string& line, size_t from, size_t count, bool columns = false) {
    std::vector<std::string> cs;
    for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        cs.push_back(line.substr(i, n));
        if (columns && display_width(cs.back()) == 2) cs.push_back(std::string());
        i += n;
    }
    std::string out;
    for (size_t i = from; i < from + count && i < cs.size(); ++i) out += cs[i];
    const size_t b = out.find_first_not_of(' ');
    return b == std::string::npos ? std::string()
                                  : out.substr(b, out.find_last_not_of(' ') - b + 1);
}

double field_number(const std::string& line, size_t from, size_t count, bool columns = false) {
    const std::string f = chars(line, from, count, columns);
    return f.empty() ? 0 : test::printed_number(f);
}

void compare_nodes(const CaseResults& c, const PrintedTable& t) {
    ASSERT_EQ(t.rows.size(), c.nodes.size()) << c.case_name;
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        const NodeResult& n = c.nodes[i];
        expect_fields(
            t.rows[i],
            {name(n.name), num(n.grade), num(n.ground), num(n.effective), num(n.static_head)},
            c.case_name + " node " + n.name);
    }
}

void compare_pipes(const CaseResults& c, const PrintedTable& t) {
    ASSERT_EQ(t.rows.size(), c.pipes.size()) << c.case_name;
    for (size_t i = 0; i < c.pipes.size(); ++i) {
        const PipeResult& p = c.pipes[i];
        std::vector<Want> w{name(p.from), name(p.to), num(p.diameter)};
        if (p.c) w.push_back(num(*p.c));
        for (double v : {p.length, p.flow, p.velocity, p.gradient, p.head_loss})
            w.push_back(num(v));
        expect_fields(t.rows[i], w, c.case_name + " pipe " + std::to_string(p.section));
    }
}

bool is_node_line(const std::vector<std::string>& row) {
    if (row.size() != 4) return false;
    for (const std::string& f : row)
        if (!test::is_printed_number(f)) return false;
    return true;
}

std::vector<Want> node_line(const RouteNode& n) {
    return {num(n.grade), num(n.ground), num(n.static_head), num(n.effective)};
}

void compare_routes(const CaseResults& c, const PrintedTable& t) {
    size_t r = 0;
    auto next = [&]() -> const std::vector<std::string>& {
        static const std::vector<std::string> none;
        return r < t.rows.size() ? t.rows[r++] : none;
    };
    for (const RouteResult& route : c.routes) {
        const std::string where = c.case_name + " 管網 NO" + std::to_string(route.number);
        expect_fields(next(), {name("管網"), name("="), name("NO" + std::to_string(route.number))},
                      where);
        expect_fields(next(), node_line(route.start), where + " start");
        for (const RoutePosition& p : route.positions) {
            // A route that goes on over a page repeats its start node there.
            if (r < t.rows.size() && is_node_line(t.rows[r])) ++r;
            std::vector<Want> w{name(p.from), name(p.to)};
            if (p.device) {
                w.insert(w.end(),
                         {name(p.device_label), name("="), num(p.device_change), name("m")});
            } else {
                if (!p.type.empty()) w.push_back(name(p.type));
                w.insert(w.end(), {num(p.diameter), num(p.length)});
                if (p.c) w.push_back(num(*p.c));
                for (double v : {p.flow, p.velocity, p.gradient, p.head_loss, p.cum_loss})
                    w.push_back(num(v));
            }
            expect_fields(next(), w, where + " " + p.from + "-" + p.to);
            expect_fields(next(), node_line(p.end), where + " node " + p.to);
        }
    }
    EXPECT_EQ(r, t.rows.size()) << c.case_name << ": printed lines left over";
}

void compare_supply(const CaseResults& c, const PrintedTable& t) {
    ASSERT_EQ(t.rows.size(), c.supply.size()) << c.case_name;
    for (size_t i = 0; i < c.supply.size(); ++i) {
        const SupplyResult& s = c.supply[i];
        const auto& row = t.rows[i];
        const std::string where = c.case_name + " supply " + s.from + "-" + s.to;
        ASSERT_GE(row.size(), 8u) << where;
        std::vector<std::string> head(row.begin(), row.begin() + 6);
        std::vector<std::string> tail(row.end() - 2, row.end());
        std::vector<std::string> middle(row.begin() + 6, row.end() - 2);
        expect_fields(head,
                      {name(s.from), name(s.to), num(s.population), num(s.daily_max),
                       num(s.peak_ratio), num(s.supply)},
                      where);
        expect_fields(tail, {num(s.total), num(s.total_ls)}, where);
        // Hydrant and miscellaneous supply are blank when they are 0.
        if (middle.size() == 2) {
            expect_fields(middle, {num(s.hydrant), num(s.misc)}, where);
        } else if (middle.size() == 1) {
            const double v = test::printed_number(middle[0]);
            EXPECT_TRUE((v == s.hydrant && s.misc == 0) || (v == s.misc && s.hydrant == 0))
                << where;
        } else {
            EXPECT_EQ(s.hydrant + s.misc, 0) << where;
        }
    }
}

// Two half-rows to a line, 34 lines a page: the left halves of a page list
// its first 34 nodes, the right halves the next 34. Positions count display
// columns, or as many as the widest soil name of the table takes: a wider
// column pushes the rest of every half (and the right half after a left one)
// to the right by the excess.
size_t soil_excess(const PrintedTable& t) {
    for (const std::string& line : t.lines) {
        const size_t h = 9;
        if (chars(line, h + 7, 6, true).empty()) continue;  // no area in the left half
        // The soil name, the blanks after it, then the depth (4 columns, after 2 blanks).
        size_t col =
            h + 17 +
            display_width(
                chars(line, h + 17, 8, true).substr(0, chars(line, h + 17, 8, true).find(' ')));
        while (col < 200 && chars(line, col, 1, true).empty()) ++col;
        while (col < 200 && !chars(line, col, 1, true).empty()) ++col;
        return col - (h + 17) - 6 - 4;
    }
    return 0;
}

void compare_days(const CaseResults& c, const PrintedTable& t) {
    std::vector<std::pair<std::string, size_t>> halves;  // line, column of its half
    for (size_t p = 0; p < t.lines.size(); p += 34) {
        const size_t end = std::min(p + 34, t.lines.size());
        for (size_t i = p; i < end; ++i) halves.emplace_back(t.lines[i], 9);
        for (size_t i = p; i < end; ++i) {
            const size_t right = 63 + 13 + soil_excess(t);
            if (!chars(t.lines[i], right, 5, true).empty()) halves.emplace_back(t.lines[i], right);
        }
    }
    ASSERT_EQ(halves.size(), c.days.size()) << c.case_name;
    for (size_t i = 0; i < c.days.size(); ++i) {
        const DaysResult& d = c.days[i];
        const auto& [line, h] = halves[i];
        const std::string where = c.case_name + " days " + d.node;
        EXPECT_EQ(chars(line, h, 5, true), d.node) << where;
        const size_t x = soil_excess(t);  // how far a wide soil column pushed the rest
        if (!chars(line, h + 7, 6, true).empty()) {
            EXPECT_EQ(field_number(line, h + 7, 6, true), d.area) << where;
            EXPECT_EQ(chars(line, h + 17, 4 + x, true), d.soil) << where;
            EXPECT_EQ(field_number(line, h + 23 + x, 4, true), d.depth) << where;
            EXPECT_EQ(field_number(line, h + 29 + x, 7, true), d.supply) << where;
        }
        EXPECT_EQ(field_number(line, h + 38 + x, 7, true), d.misc) << where;
        EXPECT_EQ(field_number(line, h + 47 + x, 7, true), d.total) << where;
    }
}

// Four groups to a line, 34 lines a page: group g of line r on page p is
// section r + 136 p + 34 g.
void compare_study(const CaseResults& c, const PrintedTable& t) {
    const size_t n = c.study.size();
    size_t lines = 0;
    for (size_t first = 0; first < n; first += 136) lines += std::min<size_t>(34, n - first);
    ASSERT_EQ(t.lines.size(), lines) << c.case_name;
    for (size_t s = 1; s <= n; ++s) {
        const size_t p = (s - 1) / 136, within = (s - 1) % 136;
        const size_t g = within / 34, r = within % 34;
        const size_t li = p * 34 + r;
        ASSERT_LT(li, t.lines.size()) << c.case_name << " study " << s;
        const std::string& line = t.lines[li];
        const size_t at = 7 + 32 * g;
        const StudyResult& x = c.study[s - 1];
        const std::string where = c.case_name + " study " + std::to_string(s);
        EXPECT_EQ(chars(line, at, 5), x.from) << where;
        EXPECT_EQ(chars(line, at + 7, 5), x.to) << where;
        EXPECT_EQ(field_number(line, at + 13, 5), x.diameter) << where;
        EXPECT_EQ(field_number(line, at + 20, 7), x.head) << where;
    }
}

void compare_cost(const CostResult& cost, const PrintedTable& t) {
    ASSERT_EQ(t.rows.size(), cost.rows.size() + 1);
    EXPECT_EQ(test::printed_number(t.rows[0].back()), cost.total);
    for (size_t i = 0; i < cost.rows.size(); ++i) {
        const CostItem& x = cost.rows[i];
        std::vector<Want> w;
        if (!x.type.empty()) w.push_back(name(x.type));
        for (double v : {x.diameter, x.length, x.price, x.amount}) w.push_back(num(v));
        expect_fields(t.rows[i + 1], w, "cost row " + std::to_string(i));
    }
}

// Compares the printed tables of one kind, in print order, with the cases
// that hold that table.
template <typename Has, typename Compare>
int compare_kind(const Kept& k, const std::string& kind, Has has, Compare compare) {
    const auto printed = test::tables_of(k.tables, kind);
    std::vector<const CaseResults*> cases;
    for (const CaseResults& c : k.results.cases)
        if (has(c)) cases.push_back(&c);
    // A table the print selection leaves out is kept all the same.
    if (printed.empty()) return 0;
    EXPECT_EQ(printed.size(), cases.size()) << kind;
    for (size_t i = 0; i < printed.size() && i < cases.size(); ++i) {
        EXPECT_EQ(printed[i]->case_name, cases[i]->case_name) << kind;
        compare(*cases[i], *printed[i]);
    }
    return static_cast<int>(printed.size());
}

struct ExampleTables {
    const char* example;
    std::set<std::string> printed;  // the tables its report prints
};

void PrintTo(const ExampleTables& e, std::ostream* os) {
    *os << e.example;
}

class ResultsMatchReport : public ::testing::TestWithParam<ExampleTables> {};

TEST_P(ResultsMatchReport, EveryKeptValueIsThePrintedValue) {
    const Kept k = run_keeping(test::example_data(GetParam().example));
    ASSERT_EQ(k.reason, RunEnd::Reason::Normal);
    ASSERT_FALSE(k.results.cases.empty());
    std::set<std::string> compared;
    auto note = [&](const char* kind, int n) {
        if (n > 0) compared.insert(kind);
    };
    note("節点",
         compare_kind(
             k, "節点", [](const CaseResults& c) { return !c.nodes.empty(); }, compare_nodes));
    note("管路",
         compare_kind(
             k, "管路", [](const CaseResults& c) { return !c.pipes.empty(); }, compare_pipes));
    note("路線",
         compare_kind(
             k, "路線", [](const CaseResults& c) { return !c.routes.empty(); }, compare_routes));
    note("給水量調書", compare_kind(
                           k, "給水量調書", [](const CaseResults& c) { return !c.supply.empty(); },
                           compare_supply));
    note("日数別給水量一覧表",
         compare_kind(
             k, "日数別給水量一覧表", [](const CaseResults& c) { return !c.days.empty(); },
             compare_days));
    note("口径検討",
         compare_kind(
             k, "口径検討", [](const CaseResults& c) { return !c.study.empty(); }, compare_study));
    const auto cost = test::tables_of(k.tables, "概算工事費");
    if (!cost.empty()) {
        ASSERT_TRUE(k.results.cost.has_value());
        compare_cost(*k.results.cost, *cost.back());
        compared.insert("概算工事費");
    }
    EXPECT_EQ(compared, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ResultsMatchReport,
    ::testing::Values(
        ExampleTables{"minimal", {"節点", "管路", "概算工事費"}},
        ExampleTables{"water-supply", {"節点", "管路", "路線", "給水量調書", "概算工事費"}},
        ExampleTables{"agricultural",
                      {"節点", "管路", "路線", "日数別給水量一覧表", "口径検討", "概算工事費"}},
        ExampleTables{"sizing", {"節点", "管路", "路線", "給水量調書", "口径検討", "概算工事費"}}),
    [](const auto& info) {
        std::string n = info.param.example;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

// The printed numbers of a line, in order.
std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    size_t i = 0;
    while (i < line.size()) {
        const size_t b = line.find_first_not_of(' ', i);
        if (b == std::string::npos) break;
        const size_t e = std::min(line.find(' ', b), line.size());
        const std::string field = line.substr(b, e - b);
        if (test::is_printed_number(field)) v.push_back(test::printed_number(field));
        i = e;
    }
    return v;
}

// Tables 1) and 2) of every statement: the unit supplies two lines under the
// units, the people and the supplies five and six lines under them, e.g.
//          350       1440        60     1,500
//       7,820    950    8,770                              900       160
//                              3,069.500     1,440       54.00    240.00     4,803.500
TEST(ResultsModel, DesignSupplyIsThePrintedStatement) {
    const Kept k = run_keeping(test::example_data("water-supply"));
    ASSERT_EQ(k.reason, RunEnd::Reason::Normal);
    std::vector<const SupplyDesign*> kept;
    for (const CaseResults& c : k.results.cases)
        if (c.supply_design) kept.push_back(&*c.supply_design);
    size_t n = 0;
    for (size_t i = 0; i + 7 < k.lines.size(); ++i) {
        if (k.lines[i].find("1) 単　位　水　量") == std::string::npos) continue;
        ASSERT_LT(n, kept.size());
        const SupplyDesign& x = *kept[n++];
        ASSERT_EQ(x.kinds.size(), 2u);
        EXPECT_EQ(x.kinds[0].name, "学校");
        EXPECT_EQ(x.kinds[1].name, "病院");
        EXPECT_EQ(
            numbers_of(k.lines[i + 5]),
            (std::vector<double>{x.unit_supply, x.hydrant, x.kinds[0].unit, x.kinds[1].unit}));
        size_t t = i + 1;
        while (t < k.lines.size() && k.lines[t].find("2) 設") == std::string::npos) ++t;
        ASSERT_LT(t + 7, k.lines.size());
        EXPECT_EQ(numbers_of(k.lines[t + 6]),
                  (std::vector<double>{x.present, x.future, x.population, x.kinds[0].count,
                                       x.kinds[1].count}));
        EXPECT_EQ(numbers_of(k.lines[t + 7]),
                  (std::vector<double>{x.supply, x.hydrant, x.kinds[0].supply, x.kinds[1].supply,
                                       x.total}));
    }
    EXPECT_EQ(n, kept.size());
    EXPECT_GT(n, 0u);
}

// A plain run keeps nothing.
TEST(ResultsModel, PlainRunKeepsNoResults) {
    test::TempDir dir;
    test::ScriptedConsole console;
    pna::Run run(console);
    test::prepare_run(run, dir.path(), test::example_data("minimal"));
    execute_run(run);
    EXPECT_TRUE(run.results.cases.empty());
    EXPECT_FALSE(run.results.cost.has_value());
}

// The report's rounding: from the shortest decimal form of the value at its
// own precision, halves away from zero.
TEST(ResultsModel, ValuesAreRoundedAsTheReportPrintsThem) {
    EXPECT_EQ(as_printed(2.675f, 2), 2.68);     // float 2.675 reads "2.675", half up
    EXPECT_EQ(as_printed(2.675, 2), 2.68);      // double: the same shortest form
    EXPECT_EQ(as_printed(-0.4085, 3), -0.409);  // away from zero
    EXPECT_EQ(as_printed(1249.5f, 0), 1250.0);
    EXPECT_EQ(as_printed(-0.0004, 3), 0.0);  // prints 0.000, never -0.000
}

}  // namespace
}  // namespace pna
