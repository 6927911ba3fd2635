// The data file checker: one small broken file per problem, each reported on
// its line; the bundled examples pass clean.
#include "prep/check/checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "prep/check/quiet_read.h"
#include "support/four_node_file.h"
#include "support/golden.h"
#include "support/project.h"
#include "support/sample_projects.h"

namespace pna::prep {
namespace {

// The four-node file of test support; line numbers below refer to it.
std::string edited(const std::map<int, std::string>& repl) {
    return test::edited_four_node_file(repl);
}

std::string listing(const std::vector<Problem>& ps) {
    std::string s;
    for (const auto& p : ps) s += std::to_string(p.line) + ": " + p.text + "\n";
    return s;
}

TEST(Checker, BaseFileHasNoProblem) {
    auto ps = check_data_text(edited({}));
    EXPECT_TRUE(ps.empty()) << listing(ps);
}

// 254 mm kept in metres comes back as 254.00002 mm (0.254f * 1000): still the
// table's 254 mm row, as the cost statement prices it, so no warning.
TEST(Checker, DiametersThatComeBackInexactlyFromMetresArePriced) {
    const auto ps = check_data_text(edited({{12, "254,5000"},
                                            {13, "508,9000"},
                                            {16, "1,2,3,,508,254,0,100,120,0,0,2"},
                                            {17, "2,4,,,254,0,0,80,0,0,1,1"},
                                            {18, "3,4,,,508,0,0,90,0,0,1,1"}}));
    for (const auto& p : ps) EXPECT_EQ(p.text.find("単価表"), std::string::npos) << listing(ps);
}

struct BrokenCase {
    const char* what;
    std::map<int, std::string> repl;  // key 0: text appended at the end
    int line;                         // where the problem must be reported
    const char* says;                 // part of its explanation
};

TEST(Checker, EachProblemIsReportedOnItsLine) {
    const std::vector<BrokenCase> cases = {
        {"record with a field missing",
         {{17, "2,4,,,100,0,0,80,0,0,1"}},
         17,
         "12 項目ですが、この行は 11 項目"},
        {"record with a field too many",
         {{17, "2,4,,,100,0,0,80,0,0,1,1,9"}},
         17,
         "この行は 13 項目"},
        {"names section with a case name too many",
         {{9, "RIVERSIDE,NORMAL,FIRE"}},
         9,
         "事業名・ケース名"},
        {"missing * of the loop list", {{22, "loop nodes follow"}}, 23, "数値だけの行"},
        {"file that ends inside the node flows",
         {{29, "<cut>"}, {30, "<cut>"}},
         28,
         "読み取りが止まりました"},
        {"in count differs from the pipes",
         {{19, "4,,,,0,0,0,0,0,0,1,0"}},
         19,
         "入は 1 ですが、この節点を後続点とする管路は 2 本"},
        {"out count differs from the successors",
         {{16, "1,2,3,,150,100,0,100,120,0,0,1"}},
         16,
         "出は 1 ですが、後続点は 2 つ"},
        {"counts without an accumulation rule",
         {{16, "1,2,,,150,0,0,100,0,0,0,1"}, {18, "3,4,,,100,0,0,90,0,0,0,1"}},
         18,
         "出 1・入 0 の組合せには流量の積み上げ規則がありません"},
        {"record before its upstream node's",
         {{17, "4,,,,0,0,0,0,0,0,2,0"},
          {19, "2,4,,,100,0,0,80,0,0,1,1"},
          {28, "4,10,1"},
          {30, "2,12,1.5"}},
         17,
         "上流の節点 2 の行 (19 行目) より前"},
        {"pipe directions in a circle",
         {{16, "1,2,,,150,0,0,100,0,0,0,1"},
          {17, "2,3,,,100,0,0,80,0,0,2,1"},
          {18, "3,4,,,100,0,0,90,0,0,1,1"},
          {19, "4,2,,,100,0,0,70,0,0,1,1"},
          {23, "1,2\r\n\r\n2,3,4,2"}},
         17,
         "輪になっています (2→3→4→2)"},
        {"loop section no record supports",
         {{23, "1,2,3,4,1"}},
         23,
         "管網 1 の区間 2 (2 - 3) をつなぐ管路が管網データにありません"},
        {"loop 1 not starting at the source",
         {{23, "2,4,3,1,2"}},
         23,
         "水源 (最初の節点) 1 でなく 2"},
        {"later loop starting at a node not reached",
         {{23, "1,2\r\n\r\n3,4\r\n\r\n1,3\r\n\r\n2,4"}},
         25,
         "開路 2 の始点 3"},
        {"shared pipe run the same way", {{23, "1,2,4,3,1\r\n\r\n1,2,4"}}, 25, "同じ向き"},
        {"closed loop after an open route on its pipes",
         {{23, "1,3,4\r\n\r\n1,2,4,3,1"}},
         25,
         "流量修正がこの管路に掛かりません"},
        {"pipe on no loop or route",
         {{23, "1,2,4"}},
         16,
         "管路 1-3 はどの管網・開路にも含まれていません"},
        {"node section name differs",
         {{29, "5,11,2"}},
         29,
         "節点流量 の 3 件目の節点 5 は、管網データの 3 番目の節点 3"},
        {"demand at the source", {{27, "1,20,0.5"}}, 27, "水源 1 に需要"},
        {"diameter without a unit price",
         {{17, "2,4,,,125,0,0,80,0,0,1,1"}},
         17,
         "口径 125 mm は単価表にありません"},
        {"values after the last section", {{0, "5,9,1"}}, 31, "どの読み取りにも使われない値"},
        {"successor that is no node",
         {{17, "2,5,,,100,0,0,80,0,0,1,1"}},
         17,
         "後続点 5 は管網データの節点にありません"},
    };
    for (const auto& c : cases) {
        const auto ps = check_data_text(edited(c.repl));
        bool found = false;
        for (const auto& p : ps)
            if (p.line == c.line && p.text.find(c.says) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.what << ": expected line " << c.line << " saying \"" << c.says
                           << "\", got\n"
                           << listing(ps);
    }
}

TEST(Checker, BundledExamplesPass) {
    int seen = 0;
    for (const std::string& name : test::example_names()) {
        ++seen;
        auto ps = check_data(read_quietly_file(test::example_data(name)));
        std::erase_if(ps, [](const Problem& p) { return p.warning; });
        EXPECT_TRUE(ps.empty()) << name << "\n" << listing(ps);
    }
    EXPECT_GT(seen, 0);
}

// A file at the format's capacity (400 network records and nodes) and a node
// whose name is the end mark of other sections are both ordinary files.
TEST(Checker, FullNetworksAndNodesNamedLikeMarksAreNoProblem) {
    auto clean = [](std::vector<Problem> ps) {
        std::erase_if(ps, [](const Problem& p) { return p.warning; });
        return listing(ps);
    };
    // One row of 400 nodes: a single open route (the loop list holds at most
    // 1000 names, too few for a meshed grid of 400 nodes).
    test::Project full = test::grid_project(1, 400);
    full.loops.assign(1, {});
    for (int n = 1; n <= 400; ++n) full.loops[0].push_back(std::to_string(n));
    ASSERT_EQ(full.records.size(), 400u);
    EXPECT_EQ(clean(check_data_text(test::data_file_text(full))), "");

    std::string text = test::data_file_text(test::grid_project(2, 2));
    // Node 4 (the far corner) renamed "*" everywhere it appears as a field.
    std::string renamed;
    size_t from = 0;
    for (size_t at; (at = text.find('4', from)) != std::string::npos; from = at + 1) {
        const bool starts = at == 0 || text[at - 1] == ',' || text[at - 1] == '\n';
        const bool ends = at + 1 >= text.size() || text[at + 1] == ',' || text[at + 1] == '\n' ||
                          text[at + 1] == '\r';
        renamed += text.substr(from, at - from) + (starts && ends ? "*" : "4");
    }
    renamed += text.substr(from);
    EXPECT_EQ(clean(check_data_text(renamed)), "") << renamed;
}

}  // namespace
}  // namespace pna::prep
