// The design step: the least-cost sizes that pass the pressure check, found
// with the program's own calculation, kept existing pipes, criteria no size
// can meet, the designed data file and the command line.
#include "optimise/diameter_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>

#include "io/text.h"
#include "optimise/candidate_evaluator.h"
#include "optimise/design_search.h"
#include "optimise/designed_file.h"
#include "prep/check/quiet_read.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/xlsx_book.h"
#include "support/design_data.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"

namespace pna::optimise {
namespace {

using test::TempDir;

std::string triangle(const std::string& ab = "150") {
    return test::triangle_design_data(ab);
}

// 40 m of effective head at least (0.39227 MPa = 40.000 m): some designs
// fail, the cheapest does not pass.
LimitOverrides forty_metres() {
    LimitOverrides o;
    o.min_pressure = 0.39227;
    return o;
}

DesignNetwork network_of(const std::string& text, const std::vector<std::string>& existing = {}) {
    const prep::QuietRead r = prep::read_quietly_text(text);
    EXPECT_TRUE(r.complete) << r.error;
    return design_network(prep::project_of(r), existing, {});
}

TEST(DiameterDesign, FindsTheLeastCostPassingDesignThatEnumerationFinds) {
    const DesignNetwork net = network_of(triangle());
    ASSERT_EQ(net.pipes.size(), 4u);
    CandidateEvaluator evaluator(net, resolve_limits(ProjectKind::Agricultural, forty_metres()));
    // Every design, calculated.
    std::vector<int> best;
    double best_cost = std::numeric_limits<double>::infinity();
    int passing = 0;
    for (int code = 0; code < 256; ++code) {
        const std::vector<int> c = {code % 4, code / 4 % 4, code / 16 % 4, code / 64};
        const Evaluation e = evaluator.evaluate(c);
        ASSERT_TRUE(e.calculated) << e.failure;
        if (!e.feasible) continue;
        ++passing;
        if (e.cost < best_cost) best_cost = e.cost, best = c;
    }
    // The criteria bind: neither every design nor none passes.
    ASSERT_GT(passing, 0);
    ASSERT_LT(passing, 256);
    ASSERT_FALSE(evaluator.evaluate({0, 0, 0, 0}).feasible);

    for (const unsigned seed : {1u, 7u}) {
        CandidateEvaluator fresh(net, evaluator.limits());
        DesignSearch search(fresh, {.time_limit = 30, .seed = seed, .threads = 2}, {}, nullptr);
        const SearchResult r = search.run({3, 3, 3, 3});
        EXPECT_EQ(r.end, SearchEnd::Converged);
        EXPECT_DOUBLE_EQ(r.evaluation.cost, best_cost) << "seed " << seed;
        EXPECT_TRUE(r.evaluation.feasible);
        // The same seed gives the same design.
        CandidateEvaluator again(net, evaluator.limits());
        EXPECT_EQ(DesignSearch(again, {.time_limit = 30, .seed = seed, .threads = 2}, {}, nullptr)
                      .run({3, 3, 3, 3})
                      .choice,
                  r.choice);
    }
}

TEST(DiameterDesign, PricesWholeMetresOfEachPipeAsTheCostStatementDoes) {
    // S-A 300 m at 250 mm (30/m), A-B 200 m at 100 mm (10/m), A-C 250 m at
    // 150 mm (15/m), B-C 180 m at 200 mm (22/m):
    // 9000 + 2000 + 3750 + 3960 = 18710.
    EXPECT_DOUBLE_EQ(network_of(triangle()).cost({3, 0, 1, 2}), 18710.0);
}

TEST(DiameterDesign, ExistingPipesKeepTheirDiameters) {
    const DesignNetwork net = network_of(triangle("200"), {"B-A"});
    ASSERT_TRUE(net.pipes[1].existing);
    ASSERT_EQ(net.pipes[1].choices.size(), 1u);
    EXPECT_EQ(net.pipes[1].choices[0].diameter, 200.0f);
    CandidateEvaluator evaluator(net, resolve_limits(ProjectKind::Agricultural, forty_metres()));
    const SearchResult r =
        DesignSearch(evaluator, {.time_limit = 30, .seed = 1, .threads = 1}, {}, nullptr)
            .run({3, 0, 3, 3});
    ASSERT_FALSE(r.choice.empty());
    EXPECT_EQ(net.diameters(r.choice)[1], 200.0f);
}

TEST(DiameterDesign, NamesThePipeThatCannotBeKeptOrFound) {
    EXPECT_THROW(network_of(triangle(), {"A-Z"}), std::runtime_error);
    // A pipe the data file leaves to be sized has no diameter to keep.
    EXPECT_THROW(network_of(triangle("1"), {"A-B"}), std::runtime_error);
}

TEST(DiameterDesign, CriteriaNoSizeMeetsEndNamingTheNodeAndCase) {
    struct Case {
        const char* what;
        LimitOverrides limits;
        std::string expected;
    };
    LimitOverrides too_high_minimum;
    too_high_minimum.min_pressure = 0.49;  // 49.966 m under a source at 50 m
    LimitOverrides too_low_maximum;
    too_low_maximum.max_pressure = 0.4;  // 40.789 m, below the 50 m of still water
    for (const Case& c : {Case{"minimum", too_high_minimum, "有効水頭"},
                          Case{"maximum", too_low_maximum, "静水頭"}}) {
        const DesignNetwork net = network_of(triangle());
        CandidateEvaluator evaluator(net, resolve_limits(ProjectKind::Agricultural, c.limits));
        try {
            DesignSearch(evaluator, {}, {}, nullptr).run({0, 0, 0, 0});
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CriteriaUnreachable& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("ケース 1 DESIGN"), std::string::npos) << m;
            EXPECT_NE(m.find("節点 "), std::string::npos) << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        }
    }
}

TEST(DesignedFile, KeepsEveryByteButTheChangedDiameters) {
    TempDir dir;
    std::string text = triangle();
    // CR LF lines and right-aligned columns, as a hand-kept file has them.
    std::string crlf;
    for (const char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const size_t at = crlf.find("A,B,C,,150,150");
    crlf.replace(at, 14, "A,B,C,, 150,  150");
    const auto input = dir.write("in.dat", crlf);
    write_designed_file(input, dir / "out.dat", {{{2, 1}, 250.0f}, {{2, 2}, 100.0f}}, false);
    std::string expected = crlf;
    expected.replace(expected.find("A,B,C,, 150,  150"), 17, "A,B,C,, 250,  100");
    EXPECT_EQ(test::read_bytes(dir / "out.dat"), expected);
    // Never over an existing file unless asked.
    EXPECT_THROW(write_designed_file(input, dir / "out.dat", {}, false), std::exception);
}

TEST(DesignCommand, DesignsWritesAndProvesTheDesignByARun) {
    TempDir dir;
    const auto data = dir.write("triangle.dat", triangle());
    const test::CliOutcome o = test::run_cli_in(
        dir.path(), {"--design", data.string(), "-o", "designed.dat", "--min-pressure", "0.39227",
                     "--design-time", "20", "--results-csv", "csv", "--yes"});
    ASSERT_EQ(o.status, 0) << o.how << o.err << o.out;
    EXPECT_NE(o.out.find("収束"), std::string::npos) << o.out;
    // The run of the designed file passes its pressure check, and its cost
    // statement prices the design at the design report's cost.
    EXPECT_NE(o.out.find("判定 可"), std::string::npos) << o.out;
    std::smatch designed, statement;
    ASSERT_TRUE(std::regex_search(o.out, designed, std::regex("工事費  設計 +([0-9,]+) 円")))
        << o.out;
    const std::string report = test::read_bytes(dir / "出力結果.txt");
    std::string cost_line;
    for (const std::string& line : test::report_lines(report))
        if (line.find("工事費（概算金額）") != std::string::npos) cost_line = line;
    ASSERT_TRUE(std::regex_search(cost_line, statement, std::regex("([0-9,]+)$"))) << cost_line;
    EXPECT_EQ(statement[1].str(), designed[1].str());
    // The design report is a table of the results too, a row per pipe.
    const std::string sheet = test::read_bytes(dir / "csv" / "口径の最適化.csv");
    for (const char* pipe : {"S-A", "A-B", "A-C", "B-C"})
        EXPECT_NE(sheet.find(pipe), std::string::npos) << sheet;
}

TEST(DesignCommand, RefusesMistakesBeforeSearching) {
    TempDir dir;
    const auto data = dir.write("triangle.dat", triangle());
    dir.write("taken.dat", "x");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {{"--design", data.string()}, "-o"},
             {{"-o", "x.dat", data.string()}, "--design とともに"},
             {{"--design", data.string(), "-o", data.string()}, "triangle.dat"},
             {{"--design", data.string(), "-o", "taken.dat"}, "--force"},
             {{"--design", data.string(), "-o", "y.dat", "--existing", "AB"}, "節点名-節点名"},
         }) {
        const test::CliOutcome o = test::run_cli_in(dir.path(), c.args);
        EXPECT_EQ(o.status, 64) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    EXPECT_EQ(test::read_bytes(dir / "taken.dat"), "x");
}

// A workbook is designed as its data file: the pipes its 既設 columns mark
// keep their diameters, and a designed workbook keeps the marks.
TEST(DesignCommand, DesignsAWorkbookKeepingItsMarkedPipes) {
    TempDir dir;
    const std::string text = triangle("200");
    prep::write_xlsx(prep::book_from_data(prep::read_quietly_text(text), {{"A", "B"}}).book,
                     dir / "triangle.xlsx");
    for (const char* output : {"designed.xlsx", "designed.dat"}) {
        SCOPED_TRACE(output);
        const test::CliOutcome o = test::run_cli_in(
            dir.path(), {"--design", "triangle.xlsx", "-o", output, "--min-pressure", "0.39227",
                         "--design-time", "20", "--yes", "--force"});
        ASSERT_EQ(o.status, 0) << o.how << o.err << o.out;
        EXPECT_NE(o.out.find("判定 可"), std::string::npos) << o.out;
        EXPECT_TRUE(std::regex_search(o.out, std::regex("A-B +200 +200 +200 +200 .*既設")))
            << o.out;
    }
    const prep::DataFromBook designed =
        prep::data_from_book(prep::read_xlsx(dir / "designed.xlsx"));
    ASSERT_TRUE(designed.problems.empty());
    EXPECT_EQ(designed.existing_pipes, (std::vector<prep::PipeEnds>{{"A", "B"}}));
    // The same design either way: the workbook's data is the data file's.
    std::string dat = cp932_to_utf8(test::read_bytes(dir / "designed.dat"));
    std::erase(dat, '\r');
    EXPECT_EQ(designed.data_text, dat);
}

}  // namespace
}  // namespace pna::optimise
